/*
 * Chooses an ad source by weighted rotation. The weights are read from stored JSON when the
 * component is created and kept in m_Data, while the position in the rotation is read from the
 * settings store on every pick. Picking does not advance that position; SetAdIndex does.
 */
#include "game/ads/ads_initialize.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/settings/settings_store.h"
#include "game/services/json_helper.h"

namespace kivo {

KIVO_COMPONENT(AdsInitialize);

// With counts 3, 0 and 2 the total is 5: index 8 becomes 3, the first entry takes 3 off, the
// second is skipped, and 0 < 2 picks the third. Index -1 becomes 4 and also lands on the third.
std::optional<std::string> PickAdSource(const AdsPriorityData& rotation, int64_t index) {
    // Counts are summed in 64 bits: two huge weights must not wrap into a negative total.
    int64_t total = 0;
    for (const AdsPriority& e : rotation.m_Data)
        if (e.m_Count > 0) total += e.m_Count;
    if (total <= 0) return std::nullopt;
    int64_t i = index % total;
    if (i < 0) i += total;
    for (const AdsPriority& e : rotation.m_Data) {
        // Must skip the same entries as the sum above, or i could run past the last one.
        if (e.m_Count <= 0) continue;
        if (i < e.m_Count) return e.m_Name;
        i -= e.m_Count;
    }
    return std::nullopt; // not reached: i < total
}

void AdsInitialize::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_AppKey);
    KIVO_FIELD(v, m_SAVID);
    KIVO_FIELD(v, m_InMobiID);
}

void AdsInitialize::OnCreate() {
    m_Data = LoadStoredRotation();
}

void AdsInitialize::Start() {
    m_Instance = this;
}

void AdsInitialize::OnDestroy() {
    if (m_Instance == this) m_Instance = nullptr;
}

std::string AdsInitialize::GetAdType() const {
    return PickAdSource(m_Data, GetAdIndex()).value_or(std::string());
}

bool AdsInitialize::CanShowAd(const std::string& type) const {
    (void)type;
    return false;
}

int32_t AdsInitialize::GetAdIndex() {
    return engine::SettingsStore::Instance().GetInt(kIndexKey, 0);
}

void AdsInitialize::SetAdIndex(int32_t value) {
    engine::Log("Set index " + std::to_string(value));
    engine::SettingsStore::Instance().SetInt(kIndexKey, value);
    engine::SettingsStore::Instance().Save();
}

std::string AdsInitialize::GetAdPriority() {
    return engine::SettingsStore::Instance().GetString(kPriorityKey, kDefaultPriority);
}

// Stores the text unparsed and leaves m_Data as it is; bad JSON shows up only in
// LoadStoredRotation.
void AdsInitialize::SetAdPriority(const std::string& json) {
    engine::SettingsStore::Instance().SetString(kPriorityKey, json);
    engine::SettingsStore::Instance().Save();
}

AdsPriorityData AdsInitialize::LoadStoredRotation() {
    try {
        return ReadJson<AdsPriorityData>(GetAdPriority());
    } catch (const std::exception& e) {
        engine::LogWarning(std::string("AdsInitialize: the stored \"") + kPriorityKey + "\" does not read (" +
                           e.what() + "); the default rotation is used");
        // This parse is outside the try, so kDefaultPriority itself has to be valid.
        return ReadJson<AdsPriorityData>(kDefaultPriority);
    }
}

} // namespace kivo
