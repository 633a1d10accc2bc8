/*
 * Runs one doll from start-up to release: it wires the rig's parts to members, sets the body and
 * eye animators going, and carries the doll between house and strip under a finger. A press fixes
 * the offset between pointer and doll, each held frame turns the pointer into a target under the
 * camera of the doll's current place, and a release restores the layers and fades the drag
 * animation out. The body animator is switched off when no forced start, remembered state or
 * weighted layer needs it. When the doll leaves a ground contact, a delayed routine puts it back
 * under a floor object, unless something else holds it by then.
 */
#include "game/characters/character.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/characters/character_mouth.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/tweens/tween_start_drag_offset.h"

namespace kivo {

KIVO_COMPONENT(Character);

namespace {

// Indexed by the integer value of ExpressionType, so the order here must follow the enum.
constexpr std::array<std::string_view, 8> kExpressionNames = {"Neutral", "Smile", "Open", "Eat",
                                                              "Laugh",   "Wow",   "Mad",  "Drink"};

// Paths are looked up from the doll's own object, so a renamed or moved bone breaks them without a
// compile error.
constexpr const char* kEyesPath = "Body1/Spine1/Spine2/Spine3/Head 1/Eyes";
constexpr const char* kMouthPath = "Body1/Spine1/Spine2/Spine3/Head 1/Mouth";
constexpr const char* kMouthParticlePath = "Body1/Spine1/Spine2/Spine3/Head 1/Mouth/Particle_eating";

/// Where each looked-up member of a doll sits in its rig.
struct ChildPath {
    // A pointer to member lets FindChildren fill every row in one loop instead of naming each
    // field.
    engine::Ref<engine::SceneObject> Character::*member;
    const char* path;
};
// The size must equal the number of rows: a spare element would hold a null member pointer, and
// FindChildren would write through it.
constexpr std::array<ChildPath, 14> kChildPaths = {{
    {&Character::m_BodySkin, "Body0"},
    {&Character::m_LegRightSprite1, "Body1/RightLeg1 1/RightSprite1"},
    {&Character::m_LegRightSprite2, "Body1/RightLeg1 1/RightLeg2 1/RightSprite2"},
    {&Character::m_LegLeftSprite1, "Body1/LeftLeg1 1/LeftSprite1"},
    {&Character::m_LegLeftSprite2, "Body1/LeftLeg1 1/LeftLeg2 1/LeftSprite2"},
    {&Character::m_ArmLeftSprite1, "Body1/Spine1/Spine2/Spine3/LeftArm1 1/LeftSprite1"},
    {&Character::m_ArmLeftSprite2, "Body1/Spine1/Spine2/Spine3/LeftArm1 1/LeftArm2 1/LeftSprite2"},
    {&Character::m_ArmRightSprite1, "Body1/Spine1/Spine2/Spine3/RightArm1 1/RightSprite1"},
    {&Character::m_ArmRightSprite2, "Body1/Spine1/Spine2/Spine3/RightArm1 1/RightArm2 1/RightSprite2"},
    {&Character::m_Logos, "Body1/Spine1/Spine2/LogoPositions"},
    {&Character::m_BodySprite, "Body1/BodySprite"},
    {&Character::m_BodySprite2, "Body1/BodySprite2"},
    {&Character::m_Skirt, "Skirt"},
    {&Character::m_SkirtBone, "Body1/BodySkirt"},
}};

struct TriggerPath {
    engine::Ref<CharacterTrigger> Character::*member;
    const char* path;
};
constexpr std::array<TriggerPath, 3> kTriggerPaths = {{
    {&Character::m_RightTrigger, "Body1/Spine1/Spine2/Spine3/RightArm1 1/RightArm2 1/RightArm3 1"},
    {&Character::m_LeftTrigger, "Body1/Spine1/Spine2/Spine3/LeftArm1 1/LeftArm2 1/LeftArm3 1"},
    {&Character::m_BodyTrigger, "BodyTrigger"},
}};

/// Dolls idle and blink differently every run; a run seed makes it repeat.
engine::RandomStream& CharacterStream() {
    // Built on the first draw and shared by all dolls, so the numbers one doll gets depend on how
    // many the others have drawn before it.
    static engine::RandomStream rng("characters", engine::RandomStream::Unseeded::Entropy);
    return rng;
}

float RandomRange(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(CharacterStream().Engine());
}

// Steps by at most maxDelta and lands exactly on the target: from 0.2 towards 1 with 0.3 gives
// 0.5, while from 0.9 it gives 1. The drag layer code compares weights with != and relies on that
// exact landing.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Moves along the straight line to the target, so both axes arrive together: from (3, 4) towards
// (0, 0) with 1, the length is 5 and the result is (2.4, 3.2).
glm::vec2 MoveTowards(glm::vec2 current, glm::vec2 target, float maxDelta) {
    const glm::vec2 d = target - current;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len <= maxDelta || len == 0) return target;
    return current + d / len * maxDelta;
}

// Null before the app exists or while it has no input object, so callers test the result.
InputProcess* Inputs() {
    return App::_Instance ? App::_Instance->m_Inputs.Get() : nullptr;
}

CharSelectionRefactor* Panel() {
    return App::_Instance ? App::_Instance->m_CharSelectionR.Get() : nullptr;
}

/// The first object named `name` in the world, depth-first from the roots.
engine::SceneObject* FindNamed(const engine::SceneObject* o, std::string_view name) {
    // The object itself is tested before its children, so a parent wins over a descendant of the
    // same name.
    if (o->Name() == name) return const_cast<engine::SceneObject*>(o);
    for (int i = 0; i < o->ChildCount(); ++i)
        if (engine::SceneObject* found = FindNamed(o->Child(i), name)) return found;
    return nullptr;
}

} // namespace

