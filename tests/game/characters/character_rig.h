#pragma once
// A doll rig for the character tests: the bone tree with the child paths a doll prefab has, the body,
// mouth and eyes controllers as data, on the small test house with a selection strip camera.
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/scene/scene_loader.h"
#include "game/characters/char_selection.h"
#include "game/characters/character.h"
#include "game/interaction/test_house.h"
#include "game/world/gravity_test_scene.h"
#include "support/headless_fixture.h"

namespace kivo::test {

inline const char* kDollRig = R"({"objects": [
  {"name": "Doll", "layer": 14, "components": [
     {"type": "BoxCollider2D", "m_Size": [1, 2.6]},
     {"type": "ObjectBottom", "m_Center": [0, -1.3, 0], "m_Width": 1},
     {"type": "Animator"},
     {"type": "Character", "m_SinginAnimationIndex": 2, "m_JumpinAnimationIndex": 3, "m_PickOffset": [0, 0, 0]}],
   "children": [
     {"name": "Body0"},
     {"name": "Skirt", "active": false},
     {"name": "BodyTrigger", "components": [{"type": "CharacterTrigger", "m_CanOrder": false}]},
     {"name": "Probe"},
     {"name": "Body1", "children": [
        {"name": "BodySprite"}, {"name": "BodySprite2"}, {"name": "BodySkirt"},
        {"name": "RightLeg1 1", "children": [{"name": "RightSprite1"},
           {"name": "RightLeg2 1", "children": [{"name": "RightSprite2"}]}]},
        {"name": "LeftLeg1 1", "children": [{"name": "LeftSprite1"},
           {"name": "LeftLeg2 1", "children": [{"name": "LeftSprite2"}]}]},
        {"name": "Spine1", "children": [{"name": "Spine2", "children": [
           {"name": "LogoPositions", "children": [
              {"name": "Logo0", "active": false}, {"name": "Logo1", "active": false},
              {"name": "Logo2", "active": false}]},
           {"name": "Spine3", "children": [
              {"name": "Head 1", "children": [
                 {"name": "Eyes", "components": [{"type": "Animator"}]},
                 {"name": "Mouth", "components": [{"type": "Animator"}, {"type": "CharacterMouth"}],
                  "children": [{"name": "Particle_eating", "components": [{"type": "ParticleSystem"}]}]}]},
              {"name": "RightArm1 1", "children": [{"name": "RightSprite1"},
                 {"name": "RightArm2 1", "children": [{"name": "RightSprite2"},
                    {"name": "RightArm3 1", "components": [{"type": "CharacterTrigger", "m_CanOrder": false}]}]}]},
              {"name": "LeftArm1 1", "children": [{"name": "LeftSprite1"},
                 {"name": "LeftArm2 1", "children": [{"name": "LeftSprite2"},
                    {"name": "LeftArm3 1", "components": [{"type": "CharacterTrigger", "m_CanOrder": false}]}]}]}
           ]}]}]}]}]}]})";

/// Layer 1 holds "Idle" (and "Jump", which is not idle); layer 3 is the drag layer. Only the base layer
/// has weight, so nothing but a drag or a state parameter keeps the controller running.
inline const char* kBodyController = R"({
  "parameters": [
    {"name": "SingingIndex", "type": "int"}, {"name": "JumpingIndex", "type": "int"},
    {"name": "IdleIndex", "type": "int"}, {"name": "DragPowerHorizontal", "type": "float"},
    {"name": "DragPowerVertical", "type": "float"}, {"name": "SkateRide", "type": "bool"}],
  "layers": [
    {"name": "Base", "states": [{"name": "Rest"}]},
    {"name": "Idle", "weight": 0, "states": [{"name": "Idle"}, {"name": "Jump"}]},
    {"name": "Extra", "weight": 0, "states": [{"name": "Still"}]},
    {"name": "Drag", "weight": 0, "states": [{"name": "Drag"}]},
    {"name": "RightHand", "weight": 0, "states": [{"name": "Down"}]},
    {"name": "LeftHand", "weight": 0, "states": [{"name": "Down"}]}]})";

inline const char* kMouthController = R"({"layers": [{"name": "Base", "states": [
  {"name": "Neutral"}, {"name": "Smile"}, {"name": "Open"}, {"name": "Eat"}, {"name": "Laugh"},
  {"name": "Wow"}, {"name": "Mad"}, {"name": "Drink"}]}]})";

