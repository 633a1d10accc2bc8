#pragma once
// The weighted rotation of ad sources. The stored rotation document gives each source a count; the
// sources are laid out in list order, each as often as its count, and a stored index picks one.
// No outside ad network is linked into this build: CanShowAd answers false, and the ads that are
// shown run through the regional bridge (AdManager).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"

namespace kivo {

/// One rotation entry: a source's name and its weight.
struct AdsPriority {
    AdsPriority() = default;
    AdsPriority(std::string name, int32_t count) : m_Name(std::move(name)), m_Count(count) {}
    std::string m_Name;
    int32_t m_Count = 0;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(AdsPriority, m_Name, m_Count)
};

/// The rotation document: {"m_Data":[{"m_Name":"INMOBI","m_Count":12}, ...]}.
struct AdsPriorityData {
    std::vector<AdsPriority> m_Data;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(AdsPriorityData, m_Data)
};

/// The source at `index` of the expanded rotation. Entries with a count of 0 or less take no place;
/// a rotation with no place at all gives nothing. A negative index counts as its distance from 0
/// wrapped the same way, so every index lands inside the sequence.
std::optional<std::string> PickAdSource(const AdsPriorityData& rotation, int64_t index);

/// Holds the rotation in use and the stored index ("AdIndex") and rotation ("AdPriority").
class AdsInitialize : public engine::Component {
public:
    static inline AdsInitialize* m_Instance = nullptr;
    static constexpr const char* kIndexKey = "AdIndex";
    static constexpr const char* kPriorityKey = "AdPriority";
    /// The rotation used while none is stored.
    static constexpr const char* kDefaultPriority =
        "{\"m_Data\":[{\"m_Name\":\"INMOBI\",\"m_Count\":12},{\"m_Name\":\"SUPERAWESOME\",\"m_Count\":1},"
        "{\"m_Name\":\"CROSSPROMO\",\"m_Count\":1}]}";

    /// Deployment settings of the outside networks; unused while none is linked.
    std::string m_AppKey;
    int32_t m_SAVID = 30125;
    std::string m_InMobiID;
    AdsPriorityData m_Data;

    void Fields(engine::FieldVisitor& v) override;

    /// The source for the next ad, or empty when the rotation has none.
    std::string GetAdType() const;
    /// No outside network in this build: false for every source.
    bool CanShowAd(const std::string& type) const;
    void ShowAd(const std::string& type) { (void)type; }
    void PreloadAd() {}
    void Init(bool newRemoteConfigValues) { (void)newRemoteConfigValues; }

    /// The stored index (0 when none); setting it logs "Set index " + value and saves.
    static int32_t GetAdIndex();
    static void SetAdIndex(int32_t value);
    /// The stored rotation document (the default when none).
    static std::string GetAdPriority();
    static void SetAdPriority(const std::string& json);
    /// The stored rotation read; an unreadable one is the default, with a warning.
    static AdsPriorityData LoadStoredRotation();

protected:
    void OnCreate() override;
    void Start() override;
    void OnDestroy() override;
};

} // namespace kivo