// A value outside the table gives an empty view rather than reading past the array.
std::string_view ExpressionName(ExpressionType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < (int)kExpressionNames.size() ? kExpressionNames[size_t(i)] : std::string_view();
}

void Character::Fields(engine::FieldVisitor& v) {
    InertableObject::Fields(v);
    KIVO_FIELD(v, m_InGUI);
    KIVO_FIELD(v, m_MovedToGame);
    KIVO_FIELD(v, m_HorizontalValues);
    KIVO_FIELD(v, m_VertivalValues);
    KIVO_FIELD(v, m_LowerPart);
    KIVO_FIELD(v, m_UpperPart);
    KIVO_FIELD(v, m_SlidingShoes);
    KIVO_FIELD(v, m_DragLayerWeight);
    KIVO_FIELD(v, m_AnimationDragPower);
    KIVO_FIELD(v, m_AnimationStateName);
    KIVO_FIELD(v, m_AnimationStateValue);
    KIVO_FIELD(v, m_Animator);
    KIVO_FIELD(v, m_BodySkin);
    KIVO_FIELD(v, m_LegRightSprite1);
    KIVO_FIELD(v, m_LegRightSprite2);
    KIVO_FIELD(v, m_LegLeftSprite1);
    KIVO_FIELD(v, m_LegLeftSprite2);
    KIVO_FIELD(v, m_ArmRightSprite1);
    KIVO_FIELD(v, m_ArmRightSprite2);
    KIVO_FIELD(v, m_ArmLeftSprite1);
    KIVO_FIELD(v, m_ArmLeftSprite2);
    KIVO_FIELD(v, m_BodySprite2);
    KIVO_FIELD(v, m_BodySprite);
    KIVO_FIELD(v, m_Skirt);
    KIVO_FIELD(v, m_SkirtBone);
    KIVO_FIELD(v, m_RightTrigger);
    KIVO_FIELD(v, m_LeftTrigger);
    KIVO_FIELD(v, m_BodyTrigger);
    KIVO_FIELD(v, m_Logos);
    KIVO_FIELD(v, m_LastLogosID);
    KIVO_FIELD(v, m_MouthParticle);
    KIVO_FIELD(v, m_MouthSprites);
    KIVO_FIELD(v, m_EmotionSound);
    KIVO_FIELD(v, m_LockedAnimation);
    KIVO_FIELD(v, m_CurrentEmotion);
    KIVO_FIELD(v, m_SingingVoice);
    KIVO_FIELD(v, m_AudioSource);
    KIVO_FIELD(v, m_SinginAnimationIndex);
    KIVO_FIELD(v, m_JumpinAnimationIndex);
    KIVO_FIELD(v, m_IdleIndex);
    KIVO_FIELD(v, m_EmotionsPlayer);
    KIVO_FIELD(v, m_HasFullBody);
    KIVO_FIELD(v, m_ClothesUpperID);
    KIVO_FIELD(v, m_ClothesLowerID);
    KIVO_FIELD(v, m_MountObjects);
    KIVO_FIELD(v, cc);
}

