#pragma once
// A small parlour on floor 0 of the test house: a counter (ground from x -1 to 3, top at 1.5), two
// tubs above its right end, a cone on it, the scoop lying on the boards, and the finger helpers.
#include <string>

#include "engine/animation/animator_controller.h"
#include "engine/render/renderers.h"
#include "game/characters/zones_rig.h"
#include "game/icecream/icecream.h"
#include "game/icecream/icecream_tools.h"
#include "game/props/effects.h"

namespace kivo::test {

inline const char* kScoopController = R"({
  "parameters": [{"name": "Pick", "type": "trigger"}, {"name": "Put", "type": "trigger"}],
  "layers": [{"name": "Scoop", "defaultState": "Empty",
    "states": [{"name": "Empty"}, {"name": "Full"}],
    "transitions": [{"from": "Empty", "to": "Full", "conditions": [{"parameter": "Pick", "mode": "If"}]},
                    {"from": "Full", "to": "Empty", "conditions": [{"parameter": "Put", "mode": "If"}]}]}]})";

class ParlourTest : public ZoneTest {
protected:
    static constexpr float kCounterTop = 1.5f;
    static constexpr float kBoardsTop = 0.5f;
    static constexpr glm::vec3 kConeAt{0, kCounterTop, 0};
    static constexpr glm::vec3 kPinkTub{2.0f, 2.3f, 0};
    static constexpr glm::vec3 kGreenTub{2.7f, 2.3f, 0};
    static constexpr glm::vec3 kScoopAt{-3, kBoardsTop + 0.15f, 0};
    static constexpr engine::Color kPink{1, 0.7f, 0.8f, 1};
    static constexpr engine::Color kGreen{0.7f, 0.9f, 0.7f, 1};
    /// The take area of a new cone.
    static constexpr glm::vec2 kTakeSize{0.36f, 0.2f};
    static constexpr float kTakeOffset = 0.46f;
    static constexpr int kSprinklesPerBall = 3;

