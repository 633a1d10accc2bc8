#pragma once
// A doll whose zones take mounts: the character rig with hand, body, head and feet zones placed apart
// (hands at the sides, body at the middle, head on top, feet at the bottom), each with a trigger box,
// and helpers to make mounts and carry them with a finger.
#include <string>
#include <type_traits>

#include "engine/physics/collider2d.h"
#include "engine/render/renderers.h"
#include "game/characters/character_rig.h"
#include "game/mounts/arms_up_mount.h"

namespace kivo::test {

class ZoneTest : public CharacterTest {
protected:
    // Zone centres relative to the doll's origin (the doll stands at y 1.8 with its feet at 0.5).
    static constexpr glm::vec3 kRightHand{0.7f, 0.2f, 0};
    static constexpr glm::vec3 kLeftHand{-0.7f, 0.2f, 0};
    static constexpr glm::vec3 kBody{0, -0.2f, 0};
    static constexpr glm::vec3 kHead{0, 1.1f, 0};
    static constexpr glm::vec3 kFeet{0, -1.2f, 0};
    /// Mounted things are drawn (and touched) in front of the doll.
    static constexpr float kMountedDepth = -0.5f;

    struct Zones {
        Character* doll = nullptr;
        CharacterTriggerHand* right = nullptr;
        CharacterTriggerHand* left = nullptr;
        CharacterTriggerBody* body = nullptr;
        HatTrigger* head = nullptr;
        ShoeTrigger* feet = nullptr;
    };

    static std::string ZonedRig() {
        std::string rig = kDollRig;
        auto swap = [&rig](const std::string& object, const std::string& type) {
            const std::string from = "\"" + object + "\", \"components\": [{\"type\": \"CharacterTrigger\"";
            const size_t at = rig.find(from);
            EXPECT_NE(at, std::string::npos) << object;
            if (at != std::string::npos)
                rig.replace(at, from.size(),
                            "\"" + object + "\", \"components\": [{\"type\": \"" + type + "\"");
        };
        swap("RightArm3 1", "CharacterTriggerHand");
        swap("LeftArm3 1", "CharacterTriggerHand");
        swap("BodyTrigger", "CharacterTriggerBody");
        return rig;
    }

    static void TriggerBox(engine::SceneObject* o, glm::vec2 size) {
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        box->SetTrigger(true);
    }