// ---- start-up ------------------------------------------------------------------------------------

void Character::OnStartup() {
    InertableObject::OnStartup();
    // A hat stand carries a character too, but it is no doll: no rig, no controllers, no strip.
    if (!GetComponent<HatTrigger>()) {
        // The animator and the idle index must be set before SetAnimationIndices, which does
        // nothing without an animator and would otherwise send the old index.
        m_Animator = GetComponent<engine::Animator>();
        // Both ends of this distribution are included, hence the minus one: with 3 variants it
        // draws 0, 1 or 2.
        m_IdleIndex = std::uniform_int_distribution<int>(0, kIdleVariants - 1)(CharacterStream().Engine());
        SetAnimationIndices();
        SetParentForChildren();
        FindChildren();
        if (engine::SceneObject* mouth = Owner()->Find(kMouthPath))
            if (auto* m = mouth->GetComponent<CharacterMouth>()) m->m_Character = this;
        ApplyClothes();
        StartRoutine(LateStart());
        if (App* app = App::_Instance)
            if (CharRepositioning* r = app->m_Reposition.Get()) r->RegisterCharacter(this);
    }
    engine::SceneObject* named = nullptr;
    // The roots are searched in order and the loop stops at the first match, so with two objects
    // of this name the earlier root decides.
    if (engine::World* w = GetWorld())
        for (int i = 0; i < w->RootCount() && !named; ++i)
            named = FindNamed(w->Root(i), "CameraControll");
    if (named) cc = named->GetComponent<CameraControll>();
    // A house whose camera service sits on another object still has one.
    if (!cc && App::_Instance) cc = App::_Instance->m_Camera;
}

void Character::OnEnable() {
    InertableObject::OnEnable();
    if (engine::Animator* a = m_Animator.Get()) {
        // Just the last state passed to SetAnimatorState is remembered, so that is the one bool
        // sent again here. The indices follow, which keeps the idle variant drawn at start-up.
        if (!m_AnimationStateName.empty()) a->SetBool(m_AnimationStateName, m_AnimationStateValue);
        SetAnimationIndices();
    }
    StartRoutine(LateStart());
}

void Character::SetAnimationIndices() {
    engine::Animator* a = m_Animator.Get();
    if (!a) return;
    a->SetInteger("SingingIndex", m_SinginAnimationIndex);
    a->SetInteger("JumpingIndex", m_JumpinAnimationIndex);
    a->SetInteger("IdleIndex", m_IdleIndex);
}

void Character::SetParentForChildren() {
    // Gives each trigger in the rig its way back to the doll it belongs to.
    for (CharacterTrigger* t : Owner()->GetComponentsInChildren<CharacterTrigger>(true))
        t->m_Parent = this;
}

void Character::FindChildren() {
    for (const ChildPath& c : kChildPaths)
        this->*c.member = FindChildOnce(Owner(), c.path);
    for (const TriggerPath& t : kTriggerPaths)
        this->*t.member = FindChildComponentOnce<CharacterTrigger>(Owner(), t.path, "CharacterTrigger");
    m_MouthParticle =
        FindChildComponentOnce<engine::ParticleSystem>(Owner(), kMouthParticlePath, "ParticleSystem");
    m_EmotionsPlayer = FindChildComponentOnce<engine::Animator>(Owner(), kMouthPath, "Animator");
}

// Holds the eyes still for a random time and then gives them a random speed, so dolls started
// together do not blink in step.
engine::Routine Character::LateStart() {
    if (engine::Animator* eyes = EyesAnimator()) {
        // The routine is suspended for a while, and the eyes may be destroyed meanwhile; the Ref
        // is asked again after the wait instead of using the raw pointer.
        const engine::Ref<engine::Animator> keep(eyes);
        eyes->SetEnabled(false);
        co_await engine::WaitForSeconds(RandomRange(kBlinkStartMin, kBlinkStartMax));
        if (engine::Animator* e = keep.Get()) {
            e->SetEnabled(true);
            e->SetPlaybackSpeed(RandomRange(kBlinkSpeedMin, kBlinkSpeedMax));
        }
    }
    // Forced, so the body animator runs after a start even with no remembered state and no
    // weighted layer.
    RecalculateAnimator(true);
    co_await engine::NextFrame();
}