    void SetUp() override {
        ZoneTest::SetUp();
        GroundBox(W(), "Counter", -1, kBoardsTop, 3, kCounterTop, Floor());
        m_Fallen = W().CreateObject("Fallen", Floor());
        m_Fallen->AddComponent<engine::SpriteRenderer>();
        m_Fallen->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.16f});
        m_Fallen->SetActive(false);
        MakeTub("Strawberry", kPinkTub, kPink);
        MakeTub("Pistachio", kGreenTub, kGreen);
        m_Cone = MakeCone("Cone", kConeAt, Floor());
        m_Scoop = MakeScoop(kScoopAt);
        Frames(1);
    }

    engine::SceneObject* Floor() const { return m_House.floors[0]; }
    glm::vec2 ScreenOf(glm::vec3 world) const { return m_House.Screen(world); }

    void MakeTub(const std::string& name, glm::vec3 at, engine::Color color) {
        engine::SceneObject* o = W().CreateObject(name, Floor());
        o->SetPosition(at);
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize({0.5f, 0.4f});
        box->SetTrigger(true);
        o->AddComponent<ObjectColor>()->m_Color = color;
        o->AddComponent<IceCreamPot>();
    }

    /// A cone as the house builds one: its touch box, then its take area; slots "1" to "7" with their
    /// sprinkles ("7" with none).
    IceCream* MakeCone(const std::string& name, glm::vec3 at, engine::SceneObject* parent) {
        engine::SceneObject* o = W().CreateObject(name, parent);
        o->SetPosition(at);
        o->SetLayer(4);
        o->SetTag("Food");
        auto* touch = o->AddComponent<engine::BoxCollider2D>();
        touch->SetSize({0.45f, 0.44f});
        touch->SetOffset({0, 0.22f});
        auto* take = o->AddComponent<engine::BoxCollider2D>();
        take->SetSize(kTakeSize);
        take->SetOffset({0, kTakeOffset});
        take->SetTrigger(true);
        auto* bottom = o->AddComponent<ObjectBottom>();
        bottom->m_Width = 0.2f;
        auto* carrier = o->AddComponent<GravityObject>();
        carrier->m_PickOffset = glm::vec3(0);
        for (int n = 1; n <= IceCream::kSlotNames; ++n) {
            engine::SceneObject* slot = W().CreateObject(std::to_string(n), o);
            slot->SetLocalPosition({0, 0.48f + 0.12f * float(std::min(n, 6) - 1), -0.002f * float(n)});
            slot->AddComponent<engine::SpriteRenderer>();
            if (n == 7) {
                slot->AddComponent<ObjectBottom>();
                slot->AddComponent<OrderedObject>()->m_CanOrder = false;
            } else {
                for (int i = 0; i < kSprinklesPerBall; ++i) {
                    engine::SceneObject* s = W().CreateObject("Sprinkle" + std::to_string(i), slot);
                    s->AddComponent<engine::SpriteRenderer>();
                    s->SetActive(false);
                }
            }
            slot->SetActive(false);
        }
        auto* cone = o->AddComponent<IceCream>();
        cone->m_FallenObject = m_Fallen;
        cone->m_Colors = {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
        return cone;
    }

    IceCreamPicker* MakeScoop(glm::vec3 at) {
        auto* scoop = BoxProp<IceCreamPicker>(W(), "Scoop", at, Floor(), {0.6f, 0.3f});
        scoop->m_PickOffset = glm::vec3(0);
        engine::SceneObject* anim = W().CreateObject("Anim", scoop->Owner());
        anim->AddComponent<engine::Animator>()->SetController(
            engine::AnimatorController::FromJsonText(kScoopController, "scoop"));
        W().CreateObject("IceCream", anim)->AddComponent<engine::SpriteRenderer>();
        return scoop;
    }

    // ---- fingers ------------------------------------------------------------------------------

    /// Finger 0 goes down on `what`, `above` its position.
    void Press(const engine::Component* what, glm::vec3 above = glm::vec3(0)) {
        m_Finger = what->Owner()->Position() + above;
        R().TouchDown(0, ScreenOf(m_Finger));
        Frames(1);
    }
    /// The held finger moves to `to` in eight steps, one frame each.
    void MoveTo(glm::vec3 to) {
        const glm::vec3 from = m_Finger;
        for (int i = 1; i <= 8; ++i) {
            R().TouchMove(0, ScreenOf(from + (to - from) * (float(i) / 8)));
            Frames(1);
        }
        m_Finger = to;
    }
    /// The finger stays where it is for `seconds`.
    void Hold(float seconds) {
        const int frames = int(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) {
            R().TouchMove(0, ScreenOf(m_Finger));
            Frames(1);
        }
    }
    void LetGo() {
        R().TouchUp(0, ScreenOf(m_Finger));
        Frames(1);
    }

    /// The scoop carried into `tub` and held there for `seconds` (counted from its arrival).
    void Dwell(glm::vec3 tub, float seconds) {
        Press(m_Scoop);
        MoveTo(tub);
        Hold(seconds);
    }
    /// A full scoop, picked in the pink tub, still held there.
    void FillScoop() {
        Dwell(kPinkTub, 0.75f);
        ASSERT_TRUE(m_Scoop->m_Picked);
    }

    static engine::SceneObject* Slot(const IceCream* cone, int n) {
        return cone->Owner()->Find(std::to_string(n));
    }
    static engine::Color ColorOf(const engine::SceneObject* o) {
        return o->GetComponent<engine::SpriteRenderer>()->m_Color;
    }
    /// Puts `n` balls of `color` on the cone straight away.
    static void Stack(IceCream* cone, int n, engine::Color color) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(cone->AddIceCream(color));
    }
    /// The splats lying on the floor now.
    std::vector<engine::SceneObject*> Splats() const {
        std::vector<engine::SceneObject*> out;
        for (int i = 0; i < Floor()->ChildCount(); ++i) {
            engine::SceneObject* c = Floor()->Child(i);
            if (c != m_Fallen && c->Name() == IceCream::kFallenName && c->ActiveSelf() && !c->IsDestroying())
                out.push_back(c);
        }
        return out;
    }

    engine::SceneObject* m_Fallen = nullptr;
    IceCream* m_Cone = nullptr;
    IceCreamPicker* m_Scoop = nullptr;
    glm::vec3 m_Finger{0};
};

} // namespace kivo::test
