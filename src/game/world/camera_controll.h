#pragma once
#include <functional>
#include <vector>

#include "engine/render/camera.h"
#include "engine/tween/tween_transform.h"
#include "game/core/main_component.h"
#include "game/interaction/property.h"

namespace kivo {

/// The two elevator doors of one floor: forward opens them, backward closes them.
struct DoorTweens {
    engine::Ref<engine::TweenLocalPosition> d1;
    engine::Ref<engine::TweenLocalPosition> d2;

    void Fields(engine::FieldVisitor& v) {
        KIVO_FIELD(v, d1);
        KIVO_FIELD(v, d2);
    }
};

/// The view of the house (App::m_Camera): swipe with glide and soft edges, edge scroll while an object
/// is dragged, the elevator ride between floors, and the per-floor data the whole game reads.
class CameraControll : public MainComponent {
public:
    /// The glide after a flick loses this factor of its strength every frame.
    static constexpr float kGlideDecay = 1.15f;
    /// The glide stops once its strength is at or below this.
    static constexpr float kGlideStop = 0.01f;
    /// Frames of horizontal pointer movement the glide strength is averaged over.
    static constexpr size_t kDragHistory = 30;
    /// Seconds the camera holds on the old floor while the doors close, when they are asked to.
    static constexpr float kDoorsClosingHold = 0.7f;
    /// Seconds of the ride itself.
    static constexpr float kRideDuration = 1.0f;
    /// Seconds the cabin waits before it moves, so it leaves behind closed doors.
    static constexpr float kCabinDelay = 1.0f;
    /// World units between two floor rectangles, added per floor to the cabin's height.
    static constexpr float kFloorGap = 0.5f;
    /// The edge-scroll band is this fraction of the screen width on either side.
    static constexpr float kEdgeBandFraction = 1.0f / 15.0f;
    /// Local x of the camera for SetFloorSide.
    static constexpr float kFloorSideX = 6.0f;
    /// Riders take the middle half of the depth between the shaft doors and the cabin's wall: clear of
    /// both, whatever their place in the cabin.
    static constexpr float kRiderBandStart = 0.25f;
    static constexpr float kRiderBandWidth = 0.5f;
    /// Resting objects lie from z -14 (front) to 0 (back) on their floor.
    static constexpr float kFarthestIdleDepth = 14.0f;

    engine::Ref<engine::Camera> m_Camera;
    bool m_EnabledMovement = true;
    bool m_WasDown = false;
    glm::vec3 m_CameraStartPosition{0};
    glm::vec3 m_Diference{0};
    float m_MoveSpeed = 10;
    float m_CameraRatio = 16.0f / 9.0f;
    float m_DragPower = 0;
    std::vector<float> m_DragPowerList;
    float m_MinX = -18;
    float m_MaxX = 18;
    float m_SoftOffset = 1;
    engine::Ref<engine::TweenPosition> m_Tween;
    engine::Ref<engine::TweenLocalPosition> m_ElevatorCollider;
    std::vector<DoorTweens> m_DoorTweens;
    std::vector<engine::Rect> m_FloorRects;
    std::vector<engine::Ref<engine::SceneObject>> m_FloorObjects;
    int m_CurrentFloor = 0;

    int GetFloor() const { return m_CurrentFloor; }
    /// A plain ride to `floor`, without doors.
    void SetFloor(int floor) { SwitchFloor(floor, 0, nullptr); }
    Property<CameraControll, int, &CameraControll::GetFloor, &CameraControll::SetFloor> m_Floor{this};

    void Fields(engine::FieldVisitor& v) override;

    void Init() override;

    /// The ride with doors. `delay` 0 rides at once; any other value holds 0.7 s while the doors close.
    /// A floor outside the rectangles is refused with "ret".
    void ElevatorSwitchFloor(int floor, float delay);
    /// The camera ride: hold on the old floor for `delay` s, then 1 s to the new one. `finished` runs
    /// when the ride ends (a newer request replaces it). The floor is clamped.
    void SwitchFloor(int floor, float delay, std::function<void()> finished);
    /// Puts camera, doors and cabin on `floor` at once.
    void FastElevatorSwitch(int floor);