// ---- animation -----------------------------------------------------------------------------------

void Character::SetAnimatorState(const std::string& name, bool value) {
    if (engine::Animator* a = m_Animator.Get()) a->SetBool(name, value);
    // Remembered even without an animator, so OnEnable can send it later. A non-empty name keeps
    // the animator running whatever the value, since RecalculateAnimator looks at the name alone.
    m_AnimationStateName = name;
    m_AnimationStateValue = value;
    RecalculateAnimator(false);
}

void Character::RecalculateAnimator(bool force) {
    engine::Animator* a = m_Animator.Get();
    if (!a) return;
    // The layers are only asked when neither force nor a remembered state has settled it. The
    // LayerCount test skips layers that this animator does not have.
    bool needed = force || !m_AnimationStateName.empty();
    for (int layer = kFirstWeightedLayer; layer <= kLastWeightedLayer && !needed; ++layer)
        needed = layer < a->LayerCount() && a->GetLayerWeight(layer) > 0;
    a->SetEnabled(needed);
}

void Character::SetLayerRecursively(engine::SceneObject* obj, int layer) {
    if (!obj) return;
    const int was = obj->Layer();
    // Objects on other layers keep theirs, but their children are still visited below.
    if (was == kRestLayer || was == kDragLayer || was == kDefaultLayer || was == kKeepLayer) {
        // A pick-up overwrites kKeepLayer, so these objects are noted here for ActionUp to put
        // back.
        if (layer == kDragLayer && was == kKeepLayer) m_MountObjects.emplace_back(obj);
        obj->SetLayer(layer);
    }
    for (int i = 0; i < obj->ChildCount(); ++i)
        SetLayerRecursively(obj->Child(i), layer);
}

engine::Animator* Character::EyesAnimator() const {
    engine::SceneObject* eyes = Owner()->Find(kEyesPath);
    return eyes ? eyes->GetComponent<engine::Animator>() : nullptr;
}

void Character::CloseEyes() {
    if (engine::Animator* e = EyesAnimator()) e->SetBool("Close", true);
}

void Character::OpenEyes() {
    if (engine::Animator* e = EyesAnimator()) e->SetBool("Close", false);
}

void Character::CloseEyesOneTime() {
    StartRoutine(BlinkOnce());
}

// The eyes open at the end whatever closed them, so a blink started during CloseEyes also ends
// that closing.
engine::Routine Character::BlinkOnce() {
    CloseEyes();
    co_await engine::WaitForSeconds(kBlinkSeconds);
    OpenEyes();
}

void Character::JumpSound(int) {
    // Picks one of the two trampoline sounds with about equal chance; the event's integer plays no
    // part.
    const float roll = RandomRange(0, 1);
    if (App* app = App::_Instance)
        if (SoundManager* s = app->m_Sounds.Get())
            s->PlayOneShot(roll > 0.5f ? SoundType::Trampoline : SoundType::Trampoline2);
}

bool Character::OnAnimationEvent(std::string_view function, const engine::AnimationEventArg& arg) {
    // False tells the caller that the event was not handled here.
    if (function != "JumpSound") return false;
    JumpSound(arg.intValue);
    return true;
}

// ---- drag ----------------------------------------------------------------------------------------

void Character::AddDragSpeed(float value, std::vector<float>& values) {
    // The list grows up to kDragWindow samples, then the oldest makes room for the newest: with a
    // window of 3, [1, 2, 3] and a new 4 become [2, 3, 4].
    if (values.size() < kDragWindow) {
        values.push_back(value);
        return;
    }
    std::shift_left(values.begin(), values.end(), 1);
    values[kDragWindow - 1] = value;
}

void Character::FillDragSpeed(float value, std::vector<float>& values) {
    // Overwrites the samples but keeps their number, so after a fill with 0 the average climbs
    // gradually as new movement replaces the zeros.
    std::fill(values.begin(), values.end(), value);
}

float Character::GetAvarageDragPower(const std::vector<float>& values) {
    const float sum = std::accumulate(values.begin(), values.end(), 0.0f);
    // An empty list divides by 1 and gives 0 instead of NaN.
    return sum / float(values.empty() ? 1 : values.size());
}

