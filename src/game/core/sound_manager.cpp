/*
 * Turns a SoundType value into a clip and plays it, either on one shared source or on a
 * short-lived child object. Both ways look the clip up with GetClip, which indexes m_Sounds by the
 * enum value, and both do nothing more when it returns null. One-shots reach their source through
 * Source(), which finds or adds it on demand, while CreateAudioShot builds an object that is
 * scheduled for destruction as soon as it plays. A separate list of instruments, in starting
 * order, supplies a playback time.
 */
#include "game/core/sound_manager.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/scene/instantiate.h"

namespace kivo {
namespace {

// A name's position is its SoundType value, so the order must follow the enum: slot 0 is Pick,
// slot 1 is Drop. DefaultSoundTable also uses these strings as clip names, so a new spelling
// changes the name its slot carries.
constexpr std::array<std::string_view, kSoundTypeCount> kSoundNames = {
    "Pick",
    "Drop",
    "PickHand",
    "Elevator",
    "PickGlass",
    "DropGlass",
    "DropClothes",
    "DrppMetal",
    "PickWood",
    "DropWood",
    "CashOpen",
    "CashClose",
    "AddMoneyToCash",
    "CoffeMashine",
    "PickClay",
    "DropClay",
    "PickPlastic",
    "DropPlastic",
    "LightOn",
    "LightOff",
    "JuiceMashine",
    "WaterSound",
    "WaterPour",
    "WearClothes",
    "DropMetal2",
    "PickMetal2",
    "Bling",
    "ATM",
    "DropShoe",
    "PickShoe",
    "Trampoline",
    "DiscoOff",
    "DiscoOn",
    "Doors1",
    "Doors2",
    "PhotoBlitz",
    "Ball1",
    "Ball2",
    "Ball3",
    "Ball4",
    "CircleSpin",
    "Rack1",
    "Rack2",
    "Rack3",
    "Rack4",
    "Rack5",
    "PhotoBackgroundChange",
    "NuttsMachine",
    "RecycleBin",
    "JumperLoop",
    "JarOpen",
    "DropDough",
    "PickDough",
    "Water",
    "None",
    "PickBottle1",
    "PickBottle2",
    "DropBottle1",
    "DropBottle2",
    "DropBottle3",
    "GiftMashine1",
    "GiftMashine2",
    "FireExtinguisher",
    "BallIn",
    "CashSlide",
    "CashBeep",
    "PickIceCream",
    "DropIceCream",
    "ClothesMashine1",
    "ClothesMashine2",
    "ChipsPick",
    "ChipsDrop",
    "DrinkMashine",
    "FoodExchanger",
    "Shampo",
    "HairAfro",
    "ClothesPick",
    "CoffeMashine2",
    "DropSkate",
    "Light2On",
    "Light2Off",
    "Trampoline2",
    "CoffeMashine3",
    "PickCat",
    "GiftBoxPopUp",
};

std::string Where(const engine::Component& c) {
    return std::string("SoundManager on '") + (c.Owner() ? c.Owner()->Path() : std::string("?")) + "'";
}

} // namespace

// The range check comes before the index, so a number cast to SoundType from outside the table
// gives an empty view.
std::string_view SoundTypeName(SoundType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < kSoundTypeCount ? kSoundNames[size_t(i)] : std::string_view();
}

void SoundManager::Fields(engine::FieldVisitor& v) {
    MainComponent::Fields(v);
    KIVO_FIELD(v, m_Sounds);
    KIVO_FIELD(v, m_Source);
    KIVO_FIELD(v, m_AudioShot);
    KIVO_FIELD(v, m_Instruments);
    KIVO_FIELD(v, m_InstrumentCount);
}

std::vector<engine::AssetRef<engine::AudioClip>> SoundManager::DefaultSoundTable() {
    std::vector<engine::AssetRef<engine::AudioClip>> table(kSoundNames.size());
    for (size_t i = 0; i < kSoundNames.size(); ++i)
        table[i].SetName(std::string(kSoundNames[i]));
    return table;
}

// m_Source may still be null after this; Source() looks again when a one-shot needs it.
void SoundManager::Init() {
    MainComponent::Init();
    m_Source = GetComponent<engine::AudioSource>();
}

// Tries the remembered source, then a fresh lookup on the object, then adds one. The result is
// kept in m_Source, so later calls return at the first line until that source is gone.
engine::AudioSource* SoundManager::Source() {
    if (auto* s = m_Source.Get()) return s;
    m_Source = GetComponent<engine::AudioSource>();
    if (!m_Source) {
        // Without a source of its own the service would be mute; give it one rather than lose sounds.
        if (!m_ReportedNoSource) {
            engine::LogWarning(Where(*this) + ": no AudioSource on the object; adding one");
            m_ReportedNoSource = true;
        }
        m_Source = Owner()->AddComponent<engine::AudioSource>();
    }
    return m_Source.Get();
}

// The sizes of m_Sounds and of the name table are checked separately, because m_Sounds is a field
// that may hold fewer entries: with 10 clips in it, value 20 finds nothing and is logged as
// JuiceMashine.
std::shared_ptr<engine::AudioClip> SoundManager::GetClip(SoundType type) {
    if (type == SoundType::None) return nullptr;
    const int i = static_cast<int>(type);
    std::shared_ptr<engine::AudioClip> clip;
    if (i >= 0 && i < static_cast<int>(m_Sounds.size())) clip = m_Sounds[size_t(i)].Shared();
    if (!clip) {
        if (m_Reported.size() < size_t(kSoundTypeCount)) m_Reported.resize(size_t(kSoundTypeCount), false);
        const bool inTable = i >= 0 && i < kSoundTypeCount;
        if (!inTable || !m_Reported[size_t(i)]) {
            engine::LogWarning(Where(*this) + ": field \"m_Sounds\" has no clip for sound " +
                               std::to_string(i) +
                               (inTable ? " (" + std::string(SoundTypeName(type)) + ")" : std::string()) +
                               "; nothing plays");
            if (inTable) m_Reported[size_t(i)] = true;
        }
    }
    return clip;
}

void SoundManager::PlayOneShot(SoundType type) {
    if (type == SoundType::None) return;
    if (auto clip = GetClip(type)) PlayOneShot(clip);
}

void SoundManager::PlayOneShot(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!clip) return;
    if (auto* s = Source()) s->PlayOneShot(clip);
}

