// A doll's face: expressions on the mouth controller with their voice, and the eating crumbs.
#include "engine/core/world.h"
#include "game/characters/character.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"

namespace kivo {

namespace {
/// The all-zero colour asks the crumbs to keep their own.
bool IsZero(const engine::Color& c) {
    // Opaque black (0, 0, 0, 1) is a real colour here; only a zero alpha with zero channels counts
    // as none.
    return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0;
}
} // namespace

void Character::PlayFacialExpression(ExpressionType type, const engine::Color& colour) {
    StartRoutine(DelayedExpression(type, colour));
}

// Takes the colour by value, because the routine outlives the caller's reference. The old sound
// stops as the routine begins, before the wait; the new face and voice follow 0.3 s later.
engine::Routine Character::DelayedExpression(ExpressionType type, engine::Color colour) {
    StopSound();
    co_await engine::WaitForSeconds(kExpressionDelay);
    ShowExpression(type, true);
    if (type == ExpressionType::Eat) {
        EnableMouthParticles(colour);
        const engine::Ref<Character> self(this);
        Invoke(
            [self] {
                if (Character* c = self.Get()) c->DisableMouthParticles();
            },
            kEatParticleSeconds);
    }
}

// A missing clip goes unreported on this path. StopSound comes first because ShowExpression stops
// the old voice only when it has a new clip, and not for Neutral.
void Character::PlayFacialExpressionFast(ExpressionType type, const engine::Color& colour) {
    StopSound();
    ShowExpression(type, false);
    if (type == ExpressionType::Eat) StartRoutine(EatParticles(colour));
}

void Character::ShowExpression(ExpressionType type, bool logMissing) {
    m_CurrentEmotion = type;
    if (type != ExpressionType::Neutral) {
        std::shared_ptr<engine::AudioClip> clip;
        if (logMissing) {
            clip = EmotionClip(type);
        } else {
            const int i = static_cast<int>(type);
            if (i >= 0 && i < (int)m_EmotionSound.size()) clip = m_EmotionSound[size_t(i)].GetSound();
        }
        // Without a clip the expression lasts this long; with one, the clip's length counts even
        // when no sound manager is there to play it.
        float length = kSilentExpressionSeconds;
        if (clip) {
            // One voice at a time: an expression asked during another's delay replaces its sound.
            StopSound();
            length = clip->Length();
            if (App* app = App::_Instance)
                if (SoundManager* s = app->m_Sounds.Get()) m_AudioSource = s->CreateAudioShot(clip);
        }
        // Say a laugh has a 3 s clip and a silent Wow follows at 2.5 s: the laugh's reset would
        // end the Wow at 3 s, but with that reset replaced it lasts until 3.5 s.
        StopRoutine(m_ResetRoutine);
        m_ResetRoutine = StartRoutine(ResetExpressionState(length));
    }
    const std::string_view state = ExpressionName(type);
    // A value outside the enumeration has no state name, so the mouth keeps its state.
    if (engine::Animator* mouth = m_EmotionsPlayer.Get(); mouth && !state.empty()) mouth->Play(state);
}

std::shared_ptr<engine::AudioClip> Character::EmotionClip(ExpressionType type) {
    const int i = static_cast<int>(type);
    std::shared_ptr<engine::AudioClip> clip;
    if (i >= 0 && i < (int)m_EmotionSound.size()) clip = m_EmotionSound[size_t(i)].GetSound();
    if (!clip) {
        const std::string_view name = ExpressionName(type);
        const std::string typeName = name.empty() ? std::to_string(i) : std::string(name);
        WarnOnce(this, "no sound " + typeName, "no sound on " + Owner()->Name() + " type " + typeName);
    }
    return clip;
}

std::shared_ptr<engine::Sprite> Character::MouthSprite(int index) {
    // A slot inside the range but without a picture falls through to the same warning and null.
    if (index >= 0 && index < (int)m_MouthSprites.size())
        if (std::shared_ptr<engine::Sprite> s = m_MouthSprites[size_t(index)].Shared()) return s;
    WarnOnce(this, "mouth sprite " + std::to_string(index),
             "'" + Owner()->Path() + "': no mouth sprite " + std::to_string(index) + " of " +
                 std::to_string(m_MouthSprites.size()) + "; the mouth keeps its picture");
    return nullptr;
}

// Ends the emotion and the crumbs but leaves the mouth controller's state alone. An Eat clip of
// 0.5 s therefore stops the crumbs after 0.5 s, before the full second of EatParticles is over.
engine::Routine Character::ResetExpressionState(float delay) {
    co_await engine::WaitForSeconds(delay);
    if (engine::ParticleSystem* p = m_MouthParticle.Get(); p && p->EmissionEnabled())
        p->SetEmissionEnabled(false);
    m_CurrentEmotion = ExpressionType::Neutral;
}

engine::Routine Character::EatParticles(engine::Color colour) {
    engine::ParticleSystem* p = m_MouthParticle.Get();
    if (!p) co_return;
    if (!IsZero(colour)) p->SetStartColor(colour);
    p->SetEmissionEnabled(true);
    if (!p->IsPlaying()) p->Play();
    co_await engine::WaitForSeconds(kEatParticleSeconds);
    // Fetched again after the wait, as the particle system may have gone meanwhile.
    if (engine::ParticleSystem* q = m_MouthParticle.Get()) q->SetEmissionEnabled(false);
}

void Character::StopSound() {
    if (engine::SceneObject* s = m_AudioSource.Get())
        if (engine::World* w = GetWorld()) w->Destroy(s);
    // Cleared at once so that IsPlayingSound turns false without waiting for the destroy.
    m_AudioSource = nullptr;
}

void Character::EnableMouthParticles(const engine::Color& colour) {
    engine::ParticleSystem* p = m_MouthParticle.Get();
    if (!p) return;
    if (!IsZero(colour)) p->SetStartColor(colour);
    p->SetEmissionEnabled(true);
    if (!p->IsPlaying()) p->Play();
}

void Character::DisableMouthParticles() {
    if (engine::ParticleSystem* p = m_MouthParticle.Get()) p->SetEmissionEnabled(false);
}

} // namespace kivo