engine::Camera* Character::PanelCamera() const {
    CharSelectionRefactor* panel = Panel();
    engine::Camera* cam = panel ? panel->m_Camera.Get() : nullptr;
    if (!cam)
        WarnOnce(this, "no panel camera",
                 "'" + Owner()->Path() + "': the selection strip has no camera; the doll stays put");
    return cam;
}

// Prepares a drag from either place. A doll in the strip gets a routine that raises the drag
// layer, because ProcessDragging does not run until the doll has been lifted out of its slot. A
// doll in the house has any running fade stopped, since ProcessDragging raises the same weight and
// the two would pull against each other.
void Character::ActionDown(const glm::vec3& mousePosition) {
    InertableObject::ActionDown(mousePosition);
    SetLayerRecursively(Owner(), kDragLayer);
    RecalculateAnimator(true);
    engine::Camera* reference = nullptr;
    if (m_InGUI) {
        // Keeps the doll in its slot until ActionStay sees it lifted far enough; a doll in the
        // house follows the finger from the first frame.
        m_MovedToGame = false;
        reference = PanelCamera();
    } else {
        engine::Log("当前物体" + Owner()->Name() + "可以被拖拽");
        m_MovedToGame = true;
        reference = engine::Camera::Main();
    }
    if (reference) {
        const glm::vec3 was = m_StartDragOffset;
        // ActionStay subtracts this offset from the pointer, so the doll does not jump to the
        // finger: with the pointer at x 5 and the doll at 3 the offset is 2, and a pointer at 6
        // puts the doll at 4.
        m_StartDragOffset = reference->ScreenToWorldPoint(mousePosition) - Owner()->Position();
        // The pick-up lift began from the offset under the house camera; it lifts from this one.
        const glm::vec3 shift = m_StartDragOffset - was;
        for (TweenStartDragOffset* lift : Owner()->GetComponents<TweenStartDragOffset>())
            if (lift->Enabled()) {
                // Both ends shift equally, so the lift keeps its height: 0 to 1 with a shift of 10
                // becomes 10 to 11.
                lift->from += shift;
                lift->to += shift;
            }
    }
    // A drag that starts now owns the drag layer, also while the last release is still fading it out.
    if (m_InGUI)
        StartLayerWeight(1);
    else
        StopRoutine(m_LayerRoutine);
}

// Follows the finger while it is held and hands the doll over when its bottom crosses the border
// of the strip's area. A handover needs an open strip and an input object; without them the doll
// keeps the camera it has.
void Character::ActionStay(const glm::vec3& mousePosition) {
    if (!m_CanDrag) return;
    InputProcess* inputs = Inputs();
    CharSelectionRefactor* panel = Panel();
    ObjectBottom* bottom = GetBottom();
    // The area test uses the doll's bottom, not its origin, so this offset is added to the target.
    // Without a bottom the origin itself is tested.
    const glm::vec3 toBottom = bottom ? bottom->GetCenterPoint() - Owner()->Position() : glm::vec3(0);
    const bool panelOpen = panel && panel->m_Opened;
    // Turns the pointer into a doll position under the given camera; without a camera it returns
    // false, and the callers then leave the doll where it is.
    auto under = [&](engine::Camera* cam, glm::vec3& target) {
        if (!cam) return false;
        target = cam->ScreenToWorldPoint(mousePosition) - m_StartDragOffset;
        return true;
    };

    glm::vec3 target;
    if (m_InGUI) {
        if (!under(PanelCamera(), target)) return;
        if (inputs && !inputs->IsInGUIArea(target + toBottom, true) && panelOpen) {
            panel->MoveCharactersToGame(this, mousePosition);
            m_MovedToGame = true;
            // The two cameras give different world points for one screen point, so the target is
            // computed anew after the handover; the old one would throw the doll to a place meant
            // for the strip.
            if (!under(engine::Camera::Main(), target)) return;
        }
    } else {
        InertableObject::ActionStay(mousePosition);
        if (!under(engine::Camera::Main(), target)) return;
        if (inputs && inputs->IsInGUIArea(target + toBottom, false) && panelOpen) {
            panel->MoveCharacterToGUI(this, mousePosition);
            panel->FindPosition(this, mousePosition);
            // The same change of camera in the other direction, after the doll has joined the
            // strip and the slots have been sorted.
            if (!under(PanelCamera(), target)) return;
        }
    }

    // Once set, the flag lets the doll follow every movement, with the drag animation.
    if (m_MovedToGame) {
        ProcessDragging();
        MoveTo(target);
    } else if (target.y - Owner()->Position().y > kStripLiftThreshold) {
        // A doll still in its slot ignores sideways and small movements, which leaves them for
        // scrolling. The first step past the threshold sets m_MovedToGame inside MoveTo, so the
        // threshold is no longer asked on later frames.
        MoveTo(target);
    }
}

