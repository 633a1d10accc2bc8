#pragma once
// The kitchen things on the small test house: food with a picture of a given size, plates with their
// carrying surface, stackable pieces with their snap point, and the finger helpers of the zone tests.
#include <cmath>
#include <string>

#include "engine/render/image_io.h"
#include "engine/render/renderers.h"
#include "engine/render/sprite.h"
#include "game/characters/zones_rig.h"
#include "game/kitchen/kitchen_food.h"

namespace kivo::test {

class KitchenTest : public ZoneTest {
protected:
    static constexpr float kPixelsPerUnit = 100;

    /// A picture `size` world units large on `o`.
    static engine::SpriteRenderer* Picture(engine::SceneObject* o, glm::vec2 size) {
        auto* r = o->AddComponent<engine::SpriteRenderer>();
        r->SetSprite(engine::Sprite::Create(
            o->Name(), engine::Image::Filled(int(std::lround(size.x * kPixelsPerUnit)), int(std::lround(size.y * kPixelsPerUnit)), {200, 150, 90, 255}),
            engine::Sprite::kDefaultPivot, kPixelsPerUnit));
        return r;
    }

    /// Food of kind T lying on the boards at x, `size` large, hanging right under the finger.
    template <class T = GravityObject>
    T* MakeFood(const std::string& name, float x, glm::vec2 size = {0.4f, 0.2f}, float y = -1) {
        const float at = y < 0 ? 0.5f + size.y / 2 : y;
        T* g = BoxProp<T>(W(), name, {x, at, 0}, m_House.floors[0], size);
        Picture(g->Owner(), size);
        g->m_PickOffset = glm::vec3(0);
        g->Owner()->SetTag("Food");
        return g;
    }

    /// A trigger area of `size` on `o`, `up` above its position.
    static engine::BoxCollider2D* Area(engine::SceneObject* o, glm::vec2 size, float up = 0) {
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        box->SetOffset({0, up});
        box->SetTrigger(true);
        return box;
    }

    /// A stackable piece on the boards at x, with its snap point `kSnapUp` above it.
    static constexpr glm::vec3 kSnapAt{0, 0.15f, -0.01f};
    PlaceSameObjetOnAnother* MakePiece(const std::string& name, float x) {
        auto* p = MakeFood<PlaceSameObjetOnAnother>(name, x, {0.5f, 0.2f});
        p->Owner()->GetComponent<engine::BoxCollider2D>()->SetTrigger(true);
        W().CreateObject("SnapPoint", p->Owner())->SetLocalPosition(kSnapAt);
        return p;
    }

    void Rest(float seconds = 1.5f) { R().StepSeconds(seconds); }
    engine::SceneObject* Floor0() const { return m_House.floors[0]; }
};

} // namespace kivo::test
