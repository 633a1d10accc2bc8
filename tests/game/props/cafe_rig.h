#pragma once
// The cafe's machines on the small test house: each machine built the way the house scene builds it
// (children by their fixed names), and the things a child brings to them.
#include <memory>
#include <string>
#include <vector>

#include "engine/particles/particle_system.h"
#include "engine/render/image_io.h"
#include "engine/render/renderers.h"
#include "engine/render/sprite.h"
#include "game/characters/zones_rig.h"
#include "game/props/cafe_fill.h"
#include "game/props/cafe_machines.h"
#include "game/props/effects.h"
#include "game/props/liquids.h"
#include "game/props/supplies.h"

namespace kivo::test {

/// A machine's show cut short this many seconds after it began.
struct CutCase {
    const char* name;
    float after;
};

class CafeTest : public ZoneTest {
protected:
    static constexpr float kBoards = 0.5f;
    static constexpr float kItemSize = 0.4f;

    engine::SceneObject* Floor0() const { return m_House.floors[0]; }

    static std::shared_ptr<engine::Sprite> Picture(const std::string& name) {
        engine::Image img;
        img.width = img.height = 4;
        img.pixels.assign(4 * 4 * 4, 255);
        return engine::Sprite::Create(name, img);
    }

    engine::SceneObject* Child(engine::SceneObject* parent, const std::string& name, glm::vec3 at) {
        engine::SceneObject* o = W().CreateObject(name, parent);
        o->SetPosition(at);
        return o;
    }
    engine::ParticleSystem* Stream(engine::SceneObject* parent, const std::string& name, glm::vec3 at) {
        return Child(parent, name, at)->AddComponent<engine::ParticleSystem>();
    }
    static void Trigger(engine::SceneObject* o, glm::vec2 size) {
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        box->SetTrigger(true);
    }

    /// Something to eat lying on the boards at x, showing `picture`, tagged `tag`.
    GravityObject* Food(const std::string& name, float x, const std::string& tag,
                        std::shared_ptr<engine::Sprite> picture = nullptr) {
        auto* g = BoxProp<GravityObject>(W(), name, {x, kBoards + kItemSize / 2, 0}, Floor0(),
                                         {kItemSize, kItemSize});
        g->m_PickOffset = glm::vec3(0);
        g->Owner()->SetTag(tag);
        auto* r = g->Owner()->AddComponent<engine::SpriteRenderer>();
        if (picture) r->SetSprite(picture);
        return g;
    }

    /// A glass standing with its bottom at `bottom`: the vessel first, then what carries it.
    template <class Glass = FillableWaterGlass>
    Glass* MakeGlass(const std::string& name, glm::vec3 bottom, float level = 0) {
        engine::SceneObject* o = W().CreateObject(name, Floor0());
        o->SetPosition(bottom + glm::vec3(0, kItemSize / 2, 0));
        o->AddComponent<engine::BoxCollider2D>()->SetSize({kItemSize, kItemSize});
        auto* b = o->AddComponent<ObjectBottom>();
        b->m_Center = {0, -kItemSize / 2, 0};
        b->m_Width = kItemSize;
        W().CreateObject("PotWater", o)->AddComponent<engine::SpriteRenderer>();
        Glass* glass = o->AddComponent<Glass>();
        glass->m_CanRecieveWater = true;
        glass->m_CanOrder = false;
        glass->m_Value = level;
        auto* g = o->AddComponent<GravityObject>();
        g->m_CanOrder = false;
        g->m_PickOffset = glm::vec3(0);
        return glass;
    }

    static engine::Color ColorOf(const FillWaterToGlass& v) {
        engine::Color c;
        return v.LiquidColor(c) ? c : engine::Color(0, 0, 0, 0);
    }

    /// Leaves the floor and comes back, as every elevator ride and every visit to the title does.
    void RideAway() {
        Floor0()->SetActive(false);
        Frames(2);
        Floor0()->SetActive(true);
        Frames(1);
    }

    static int ActiveNamed(const engine::SceneObject* parent, const std::string& prefix) {
        int n = 0;
        for (int i = 0; i < parent->ChildCount(); ++i) {
            const engine::SceneObject* c = parent->Child(i);
            n += c->ActiveSelf() && !c->IsDestroying() && c->Name().rfind(prefix, 0) == 0;
        }
        return n;
    }
};

} // namespace kivo::test