// The clip is looked up when the delay ends, not now, so a missing one is logged only then and a
// change to m_Sounds in between takes effect.
void SoundManager::PlayOneShot(SoundType type, float delay) {
    if (type == SoundType::None) return;
    Invoke([this, type] { PlayOneShot(type); }, delay);
}

engine::SceneObject* SoundManager::CreateAudioShot(SoundType type) {
    if (type == SoundType::None) return nullptr;
    return CreateAudioShot(GetClip(type));
}

engine::SceneObject* SoundManager::CreateAudioShot(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!clip || !Owner()) return nullptr;
    engine::SceneObject* shot = nullptr;
    if (const engine::SceneObject* tmpl = m_AudioShot.Get()) {
        shot = engine::Instantiate(*tmpl, Owner());
    } else {
        if (!m_ReportedNoTemplate) {
            engine::LogWarning(Where(*this) + ": field \"m_AudioShot\" is empty; using a plain sound object");
            m_ReportedNoTemplate = true;
        }
        shot = GetWorld()->CreateObject("AudioShot", Owner());
    }
    if (!shot) return nullptr;
    // Templates are often kept switched off in the scene; the clone must sound.
    shot->SetActive(true);
    auto* src = shot->GetComponent<engine::AudioSource>();
    if (!src) src = shot->AddComponent<engine::AudioSource>();
    // The clip has to be set before Play. Destruction is then timed by its length, so a 1.5 second
    // clip keeps its object for 1.5 seconds.
    src->SetClip(clip);
    src->Play();
    engine::Destroy(shot, clip->Length());
    return shot;
}

// Duplicates are not filtered: an object added twice takes two entries and needs two
// RemoveInstrument calls.
void SoundManager::AddInstrument(engine::SceneObject* t) {
    m_Instruments.emplace_back(t);
    ++m_InstrumentCount;
}

// Erases the first match and keeps the order of the rest, which GetInstrumentDelta depends on. The
// count drops only when an entry was erased, so it stays in step with the list.
void SoundManager::RemoveInstrument(engine::SceneObject* t) {
    auto it = std::find_if(m_Instruments.begin(), m_Instruments.end(),
                           [t](const engine::Ref<engine::SceneObject>& r) { return r.Get() == t; });
    if (it == m_Instruments.end()) return;
    m_Instruments.erase(it);
    --m_InstrumentCount;
}

// The first living entry decides alone: if it has no AudioSource the answer is 0, even when a
// later instrument has one.
float SoundManager::GetInstrumentDelta() const {
    // A destroyed instrument reads as null; the next one still carries the beat.
    for (const auto& r : m_Instruments) {
        if (const engine::SceneObject* o = r.Get()) {
            const auto* src = o->GetComponent<engine::AudioSource>();
            return src ? src->GetTime() : 0.0f;
        }
    }
    return 0.0f;
}

KIVO_COMPONENT(SoundManager);

} // namespace kivo
