/*
 * Holds back an action until a grown-up answers a question with two digits. Start wires the
 * scene's buttons, InitLock draws a question and slides the panel in, and every click on a digit
 * goes through AddNumber to CheckAnswer, which runs the granted or the denied action and closes.
 * The close buttons and the back key take the shorter way through CloseAndDeny. Both actions stay
 * stored after they run, so a caller sets its own before InitLock or a right answer runs the one
 * left by an earlier caller.
 */
#include "game/frontend/parental_gate.h"

#include <algorithm>
#include <random>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/tween/tween_transform.h"
#include "engine/tween/tween_ui.h"
#include "engine/ui/button.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"

namespace kivo {

KIVO_COMPONENT(KidLock);

namespace {

constexpr int kDigits = 9;
constexpr const char* kPanel = "Panel";
constexpr const char* kCloseButtons[] = {"Panel/BackgroundBack", "Panel/Back"};

// Built on first use and shared by Seed and InitLock, so a seed set beforehand governs the next
// draw.
engine::RandomStream& QuestionStream() {
    static engine::RandomStream rng("gate questions", engine::RandomStream::Unseeded::Entropy);
    return rng;
}
std::mt19937& QuestionRandom() {
    return QuestionStream().Engine();
}

/// Runs the button's scale tween from where it is now to `size`, like the house's GUI buttons.
void ScaleTo(engine::SceneObject* target, float size) {
    if (!target) return;
    auto* tween = target->GetComponent<engine::TweenScale>();
    if (!tween) {
        WarnOnce(target, "no scale tween",
                 "'" + target->Path() + "': has no TweenScale; the button does not swell");
        return;
    }
    // Starting from the present scale lets a release in mid-swell shrink from the size reached
    // instead of jumping.
    tween->from = target->LocalScale();
    tween->to = glm::vec3(size);
    tween->SetDirection(engine::TweenDirection::Forward);
    tween->ResetToBeginning();
    tween->PlayForward();
}

} // namespace

void KidLock::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    v.Field("m_Questions", m_Questions);
    v.Field("m_Answers", m_Answers);
    v.Field("m_QuestionID", m_QuestionID);
    v.Field("m_CurrentAnswer", m_CurrentAnswer);
    v.Field("m_QuestionText", m_QuestionText);
    v.Field("m_AnswerText", m_AnswerText);
    v.Field("m_Opened", m_Opened);
    v.Field("m_PressSound", m_PressSound);
}

void KidLock::Seed(uint32_t seed) {
    QuestionStream().Seed(seed);
}

void KidLock::OnCreate() {
    // Callers may look for the gate before its first frame.
    _Instance = this;
}

void KidLock::OnDestroy() {
    // A gate created later has already put itself in _Instance; the check keeps the old gate's end
    // from wiping it out.
    if (_Instance == this) _Instance = nullptr;
}

void KidLock::Start() {
    const engine::Ref<KidLock> self(this);
    // Looks for "Panel/1" to "Panel/9". A missing button is skipped and the others are still
    // wired.
    for (int n = 1; n <= kDigits; ++n) {
        const std::string path = std::string(kPanel) + "/" + std::to_string(n);
        auto* button = FindChildComponentOnce<engine::Button>(Owner(), path, "Button");
        if (!button) continue;
        // The digit is the button's name, so the scene decides what each button types.
        const std::string digit = button->Owner()->Name();
        // The listener holds a ref and looks the gate up on each click, so a click after the gate
        // is gone does nothing.
        button->OnClick().AddListener([self, digit] {
            if (KidLock* gate = self.Get()) gate->AddNumber(digit);
        });
        WirePressFeedback(button->Owner());
    }
    m_QuestionText = FindChildComponentOnce<engine::Text>(Owner(), "Panel/QuestionText", "Text");
    m_AnswerText = FindChildComponentOnce<engine::Text>(Owner(), "Panel/AnswerText", "Text");
    for (const char* path : kCloseButtons) {
        auto* button = FindChildComponentOnce<engine::Button>(Owner(), path, "Button");
        if (!button) continue;
        button->OnClick().AddListener([self] {
            if (KidLock* gate = self.Get()) gate->CloseAndDeny();
        });
    }
    // "Panel/BackgroundBack" closes the gate as well but gets no swell and no press sound here.
    if (engine::SceneObject* back = Owner()->Find("Panel/Back")) WirePressFeedback(back);
}

void KidLock::LateUpdate() {
    // After everyone's updates: the house has already seen the gate open this frame and stayed.
    if (!m_Opened) return;
    if (engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back))
        CloseAndDeny();
}

size_t KidLock::QuestionCount() {
    if (m_Questions.size() != m_Answers.size())
        WarnOnce(this, "lists differ",
                 "KidLock on '" + Owner()->Path() + "': " + std::to_string(m_Questions.size()) +
                     " questions but " + std::to_string(m_Answers.size()) +
                     " answers; only questions with an answer are asked");
    // With five questions and four answers this gives 4, so indexes 0 to 3 can be drawn and
    // m_Answers is never read past its end.
    return std::min(m_Questions.size(), m_Answers.size());
}