    /// A doll at x whose zones accept the usual slots: hands one-handed things and instruments, the
    /// body both-handed things and body toys, the head hats, glasses and beards, the feet shoes.
    Zones MakeZonedDoll(float x = 0, const std::string& name = "Doll") {
        const engine::LoadResult r = engine::SceneLoader::LoadString(W(), ZonedRig(), "zoned doll rig");
        EXPECT_TRUE(r.Ok()) << r.error;
        engine::SceneObject* o = r.roots.at(0);
        o->SetName(name);
        o->SetParent(m_House.floors[0]);
        o->SetPosition({x, 1.8f, 0});
        o->GetComponent<engine::Animator>()->SetController(
            engine::AnimatorController::FromJsonText(kBodyController, "body"));
        o->Find("Body1/Spine1/Spine2/Spine3/Head 1/Mouth")
            ->GetComponent<engine::Animator>()
            ->SetController(engine::AnimatorController::FromJsonText(kMouthController, "mouth"));
        o->Find("Body1/Spine1/Spine2/Spine3/Head 1/Eyes")
            ->GetComponent<engine::Animator>()
            ->SetController(engine::AnimatorController::FromJsonText(kEyesController, "eyes"));

        Zones z;
        z.doll = o->GetComponent<Character>();
        auto place = [&](const std::string& path, glm::vec3 at, glm::vec2 size) {
            engine::SceneObject* zone = o->Find(path);
            zone->SetPosition(o->Position() + at);
            TriggerBox(zone, size);
            return zone;
        };
        engine::SceneObject* rightHand =
            place("Body1/Spine1/Spine2/Spine3/RightArm1 1/RightArm2 1/RightArm3 1", kRightHand, {0.5f, 0.5f});
        engine::SceneObject* leftHand =
            place("Body1/Spine1/Spine2/Spine3/LeftArm1 1/LeftArm2 1/LeftArm3 1", kLeftHand, {0.5f, 0.5f});
        for (engine::SceneObject* hand : {rightHand, leftHand})
            W().CreateObject("Hand", hand)->AddComponent<engine::SpriteRenderer>();
        z.right = rightHand->GetComponent<CharacterTriggerHand>();
        z.left = leftHand->GetComponent<CharacterTriggerHand>();
        z.body = place("BodyTrigger", kBody, {0.8f, 1.0f})->GetComponent<CharacterTriggerBody>();
        engine::SceneObject* head = place("Body1/Spine1/Spine2/Spine3/Head 1", kHead, {0.8f, 0.6f});
        W().CreateObject("BeardParent", head);
        z.head = head->AddComponent<HatTrigger>();
        z.head->m_CanOrder = false;

        for (const char* side : {"Left", "Right"}) {
            engine::SceneObject* leg2 = o->Find(std::string("Body1/") + side + "Leg1 1/" + side + "Leg2 1");
            W().CreateObject(std::string(side) + "Leg3 1", leg2)->SetPosition(o->Position() + kFeet);
        }
        engine::SceneObject* feet = W().CreateObject("Feet", o);
        feet->SetPosition(o->Position() + kFeet);
        TriggerBox(feet, {0.8f, 0.3f});
        z.feet = feet->AddComponent<ShoeTrigger>();
        z.feet->m_CanOrder = false;

        for (CharacterTrigger* hand : {(CharacterTrigger*)z.right, (CharacterTrigger*)z.left})
            hand->m_AvailableTypes = {MountType::RightHand, MountType::LeftHand, MountType::Instrument};
        z.body->m_AvailableTypes = {MountType::BothHands, MountType::Body};
        z.head->m_AvailableTypes = {MountType::Hat, MountType::Glasses, MountType::Beard};
        z.feet->m_AvailableTypes = {MountType::Shoes};
        Frames(1);
        return z;
    }

    /// A mount of kind T lying on the boards at x (a 0.6 x 0.4 box), taking slot `type`, drawn in
    /// front of the doll while mounted. It hangs right under the finger when picked up.
    template <class T>
    T* MakeMount(const std::string& name, float x, MountType type, glm::vec2 size = {0.6f, 0.4f}) {
        T* m = BoxProp<T>(W(), name, {x, 0.5f + size.y / 2, 0}, m_House.floors[0], size);
        m->m_Type = type;
        m->m_PickOffset = glm::vec3(0);
        // Held-up things are posed with z negated in the hand.
        m->m_Position = {0, 0, std::is_base_of_v<ArmsUpMount, T> ? -kMountedDepth : kMountedDepth};
        return m;
    }

    glm::vec2 ScreenOf(glm::vec3 world) const { return m_House.Screen(world); }

    /// Finger 0 picks `what` up where it is and carries it in eight moves to `to`.
    void Carry(const MovingObject* what, glm::vec3 to) {
        const glm::vec3 from = what->Owner()->Position();
        R().TouchDown(0, ScreenOf(from));
        Frames(1);
        for (int i = 1; i <= 8; ++i) {
            R().TouchMove(0, ScreenOf(from + (to - from) * (float(i) / 8)));
            Frames(1);
        }
        Frames(3);
    }
    void LetGo(glm::vec3 at) {
        R().TouchUp(0, ScreenOf(at));
        Frames(1);
    }
    /// Carries `what` to `to` and lets go there.
    void Drop(const MovingObject* what, glm::vec3 to) {
        Carry(what, to);
        LetGo(to);
    }
    static glm::vec3 At(const CharacterTrigger* zone, glm::vec3 d = glm::vec3(0)) {
        return zone->Owner()->Position() + d;
    }
    static bool OnZone(const MountRefactor* m, const CharacterTrigger* zone) {
        return m->m_IsMounted && zone->m_MountedObject.Get() == m && m->Owner()->IsChildOf(zone->Owner());
    }
};

} // namespace kivo::test