void Character::MoveTo(const glm::vec3& target) {
    m_MovedToGame = true;
    // With ordering on, the dragged doll takes its depth from ZLayer::Selected on its floor;
    // otherwise it goes exactly to the target.
    Owner()->SetPosition(m_CanOrderWhileDragging ? GetOrderedPosition(target, ZLayer::Selected, m_PFloor)
                                                 : target);
}

glm::vec2 Character::DragDelta() const {
    const auto& touches = engine::Input::Touches();
    const InputProcess* inputs = Inputs();
    // Used as an index into the touches. Without an input object the first touch is taken, and an
    // index out of range falls through to the pointer.
    const int id = inputs ? inputs->GetDraggID(Owner()) : 0;
    if (id >= 0 && id < (int)touches.size()) return touches[size_t(id)].deltaPosition;
    // No finger: the pointer drags.
    const engine::InputState& s = engine::Input::State();
    return s.pointer - s.lastPointer;
}

void Character::ProcessDragging() {
    engine::Animator* a = m_Animator.Get();
    if (!a) return;
    // The drag pose is blended in only over the idle animation or during a change of state, so
    // another running animation is not disturbed.
    if (!a->IsInState(kIdleLayer, "Idle") && !a->IsInTransition(kIdleLayer)) return;
    const float dt = engine::Time::DeltaTime();
    // Scaling the step by the frame time makes the blend last equally long at any frame rate.
    if (m_DragLayerWeight != 1) {
        m_DragLayerWeight = MoveTowards(m_DragLayerWeight, 1, kLayerWeightRate * dt);
        a->SetLayerWeight(kDragAnimLayer, m_DragLayerWeight);
    }
    const glm::vec2 d = DragDelta();
    // Limits a fast swipe to full power, so one large jump cannot outweigh the rest of the window.
    const float h = std::clamp(d.x * kDragPowerPerPixel, -1.0f, 1.0f);
    const float v = std::clamp(d.y * kDragPowerPerPixel, -1.0f, 1.0f);
    AddDragSpeed(h, m_HorizontalValues);
    AddDragSpeed(v, m_VertivalValues);
    // Smoothed twice: the window is averaged, then the shown value moves towards that average at a
    // limited rate. The rate depends on this frame's movement, so a finger that stops switches to
    // kSlowFollowRate at once, while the average still holds older samples.
    m_AnimationDragPower.x =
        MoveTowards(m_AnimationDragPower.x, GetAvarageDragPower(m_HorizontalValues),
                    (std::abs(h) > kBriskDrag ? kBriskFollowRate : kSlowFollowRate) * dt);
    m_AnimationDragPower.y =
        MoveTowards(m_AnimationDragPower.y, GetAvarageDragPower(m_VertivalValues),
                    (std::abs(v) > kBriskDrag ? kBriskFollowRate : kSlowFollowRate) * dt);
    a->SetFloat("DragPowerHorizontal", m_AnimationDragPower.x);
    a->SetFloat("DragPowerVertical", m_AnimationDragPower.y);
}

void Character::StartLayerWeight(float weight) {
    // At most one fade may write the layer weight; a second one heading elsewhere would keep the
    // first from arriving.
    StopRoutine(m_LayerRoutine);
    m_LayerRoutine = StartRoutine(MoveToLayerWeight(weight));
}

