#pragma once
// Ground and props for the drag and gravity tests, on the small test house: ground is plain engine
// colliders on layer 8; a prop is a 1 x 1 box whose bottom edge is the box's lower side.
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "game/interaction/test_house.h"
#include "game/world/gravity_object.h"

namespace kivo::test {

inline constexpr int kGroundLayer = 8;

/// Resting objects reach z -14 and dragged ones -19, in front of the camera at z -10: a near plane far
/// behind the camera lets the touch ray (which starts on the near plane) reach all of them.
inline void SeeAllDepths(House& h) {
    h.mainCamera->m_NearClipPlane = -50;
}

/// A solid ground box on layer 8 spanning [x0, x1] x [y0, y1].
inline engine::SceneObject* GroundBox(engine::World& w, const std::string& name, float x0, float y0, float x1,
                                      float y1, engine::SceneObject* parent = nullptr) {
    engine::SceneObject* g = w.CreateObject(name, parent);
    g->SetLayer(kGroundLayer);
    g->SetPosition({(x0 + x1) / 2, (y0 + y1) / 2, 0});
    g->AddComponent<engine::BoxCollider2D>()->SetSize({x1 - x0, y1 - y0});
    return g;
}

/// A prop of kind T centred at `pos` with a box collider of `size`; its bottom is the box's lower edge.
template <class T>
T* BoxProp(engine::World& w, const std::string& name, glm::vec3 pos, engine::SceneObject* parent,
           glm::vec2 size = {1, 1}) {
    engine::SceneObject* o = w.CreateObject(name, parent);
    o->SetPosition(pos);
    o->AddComponent<engine::BoxCollider2D>()->SetSize(size);
    auto* bottom = o->AddComponent<ObjectBottom>();
    bottom->m_Center = {0, -size.y / 2, 0};
    bottom->m_Width = size.x;
    return o->AddComponent<T>();
}

/// The bottom edge's height of a BoxProp.
inline float BottomY(const OrderedObject& o) {
    return o.Owner()->Position().y + o.Owner()->GetComponent<ObjectBottom>()->m_Center.y;
}

/// The clip names the audio module started, in order.
inline std::vector<std::string> StartedClips(engine::World& w) {
    std::vector<std::string> out;
    for (const auto& r : engine::AudioModule::Of(w).Started())
        out.push_back(r.clip);
    return out;
}

inline int CountClip(engine::World& w, const std::string& clip) {
    int n = 0;
    for (const std::string& c : StartedClips(w))
        n += c == clip;
    return n;
}

} // namespace kivo::test
