#pragma once
// The parental question gate in front of everything meant for grown-ups.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace kivo {

/// The action the gate runs when access is granted or denied.
using UnlockDelegate = std::function<void()>;

/// The one parental gate: a panel that drops in with a question picked at random and nine digit
/// buttons. Typing the two-digit answer runs the granted action; a wrong answer, the back key or a
/// close button shuts it without granting. Callers set the granted action, then call InitLock().
class KidLock : public engine::Component {
public:
    static inline KidLock* _Instance = nullptr;
    /// Digits typed before the answer is checked.
    static constexpr size_t kAnswerLength = 2;
    /// Anchored height of the panel when it is away; it rests at 0.
    static constexpr float kHiddenY = 500;

    /// Parallel lists: question i is answered by answer i (two digits from 1 to 9).
    std::vector<std::string> m_Questions;
    std::vector<std::string> m_Answers;
    int32_t m_QuestionID = 0;
    /// The digits typed so far.
    std::string m_CurrentAnswer;
    engine::Ref<engine::Text> m_QuestionText;
    engine::Ref<engine::Text> m_AnswerText;
    UnlockDelegate m_DelegateUnlock;
    /// May stay empty: denial then only closes the gate.
    UnlockDelegate m_DelegateLocked;
    /// The gate is showing.
    bool m_Opened = false;
    /// Played on pressing a button when the house's sound service has not started yet (the gate
    /// can open over the title screen before the house was ever shown).
    engine::AssetRef<engine::AudioClip> m_PressSound;

    void Fields(engine::FieldVisitor& v) override;

    /// Opens the gate with a new question and an empty answer.
    void InitLock();
    void SetAccessGrantedDelegate(UnlockDelegate action) { m_DelegateUnlock = std::move(action); }
    void SetAccessDeniedDelegate(UnlockDelegate action) { m_DelegateLocked = std::move(action); }
    /// Appends a digit (the digit buttons' click) and checks the answer.
    void AddNumber(const std::string& value);
    /// Slides the panel in (true) or out (false).
    void EnableDialog(bool value);
    /// With two digits typed: runs the granted or the denied action, then closes.
    void CheckAnswer();
    void RedrawInput();
    /// What the close buttons and the back key do: close, then the denied action.
    void CloseAndDeny();

    /// Makes the question draws repeatable (tests, screenshots).
    static void Seed(uint32_t seed);

protected:
    void OnCreate() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void WirePressFeedback(engine::SceneObject* button);
    void PlayPressSound();
    /// Questions that have an answer (the lists should be the same length).
    size_t QuestionCount();
};

using ParentalGate = KidLock;

} // namespace kivo
