#pragma once
// The consent screen of the first start: the privacy policy, Agree and Disagree. A player who agreed
// once goes straight on to the loader.
#include <string>

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace kivo {

/// The policy panel: its text is put together when it is enabled. For reading only (the policy
/// button of a page) it shows Close instead of Agree and Disagree.
class Privacy : public engine::Component {
public:
    static constexpr const char* kAgreePath = "Board/Agree";
    static constexpr const char* kDisagreePath = "Board/Disagree";
    static constexpr const char* kClosePath = "Board/Close";
    /// The panel as a prefab, for scenes that do not carry one.
    static constexpr const char* kPrefab = "PrivacyPanel";

    engine::Ref<engine::Text> txt;
    /// Close instead of Agree and Disagree.
    bool m_ReadOnly = false;

    void Fields(engine::FieldVisitor& v) override;

    /// The whole policy: the dated header, the publisher, what the game does with data, the support
    /// line and the closing sentence.
    static std::string PolicyText();
    /// Shows the policy for reading: the scene's panel, else a new one from the prefab.
    static void ShowBundledText();
    /// Switches to reading (Close shown) and opens the panel.
    void ShowReading();
    engine::Button* PanelButton(const char* path) const;

protected:
    void OnEnable() override;
    void Start() override;

private:
    void ShowButtons();
};

/// The consent screen (build index 0).
class Health : public engine::Component {
public:
    static constexpr const char* kAgreedKey = "同意隐私";
    static constexpr int kNextScene = 1;
    /// Seconds before the loader comes, after the start (agreed before) or after Agree.
    static constexpr float kDelay = 2;

    engine::Ref<Privacy> privacy;

    void Fields(engine::FieldVisitor& v) override;

    /// Keeps the consent, then goes on to the loader after kDelay. Once.
    void Agree();
    /// Refused: the game ends.
    void DisAgree();
    void LoadScene();

protected:
    void Start() override;

private:
    /// Consent given: the region shield may now ask its services, and the loader comes.
    void GoOn();
    bool m_GoingOn = false;
};

} // namespace kivo
