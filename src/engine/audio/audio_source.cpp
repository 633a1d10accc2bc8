/*
 * Ties sound to the scene: a world's AudioModule owns the mixer and device, and each AudioSource
 * reaches that mixer through its world. A source keeps the handle of one main voice, and its
 * setters store the setting and then pass it to that voice. One-shots are started without keeping
 * a handle, so later calls on the source do not affect them. Clips named by a source come from the
 * asset database through the loader registered here at start-up.
 */
#include "engine/audio/audio_source.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {

namespace {
// The bool exists only so that its initialiser runs during static initialisation and registers the
// loader.
const bool g_ClipLoader = [] {
    AssetDatabase::RegisterLoader(
        AudioClip::kAssetKind, [](const std::string& name) -> std::shared_ptr<Asset> {
            std::string file = AssetDatabase::FindFile("audio/" + name + ".wav");
            if (file.empty()) {
                LogWarning("Sound audio/" + name + ".wav is missing; playing silence instead");
                // Returning a silent clip rather than null lets the database cache it, so the
                // warning is not repeated on every load.
                return AudioClip::Silent(name, AudioClip::kFallbackSeconds);
            }
            return AudioClip::LoadWav(file);
        });
    return true;
}();
} // namespace

// The mixer must exist first because the device is built with a reference to it.
AudioModule::AudioModule(bool headless) : m_Mixer(std::make_unique<Mixer>()) {
    if (headless)
        m_Device = std::make_unique<NullAudioDevice>(*m_Mixer);
    else
        m_Device = SdlAudioDevice::Open(*m_Mixer);
}

AudioModule::~AudioModule() {
    m_Device.reset(); // stop the callback before the mixer goes
}

AudioModule& AudioModule::Of(World& w) {
    return *w.GetOrAddModule<AudioModule>();
}

const std::vector<PlayRecord>& AudioModule::Started() const {
    // Static, so the returned reference stays valid when there is no null device to ask.
    static const std::vector<PlayRecord> none;
    auto* n = dynamic_cast<NullAudioDevice*>(m_Device.get());
    return n ? n->Started() : none;
}

void AudioModule::ClearStarted() {
    if (auto* n = dynamic_cast<NullAudioDevice*>(m_Device.get())) n->ClearStarted();
}

void AudioModule::AfterUpdate(World& w) {
    // Unscaled time keeps sound at its normal speed whatever the game's time scale; the SDL device
    // ignores the value.
    m_Device->Advance(w.GetTime().unscaledDeltaTime);
}

// ---- AudioSource -----------------------------------------------------------------------------------

void AudioSource::Fields(FieldVisitor& v) {
    KIVO_FIELD(v, m_Clip);
    KIVO_FIELD(v, m_Volume);
    KIVO_FIELD(v, m_Pitch);
    KIVO_FIELD(v, m_Loop);
    KIVO_FIELD(v, m_PlayOnAwake);
    KIVO_FIELD(v, m_Mute);
}

Mixer* AudioSource::GetMixer() const {
    World* w = GetWorld();
    return w ? &AudioModule::Of(*w).GetMixer() : nullptr;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
    // Ends the old clip's voice; the new clip is not heard until Play is called.
    Stop();
    m_Clip = AssetRef<AudioClip>(std::move(c));
}

void AudioSource::Play() {
    Mixer* m = GetMixer();
    auto clip = m_Clip.Shared();
    if (!m || !clip) return;
    m->Stop(m_Voice);
    // A muted source still starts a voice, at volume 0, so its clock and end behave as usual. If
    // the mixer has no free voice the handle is invalid and later calls on it do nothing.
    m_Voice = m->Play(clip, m_Mute ? 0.f : m_Volume, m_Pitch, m_Loop);
    m_Paused = false;
}

void AudioSource::Stop() {
    if (Mixer* m = GetMixer()) m->Stop(m_Voice);
    m_Voice = {};
    m_Paused = false;
}

void AudioSource::Pause() {
    // An ended or already paused voice does not count as playing, so m_Paused is set only when a
    // sounding voice was paused.
    if (Mixer* m = GetMixer(); m && m->IsPlaying(m_Voice)) {
        m->Pause(m_Voice);
        m_Paused = true;
    }
}

void AudioSource::UnPause() {
    if (Mixer* m = GetMixer(); m && m_Paused) {
        m->Resume(m_Voice);
        m_Paused = false;
    }
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    Mixer* m = GetMixer();
    if (!m || !clip) return;
    // With a volume of 0.5 and a scale of 0.5 the voice starts at 0.25; the mixer clamps products
    // above 1.
    m->Play(std::move(clip), m_Mute ? 0.f : m_Volume * volumeScale, m_Pitch, false);
}

bool AudioSource::IsPlaying() const {
    Mixer* m = GetMixer();
    return m && m->IsPlaying(m_Voice);
}

float AudioSource::GetTime() const {
    Mixer* m = GetMixer();
    return m ? m->GetTime(m_Voice) : 0.f;
}

void AudioSource::SetTime(float seconds) {
    if (Mixer* m = GetMixer()) m->SetTime(m_Voice, seconds);
}

void AudioSource::SetVolume(float v) {
    m_Volume = v;
    if (Mixer* m = GetMixer()) m->SetVolume(m_Voice, m_Mute ? 0.f : v);
}

void AudioSource::SetPitch(float p) {
    m_Pitch = p;
    if (Mixer* m = GetMixer()) m->SetPitch(m_Voice, p);
}

void AudioSource::SetLoop(bool l) {
    m_Loop = l;
    if (Mixer* m = GetMixer()) m->SetLoop(m_Voice, l);
}

void AudioSource::OnEnable() {
    if (m_PlayOnAwake) Play();
}

void AudioSource::OnDisable() {
    // Only the main voice stops here; one-shots play to their end.
    if (Mixer* m = GetMixer()) m->Stop(m_Voice);
    m_Voice = {};
}

void AudioSource::OnDestroy() {
    m_Voice = {};
}

KIVO_COMPONENT(AudioSource);

} // namespace engine
