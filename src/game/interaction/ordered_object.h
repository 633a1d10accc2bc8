#pragma once
#include <array>

#include "engine/core/component.h"
#include "game/interaction/property.h"
#include "game/world/camera_controll.h"

namespace kivo {

/// Depth layers: each step brings an object 5 units nearer the viewer.
enum class ZLayer : int { Idle = 0, Selected = 1, ForeGround = 2 };

/// The floor rectangle's lower-left (x, y, 0) and upper-right (x + width, y + height, 0) corners.
using FloorCorners = std::array<glm::vec3, 2>;

/// The depth rule over a point's relative place (tx, ty) in its floor rectangle: lower and further
/// left is nearer. Height weighs 2.5 times the horizontal place.
float DepthOf(float tx, float ty, ZLayer layer);

/// Where an object touches the ground: the middle of its bottom edge and the edge's width.
class ObjectBottom : public engine::Component {
public:
    /// Offset from the object's position to the middle of its bottom edge.
    glm::vec3 m_Center{0};
    float m_Width = 0.5f;

    void Fields(engine::FieldVisitor& v) override;

    glm::vec3 GetCenterPoint() const;
    glm::vec3 GetLeftSidePoint() const;
    glm::vec3 GetRightSidePoint() const;
    /// 0 left, 1 centre, 2 right; anything else (0, 0, 0).
    glm::vec3 GetPointByIndex(int i) const;
};

/// Floor membership and depth ordering; base of everything touchable. An ordered object carries an
/// ObjectBottom, which the depth computation reads.
class OrderedObject : public engine::Component {
public:
    /// The object's floor; -1 = not known yet. Read and write it through m_Floor.
    int m_PFloor = -1;
    engine::Ref<CameraControll> m_PrivateCameraControll;
    engine::Ref<ObjectBottom> m_PrivateBottom;
    /// Put in depth when it comes to rest.
    bool m_CanOrder = true;
    /// True: stays where the scene put it and is ordered before the first frame; false: a gravity
    /// object falls to the ground instead.
    bool m_DontUseGravityOnStart = true;

    int GetFloor() const { return m_PFloor; }
    /// Sets the floor on every OrderedObject of the object, so they always agree.
    void SetFloor(int floor);
    Property<OrderedObject, int, &OrderedObject::GetFloor, &OrderedObject::SetFloor> m_Floor{this};

    /// The camera service, cached from App on first use (null without an App).
    CameraControll* GetCameraControll();
    ReadOnlyProperty<OrderedObject, CameraControll*, &OrderedObject::GetCameraControll> m_CameraControll{
        this};
    /// The object's ObjectBottom, cached on first use.
    ObjectBottom* GetBottom();
    ReadOnlyProperty<OrderedObject, ObjectBottom*, &OrderedObject::GetBottom> m_Bottom{this};

    void Fields(engine::FieldVisitor& v) override;

    /// Moves the object to its ordered position for `layer` on its own floor.
    void OrderObject(ZLayer layer);
    /// Sets m_CanOrder on every OrderedObject of the object.
    void EnableOrder(bool value);
    /// The position of `v` put in depth on the object's floor. `floor` -1 searches the floor first;
    /// any other value only says it is known. Outside every floor `v` comes back unchanged.
    glm::vec3 GetOrderedPosition(glm::vec3 v, ZLayer layer, int floor);
    /// Keeps the object's 2D collider inside the corners (unchanged without a collider).
    glm::vec3 LimitColliderBounds(glm::vec3 pos, const FloorCorners& corners) const;
    /// m_Floor = the first floor whose rectangle holds the point; unchanged when none does.
    void FindFloor(glm::vec3 position);
    /// The corners of floor `floor` (the position is not used); zeros for an unknown floor.
    FloorCorners GetCorners(glm::vec3 position, int floor);

protected:
    /// The start-up step before the first frame. Subclasses override it and call the base.
    virtual void OnStartup();
    void Start() final { OnStartup(); }
};

} // namespace kivo