engine::Routine Character::MoveToLayerWeight(float weight) {
    if (!m_Animator) {
        co_await engine::NextFrame();
        co_return;
    }
    // Clears the movement of the last drag, which would otherwise tilt the doll at the start of
    // the next.
    FillDragSpeed(0, m_HorizontalValues);
    FillDragSpeed(0, m_VertivalValues);
    // Starts from the weight the animator really has, so a fade that interrupts another goes on
    // without a jump.
    m_DragLayerWeight = m_Animator->GetLayerWeight(kDragAnimLayer);
    // Ends because MoveTowards returns the exact weight on its last step: at 0.4 per frame a fade
    // from 1 to 0 goes 0.6, 0.2, 0. The animator is fetched again each frame as it may be gone
    // after a wait.
    while (m_DragLayerWeight != weight) {
        engine::Animator* a = m_Animator.Get();
        if (!a) co_return;
        const float dt = engine::Time::DeltaTime();
        m_AnimationDragPower = MoveTowards(m_AnimationDragPower, glm::vec2(0), kPowerReturnRate * dt);
        a->SetFloat("DragPowerHorizontal", m_AnimationDragPower.x);
        a->SetFloat("DragPowerVertical", m_AnimationDragPower.y);
        m_DragLayerWeight = MoveTowards(m_DragLayerWeight, weight, kLayerWeightRate * dt);
        a->SetLayerWeight(kDragAnimLayer, m_DragLayerWeight);
        co_await engine::NextFrame();
    }
    // One more frame passes with the final weight before the animator may be switched off;
    // switching it off earlier could leave the doll frozen in a partly blended pose.
    co_await engine::NextFrame();
    RecalculateAnimator(false);
}

void Character::ActionUp(const glm::vec3& mousePosition) {
    StartLayerWeight(0);
    SetLayerRecursively(Owner(), kRestLayer);
    // Must come after the recursive call, which has just put these objects on kRestLayer with the
    // rest of the doll.
    for (const engine::Ref<engine::SceneObject>& m : m_MountObjects)
        if (engine::SceneObject* o = m.Get()) o->SetLayer(kKeepLayer);
    // The next pick-up collects its own list; old entries would force kKeepLayer on objects that
    // have since moved elsewhere.
    m_MountObjects.clear();
    // Settled before the base class handles the release. Dolls without sliding shoes keep the
    // value they had.
    if (m_SlidingShoes) m_CanSlide = CanSlide();
    InertableObject::ActionUp(mousePosition);
}

bool Character::CanSlide() {
    // The doll may slide unless its first object finds an extra up event for this release.
    InteractableObject* first = First();
    return !first || !first->GetClosestEvent(first->m_ExtraUpEvent, false, false);
}

// ---- leaving the ground ----------------------------------------------------------------------------

void Character::OnTriggerEnd(engine::Collider2D& other) {
    // Contacts also end when the doll itself goes to sleep or away; then there is nothing to re-home.
    if (!Owner()->ActiveInHierarchy() || IsDestroying()) return;
    // Several ground contacts can end close together, and each starts its own routine; the later
    // ones find the parent already right and change nothing.
    if (other.Owner() && other.Owner()->Layer() == kGroundLayer) StartRoutine(Rehome());
}

bool Character::IsFree() const {
    // Any one of these means that something else decides where the doll belongs.
    if (m_InGUI || m_Pressed || m_IsHolding || !m_UseGravity) return false;
    const CameraControll* cam = cc.Get();
    const engine::TweenLocalPosition* cabin = cam ? cam->m_ElevatorCollider.Get() : nullptr;
    // A doll under the cabin's object travels with it and must not be moved to a floor. With no
    // camera control or no cabin, this test counts as passed.
    return !(cabin && Owner()->IsChildOf(cabin->Owner()));
}

engine::Routine Character::Rehome() {
    co_await engine::WaitForSeconds(kRehomeDelay);
    // Whatever holds the doll by now (the strip, a finger, a holder or station, the cabin) keeps it.
    if (!IsFree()) co_return;
    // The doll's own floor comes first and the floor in view is the fallback; with neither, the
    // parent stays as it is.
    engine::SceneObject* floor = FloorObject(m_PFloor);
    if (!floor && cc) floor = cc->GetCurrentFloorObject();
    if (floor && Owner()->Parent() != floor) Owner()->SetParent(floor);
}

engine::SceneObject* Character::FloorObject(int floor) const {
    const CameraControll* cam = cc.Get();
    // With 3 floors the indices 0 to 2 are valid; -1 or 3 gives null, which sends Rehome to its
    // fallback.
    if (!cam || floor < 0 || floor >= (int)cam->m_FloorObjects.size()) return nullptr;
    return cam->m_FloorObjects[size_t(floor)].Get();
}

} // namespace kivo
