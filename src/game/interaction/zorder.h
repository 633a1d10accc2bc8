#pragma once
#include "game/core/main_component.h"
#include "game/interaction/ordered_object.h"

namespace kivo {

/// The depth rule as a service for plain positions (App::m_Zorder): no collider, no bottom offset.
class Zorder : public MainComponent {
public:
    engine::Ref<CameraControll> m_CameraControll;

    void Fields(engine::FieldVisitor& v) override;

    /// Stores the App's camera service.
    void Init() override;

    /// `v` clamped into floor `floor`'s rectangle and put in depth for `layer`; unchanged for an
    /// unknown floor.
    glm::vec3 GetOrderedPosition(glm::vec3 v, ZLayer layer, int floor) const;
    /// The corners of floor `floor` (the position is not used); zeros for an unknown floor.
    FloorCorners GetCorners(glm::vec3 position, int floor) const;
};

} // namespace kivo