void KidLock::InitLock() {
    const size_t count = QuestionCount();
    // Neither action runs in this case, so a caller must not count on hearing back from InitLock.
    // The return also keeps the draw below from getting the invalid range 0 to -1.
    if (count == 0) {
        WarnOnce(this, "no questions",
                 "KidLock on '" + Owner()->Path() + "': no questions with answers; the gate stays shut");
        return;
    }
    // The distribution includes both ends, hence count - 1. The same question may come up twice in
    // a row.
    m_QuestionID = std::uniform_int_distribution<int32_t>(0, int32_t(count) - 1)(QuestionRandom());
    if (engine::Text* question = m_QuestionText.Get()) question->SetText(m_Questions[size_t(m_QuestionID)]);
    m_CurrentAnswer.clear();
    RedrawInput();
    EnableDialog(true);
}

void KidLock::AddNumber(const std::string& value) {
    m_CurrentAnswer += value;
    // Redrawn before the check, so the second digit is visible while the panel slides away.
    RedrawInput();
    CheckAnswer();
}

void KidLock::RedrawInput() {
    if (engine::Text* answer = m_AnswerText.Get()) answer->SetText(m_CurrentAnswer);
}

void KidLock::CheckAnswer() {
    // After "4" the gate waits; after "42" it goes on to compare. Answers are compared as text,
    // not as numbers.
    if (m_CurrentAnswer.size() < kAnswerLength) return;
    // m_QuestionID is also a visited field, so its range is checked again here; an index without
    // an answer counts as a wrong answer.
    const bool known = m_QuestionID >= 0 && size_t(m_QuestionID) < m_Answers.size();
    // Copies: an action may set the gate's actions anew while it runs.
    if (known && m_CurrentAnswer == m_Answers[size_t(m_QuestionID)]) {
        if (UnlockDelegate granted = m_DelegateUnlock) granted();
    } else {
        if (UnlockDelegate denied = m_DelegateLocked) denied();
    }
    EnableDialog(false);
}

void KidLock::CloseAndDeny() {
    // Closing comes first here, so a denied action that calls InitLock leaves the gate open. In
    // CheckAnswer the close comes after the action.
    EnableDialog(false);
    if (UnlockDelegate denied = m_DelegateLocked) denied();
}

void KidLock::EnableDialog(bool value) {
    // Changes at once, not when the slide ends, so LateUpdate ignores the back key while the panel
    // is still leaving.
    m_Opened = value;
    // The gate covers the house: whatever a finger held drops instead of hanging under it.
    if (value) InputProcess::ReleaseAllInHouse();
    engine::SceneObject* panel = FindChildOnce(Owner(), kPanel);
    if (!panel) return;
    auto* tween = panel->GetComponent<engine::TweenAnchoredPosition>();
    if (!tween) {
        // Still usable without the slide: the panel just appears and goes.
        WarnOnce(panel, "no slide",
                 "'" + panel->Path() +
                     "': has no TweenAnchoredPosition; the gate opens and closes without sliding");
        panel->SetActive(value);
        return;
    }
    const glm::vec3 shown(0), hidden(0, kHiddenY, 0);
    // Opening runs from (0, 500, 0) to the origin, closing the other way round.
    tween->from = value ? hidden : shown;
    tween->to = value ? shown : hidden;
    const engine::Ref<engine::SceneObject> target(panel);
    const engine::Ref<engine::TweenAnchoredPosition> slide(tween);
    // Set for both directions: reopening during a slide out replaces the callback that would have
    // switched the panel off.
    tween->onFinished = [target, slide, value] {
        if (!value)
            if (engine::SceneObject* p = target.Get()) p->SetActive(false);
        // Cleared so that a later run of the tween does not repeat this end step. It stays last
        // because the assignment may destroy this lambda and its captures.
        if (engine::TweenAnchoredPosition* t = slide.Get()) t->onFinished = nullptr;
    };
    // The previous slide out left the panel inactive, so it has to be switched on before the tween
    // plays.
    if (value) panel->SetActive(true);
    tween->SetDirection(engine::TweenDirection::Forward);
    tween->ResetToBeginning();
    tween->PlayForward();
}

void KidLock::WirePressFeedback(engine::SceneObject* button) {
    // Press feedback is scene dressing: a button without a trigger simply does not swell.
    auto* trigger = button ? button->GetComponent<engine::EventTrigger>() : nullptr;
    if (!trigger) return;
    const engine::Ref<KidLock> self(this);
    const engine::Ref<engine::SceneObject> target(button);
    trigger->AddEntry(engine::EventTriggerType::PointerDown, [self, target] {
        if (KidLock* gate = self.Get()) gate->PlayPressSound();
        ScaleTo(target.Get(), App::kPressedScale);
    });
    // Release returns to scale 1, so wired buttons are expected to rest at that size.
    trigger->AddEntry(engine::EventTriggerType::PointerUp, [target] { ScaleTo(target.Get(), 1); });
}

void KidLock::PlayPressSound() {
    // The house's sound service has priority; the gate's own clip is reached only when there is no
    // App or it has no sound manager.
    if (App* app = App::_Instance)
        if (SoundManager* sounds = app->m_Sounds.Get()) {
            sounds->PlayOneShot(SoundType::PickPlastic);
            return;
        }
    auto clip = m_PressSound.Shared();
    if (!clip) return;
    if (auto* source = GetComponent<engine::AudioSource>())
        source->PlayOneShot(clip);
    else
        WarnOnce(this, "no source",
                 "KidLock on '" + Owner()->Path() + "': no AudioSource; buttons press silently");
}

} // namespace kivo
