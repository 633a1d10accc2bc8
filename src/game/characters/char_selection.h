#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_ui.h"
#include "game/characters/character.h"
#include "game/tweens/tween_position_y_no_order.h"

namespace kivo {

/// Where the strip's ask for the host's native advert goes. Unset (the game), the regional bridge
/// (AdManager) takes it; a test may put its own here.
struct StripBridge {
    static inline std::function<void(bool)> ShowYuanSheng;
};

/// Asks the host for its native advert (`show`), logging "ShowYuanSheng". Never throws: a failing
/// call is logged and the strip carries on.
void ShowNativeAdvert(bool show);

/// The character selection strip at the bottom of the screen (App::m_CharSelectionR): the dolls that
/// are not in the house wait there in evenly spaced slots, drawn by the strip's own camera ("Rig/Camera")
/// over the house. The teddy button opens and closes it; a finger scrolls it with a short fling; a doll
/// pulled upwards comes out into the house, one dragged down from the house goes in. It closes itself
/// after kAutoCloseSeconds without use.
class CharSelectionRefactor : public engine::Component {
public:
    /// Local scale of a doll in the house and in the strip.
    static constexpr float kHouseScale = 3.92f;
    static constexpr float kStripScale = 2.5f;
    /// Seconds a doll takes to grow or shrink when it changes place.
    static constexpr float kScaleSeconds = 0.3f;
    /// Seconds without a scroll or a pressed doll before the strip closes itself.
    static constexpr float kAutoCloseSeconds = 10;
    /// The fling strength is divided by this every frame; below kFlingStop it stops.
    static constexpr float kFlingDecay = 1.15f;
    static constexpr float kFlingStop = 0.01f;
    /// Horizontal pointer movements the fling strength is averaged over.
    static constexpr size_t kFlingWindow = 10;
    /// Slot i sits at strip-local (kSlotStartX + spacing * i, kSlotY, 0); dolls walk there at
    /// kSlotSpeed units per second.
    static constexpr float kSlotStartX = -5;
    static constexpr float kSlotY = -0.1f;
    static constexpr float kSlotSpeed = 4;
    /// Scroll room (world units) right of the last slot.
    static constexpr float kScrollMargin = 2;
    /// The house view rises this much (world units) while the strip is open, in this many seconds.
    static constexpr float kMainCameraDrop = 2;
    static constexpr float kMainCameraSeconds = 0.7f;
    /// Anchored positions (canvas units) of the teddy button: shown x, its heights with the strip
    /// closed and open.
    static constexpr float kButtonX = 94.5f;
    static constexpr float kButtonClosedY = 87.5f;
    static constexpr float kButtonOpenedY = 459.5f;
    /// The elevator buttons: their x and their heights with the strip closed and open.
    static constexpr float kLiftButtonsX = -80;
    static constexpr float kUpClosedY = 216, kUpOpenedY = 588;
    static constexpr float kDownClosedY = 94, kDownOpenedY = 466;

    /// The strip, published when first enabled.
    static inline CharSelectionRefactor* Instance = nullptr;

    engine::Ref<Character> m_LastChar;
    bool m_NeedToMakeSpace = false;
    float m_CharacterPlacementSpace = 1.5f;
    bool m_ButtonEnabled = true;
    bool m_Opened = false;
    float m_TimerToClose = kAutoCloseSeconds;
    /// The dolls in the strip, in slot order (left to right).
    std::vector<engine::Ref<Character>> m_CharactersInGUI;
    engine::Ref<engine::SceneObject> m_CameraTransform;
    engine::Ref<engine::Camera> m_Camera;
    /// "Rig": the strip's root; the dolls in the strip are its children.
    engine::Ref<engine::SceneObject> m_Parent;
    bool m_InGUIBefore = true;
    float m_MinX = 0;
    float m_MaxX = 0;
    float m_CameraRatio = 1;
    glm::vec3 m_CameraStartPosition{0};
    glm::vec3 m_Diference{0};
    float m_MoveSpeed = 15;
    bool m_WasPressed = false;
    float m_DragPower = 0;
    std::vector<float> m_DragPowerList;
    engine::Ref<TweenPositionY_NoOrder> m_CameraTween;
    /// Local heights of the strip camera with the strip open and closed.
    float m_OpenedHeight = 0;
    float m_ClosedHeight = 0;
    engine::Ref<engine::TweenAnchoredPosition> m_ButtonTween;
    engine::Ref<engine::TweenAnchoredPosition> m_UpTween;
    engine::Ref<engine::TweenAnchoredPosition> m_DownTween;

    void Fields(engine::FieldVisitor& v) override;

    /// Opens or closes the strip: its camera, the buttons and the house view move; opening asks the
    /// host for its native advert.
    void TogglePanel();
    void ToggleSelection() { TogglePanel(); }
    /// Slides the teddy button in (true) or out; nothing when it is already so.
    void EnableButton(bool value);
    /// Scrolls the strip with the first finger's states, with a fling after the release.
    void CameraProcess(bool down, bool hold, bool up);
    /// `p` with x kept inside the scroll limits; a range narrower than the view keeps the left limit.
    glm::vec3 LimitPosition(glm::vec3 p);

    /// A doll dragged out of the strip joins the current floor: gravity and depth ordering on, and it
    /// grows to kHouseScale.
    void MoveCharactersToGame(Character* character, const glm::vec3& pointer);
    /// A doll dragged into the strip leaves the house: gravity, ordering and pending offers off, and it
    /// shrinks to kStripScale.
    void MoveCharacterToGUI(Character* character, const glm::vec3& pointer);
    /// Re-sorts the strip by world x (the arguments are not used); destroyed dolls drop out.
    void FindPosition(Character* character, const glm::vec3& pointer);
    /// Strip-local position of slot `index`.
    glm::vec3 SlotPosition(size_t index) const;

protected:
    void OnEnable() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;

private:
    void TweenCamera();
    void TweenButton(bool opened);
    void TweenMainCamera(bool opened);
    void RunTween(engine::TweenAnchoredPosition* tween, glm::vec3 from, glm::vec3 to);
    /// The first finger (the pointer without one) as the strip camera sees it.
    glm::vec3 PointerWorld() const;
    void MoveCameraTowards(const glm::vec3& target, float maxStep);
    void ScaleTo(Character* character, float scale);
    void DropDestroyed();
};

/// Spreads the characters of the house in depth (App::m_Reposition).
class CharRepositioning : public engine::Component {
public:
    /// Two dolls nearer in depth than kMinGap are moved kStep apart.
    static constexpr float kMinGap = 0.12f;
    static constexpr float kStep = 0.125f;

    /// Every doll of the house, in the order they registered.
    std::vector<engine::Ref<Character>> m_Characters;

    /// Adds a doll to the list once.
    void RegisterCharacter(Character* character);
    /// Moves dolls outside the strip nearer the viewer until every two of them are at least kStep
    /// apart in z; destroyed dolls drop out of the list.
    void RepositionCharacters();

    void Fields(engine::FieldVisitor& v) override;
};

} // namespace kivo