inline const char* kEyesController = R"({"parameters": [{"name": "Close", "type": "bool"}],
  "layers": [{"name": "Base", "states": [{"name": "Open"}]}]})";

/// A clip of `seconds` of quiet noise.
inline std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds) {
    return engine::AudioClip::FromSamples(name, std::vector<float>(size_t(44100 * seconds), 0.1f), 1, 44100);
}

class CharacterTest : public HeadlessTest {
protected:
    /// World x of the strip camera: far from the house, so a point read by the wrong camera shows.
    static constexpr float kStripX = 100;

    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        engine::AudioModule::Of(W());
        m_House = BuildHouse(W(), HouseOptions().WithoutGui());
        SeeAllDepths(m_House);
        GroundBox(W(), "Boards", -18, -0.5f, 18, 0.5f, m_House.floors[0]);
        engine::SceneObject* services = m_House.app->m_Camera->Owner();
        m_Reposition = services->AddComponent<CharRepositioning>();
        m_House.app->m_Reposition = m_Reposition;
        engine::SceneObject* shot = W().CreateObject("AudioShot", services);
        shot->AddComponent<engine::AudioSource>();
        shot->SetActive(false);
        m_House.sounds->m_AudioShot = shot;

        engine::SceneObject* strip = W().CreateObject("StripCamera", m_House.house);
        strip->SetPosition({kStripX, kOrthoSize, -10});
        m_StripCamera = strip->AddComponent<engine::Camera>();
        m_StripCamera->m_OrthographicSize = kOrthoSize;
        m_StripCamera->m_NearClipPlane = -50;
        m_House.panel->m_Camera = m_StripCamera;
    }

    /// Loads a doll standing on floor 0 at x (feet at y 0.5) and runs its first frame.
    /// `beforeStart` runs on the doll before its first frame (the scene's own values).
    Character* MakeDoll(float x = 0, const std::string& name = "Doll", bool withController = true,
                        const std::function<void(Character&)>& beforeStart = nullptr) {
        const engine::LoadResult r = engine::SceneLoader::LoadString(W(), kDollRig, "doll rig");
        EXPECT_TRUE(r.Ok()) << r.error;
        engine::SceneObject* o = r.roots.at(0);
        o->SetName(name);
        o->SetParent(m_House.floors[0]);
        o->SetPosition({x, 1.8f, 0});
        if (withController)
            o->GetComponent<engine::Animator>()->SetController(
                engine::AnimatorController::FromJsonText(kBodyController, "body"));
        o->Find("Body1/Spine1/Spine2/Spine3/Head 1/Mouth")
            ->GetComponent<engine::Animator>()
            ->SetController(engine::AnimatorController::FromJsonText(kMouthController, "mouth"));
        o->Find("Body1/Spine1/Spine2/Spine3/Head 1/Eyes")
            ->GetComponent<engine::Animator>()
            ->SetController(engine::AnimatorController::FromJsonText(kEyesController, "eyes"));
        Character* c = o->GetComponent<Character>();
        if (beforeStart) beforeStart(*c);
        Frames(1);
        return c;
    }

    /// Past the start-up's blink pause, after which the doll forces its body controller on once.
    void Settle() { R().StepSeconds(Character::kBlinkStartMax + 0.05f); }

    /// Screen pixels of a world point seen by the strip camera.
    glm::vec3 StripScreen(const glm::vec3& world) const {
        const glm::vec3 s = m_StripCamera->WorldToScreenPoint(world);
        return {s.x, s.y, 0};
    }

    /// Opens the strip and puts `doll` in it at strip-camera world (kStripX + dx, y).
    void PutInStrip(Character* doll, float dx, float y) {
        m_House.panel->m_Opened = true;
        m_House.panel->MoveCharacterToGUI(doll, glm::vec3(0));
        doll->Owner()->SetParent(nullptr);
        doll->Owner()->SetPosition({kStripX + dx, y, 0});
    }

    engine::Animator* Body(Character* c) const { return c->m_Animator.Get(); }

    House m_House;
    CharRepositioning* m_Reposition = nullptr;
    engine::Camera* m_StripCamera = nullptr;
};

} // namespace kivo::test
