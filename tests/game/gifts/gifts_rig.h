#pragma once
// The gift machine, a bag and a recycling bin built in code on the small test house, next to zoned
// dolls: the machine at x 3 on floor 0 (its opening a 2 x 2 trigger), a bag at x -3 and a bin at x -6.
#include <string>
#include <vector>

#include "engine/render/renderers.h"
#include "engine/tween/tween_transform.h"
#include "game/characters/zones_rig.h"
#include "game/gifts/gift_bag.h"
#include "game/gifts/gift_machine.h"
#include "game/props/effects.h"

namespace kivo::test {

class GiftsTest : public ZoneTest {
protected:
    static constexpr glm::vec3 kMashineAt{3, 2, 0};
    static constexpr glm::vec3 kBagAt{-3, 0.9f, 0};
    static constexpr glm::vec3 kBinAt{-6, 1.2f, 0};
    /// The gift template's local place on the machine and the end of its ride out along the belt.
    static constexpr glm::vec3 kGiftStart{0, -1.2f, -0.1f};
    static constexpr glm::vec3 kGiftEnd{-1.5f, -1.2f, -0.1f};

    static engine::SceneObject* Trigger(engine::World& w, engine::SceneObject* o, glm::vec2 size) {
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        box->SetTrigger(true);
        (void)w;
        return o;
    }

    GiftMashine* MakeMashine(std::vector<glm::vec3> offsets = {},
                             std::vector<engine::Color> palette = {engine::Color{1, 0, 0, 1},
                                                                   engine::Color{0, 1, 0, 1},
                                                                   engine::Color{0, 0, 1, 1}}) {
        engine::SceneObject* m = W().CreateObject("GiftMashine", m_House.floors[0]);
        m->SetPosition(kMashineAt);
        Trigger(W(), m, {2, 2});
        m->AddComponent<ObjectBottom>();
        auto* machine = m->AddComponent<GiftMashine>();
        machine->m_CanOrder = false;
        machine->m_Offsets = std::move(offsets);
        W().CreateObject("MovePosition", m)->SetLocalPosition({0, -0.8f, 0});
        engine::SceneObject* track = W().CreateObject("Track", m);
        track->AddComponent<engine::SpriteRenderer>();
        track->AddComponent<MaterialOffsetAnimation>()->SetEnabled(false);

        engine::SceneObject* gift = W().CreateObject("GiftBox", m);
        gift->SetLocalPosition(kGiftStart);
        gift->AddComponent<engine::SpriteRenderer>();
        gift->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.5f});
        gift->AddComponent<ObjectBottom>()->m_Center = {0, -0.25f, 0};
        auto* hold = gift->AddComponent<ArmsUpMount>();
        hold->m_Type = MountType::RightHand;
        hold->m_PickOffset = glm::vec3(0);
        hold->m_Position = {0, 0, -kMountedDepth};
        gift->AddComponent<GiftBox>()->m_BoxColors = std::move(palette);
        auto* ride = gift->AddComponent<engine::TweenLocalPosition>();
        ride->from = kGiftStart;
        ride->to = kGiftEnd;
        ride->duration = 1;
        ride->SetEnabled(false);
        W().CreateObject("Ribbon", gift)->AddComponent<engine::SpriteRenderer>();
        W().CreateObject("Particle_flow", gift)->SetActive(false);
        gift->SetActive(false);
        return machine;
    }

    GravityObject* MakeBlock(const std::string& name, float x, glm::vec2 size = {0.5f, 0.5f}) {
        auto* g = BoxProp<GravityObject>(W(), name, {x, 0.5f + size.y / 2, 0}, m_House.floors[0], size);
        g->m_PickOffset = glm::vec3(0);
        return g;
    }

    /// Carries `what` over the machine's opening and lets go there.
    void DropOnMashine(const GravityObject* what) { Drop(what, kMashineAt); }

    static engine::SceneObject* GiftOf(const GravityObject* wrapped) {
        engine::SceneObject* p = wrapped->Owner()->Parent();
        return p && p->GetComponent<GiftBox>() ? p : nullptr;
    }
    /// Past the glide in and the shrink.
    void Wrap() { R().StepSeconds(GiftMashine::kApproachSeconds + GiftMashine::kShrinkSeconds + 0.1f); }
    void Rest() { R().StepSeconds(1.5f); }
    /// A tap: down and up two frames later.
    void Tap(glm::vec3 world) {
        R().TouchDown(0, ScreenOf(world));
        Frames(2);
        R().TouchUp(0, ScreenOf(world));
        Frames(1);
    }
    /// The floor is left and shown again, as an elevator ride does.
    void LeaveAndReturn(int floor = 0) {
        m_House.floors[size_t(floor)]->SetActive(false);
        Frames(2);
        m_House.floors[size_t(floor)]->SetActive(true);
        Frames(1);
    }
};

} // namespace kivo::test