    /// The swipe for one finger slot (or -1 for the pointer), fed every frame by the input dispatcher.
    void CameraProcess(bool down, bool hold, bool up, int touchID);
    /// Scrolls while a dragged object is held near the screen's left or right edge, read at the pointer.
    void ProcessDragToEgdes();
    /// The same for the finger at screen x `screenX` (pixels) that holds the dragged object.
    void ProcessDragToEgdes(float screenX);
    /// How hard a finger at screen x `screenX` pulls the view: -1 (left edge or past it) .. 1 (right),
    /// 0 outside the edge bands.
    float EdgePull(float screenX) const;
    /// Keeps the view between m_MinX and m_MaxX; `soft` lets it overshoot by m_SoftOffset.
    glm::vec3 LimitPosition(glm::vec3 pos, bool soft) const;
    bool IsOutOfScreen(glm::vec3 pos) const;
    void AddDragPower(float value);
    float GetAvarageDragPower() const;

    void ActivateCurrentFloor(int num);
    void DeactivateLastFloor(int num);
    /// Leaves exactly the current floor's root active.
    void DeactivateUnneededFloors();
    /// Camera at local x = 6 (right) or -6 (left).
    void SetFloorSide(bool right);
    engine::Rect GetCurrentFloorRect() const;
    engine::SceneObject* GetCurrentFloorObject() const;

    /// World y of the camera that puts the bottom of the view on floor `floor`'s bottom edge.
    float CameraHeight(int floor) const;
    /// Local y of the cabin at floor `floor`.
    float CabinHeight(int floor) const;
    bool IsValidFloor(int floor) const { return floor >= 0 && floor < (int)m_FloorRects.size(); }
    /// The stored camera, else the enabled main camera.
    engine::Camera* GetCamera();
    /// Everything standing in the cabin belongs to `floor` and lies in depth between the cabin's wall
    /// and that floor's shaft doors, so closed doors hide it.
    void SeatRiders(int floor);

protected:
    void Update() override;

private:
    /// Half the view width in world units.
    float HalfWidth() const;
    glm::vec3 WorldPointUnder(int touchID) const;
    void MoveCameraTowards(const glm::vec3& target, float maxStep);
    void PlayDoors(int floor, bool open);
    void SecondStage();
    void EndOfRide();
    /// Ends a ride at once where it stands: tweens off, input back, its finishing step dropped.
    void StopRide();
    engine::SceneObject* FloorObject(int floor) const;

    std::function<void()> m_RideFinished;
    bool m_Riding = false;
};

/// Keeps a scene object in line with the camera, inside the current floor.
class CameraAlign : public engine::Component {
public:
    enum class AllignType : int { All = 0, X = 1, Y = 2 };

    float m_OffsetX = 0;
    float m_OffsetY = 0;
    glm::vec3 m_Position{0};
    engine::Ref<engine::SceneObject> m_Transform;
    engine::Ref<engine::SceneObject> m_Camera;
    AllignType m_AllignType = AllignType::X;

    void Fields(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
};

/// Tweens a camera's viewport rectangle (x, y, width, height in viewport units).
class TweenCameraRect : public engine::Tween {
public:
    engine::Rect from{0, 0, 1, 1};
    engine::Rect to{0, 0, 1, 1};

    /// Fetches or adds the tween on `go` and runs it from `from` to `to`; a duration of 0 or less
    /// applies `to` at once and stops.
    static TweenCameraRect* Begin(engine::SceneObject* go, float duration, const engine::Rect& to,
                                  const engine::Rect& from);

    void Fields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    engine::Ref<engine::Camera> m_CachedCamera;
};

} // namespace kivo
