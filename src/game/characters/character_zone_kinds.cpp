// The zone kinds: hands (with the shopping bag), body, head and feet.
#include "game/characters/character.h"
#include "game/characters/character_zones.h"

#include "engine/core/registry.h"
#include "game/core/app.h"
#include "game/core/particles.h"
#include "game/core/scene_paths.h"
#include "game/interaction/zorder.h"
#include "game/mounts/mount_refactor.h"
#include "game/mounts/shoe_mount.h"
#include "game/mounts/shop_cart.h"

namespace kivo {

// Specialises the shared zone base for a doll's hands, body, head and feet. A released mount
// arrives in MountStep, which empties the zone through RemoveCurrentMount before MountObject
// attaches the newcomer. Hands and body exclude each other: either one clears the other through
// ClearSibling, and the calledFromSelf flag stops that from bouncing back. A bag in the hand
// diverts the drop into its holder, while the head and feet zones change only the effects, the
// start-up and the way a mount is set down.
KIVO_COMPONENT(CharacterTriggerHand);
KIVO_COMPONENT(CharacterTriggerBody);
KIVO_COMPONENT(HatTrigger);
KIVO_COMPONENT(ShoeTrigger);

namespace {
constexpr const char* kLeftLegPath = "Body1/LeftLeg1 1/LeftLeg2 1/LeftLeg3 1";
constexpr const char* kRightLegPath = "Body1/RightLeg1 1/RightLeg2 1/RightLeg3 1";

/// The doll's zone `member`, cached in `cache` on first use.
CharacterTrigger* SiblingZone(const CharacterTrigger& zone, engine::Ref<CharacterTrigger>& cache,
                              engine::Ref<CharacterTrigger> Character::*member) {
    // A zone already set is kept; with no doll found the cache stays empty, so the next call looks
    // again.
    if (!cache)
        if (Character* doll = zone.Doll()) cache = (doll->*member).Get();
    return cache.Get();
}

/// Drops what `zone` holds because a sibling took a mount that displaces it.
void ClearSibling(CharacterTrigger* zone) {
    if (!zone) return;
    // Passing null as the next mount matches nothing held, so whatever is there drops. False keeps
    // the sibling from clearing its own siblings in turn, which would otherwise recurse between
    // hand and body.
    zone->RemoveCurrentMount(nullptr, false);
    zone->m_MountedObject = nullptr;
}
} // namespace

// ---- hand ------------------------------------------------------------------------------------------

void CharacterTriggerHand::Fields(engine::FieldVisitor& v) {
    CharacterTrigger::Fields(v);
    KIVO_FIELD(v, m_BodyTrigger);
}

bool CharacterTriggerHand::IsHoldingShopBag() const {
    const MountRefactor* held = m_MountedObject.Get();
    return held && held->GetComponent<ShopCart>();
}

void CharacterTriggerHand::MountStep(MountRefactor* mount) {
    // Tested before anything is removed, because RemoveCurrentMount would drop the bag itself. On
    // this path the body zone keeps its mount and no take-off event is registered for the hand.
    if (IsHoldingShopBag()) {
        MoveToShopBag(mount);
        return;
    }
    // Must precede MountObject, which overwrites m_MountedObject and would lose track of the old
    // mount.
    RemoveCurrentMount(mount, true);
    MountObject(mount, true);
    AddTakeOffEvent(mount, kTakeOffReach, false);
    if (mount->IsArmsUpMount()) FlipHand(true);
}

void CharacterTriggerHand::MoveToShopBag(MountRefactor* mount) {
    const MountRefactor* bag = m_MountedObject.Get();
    engine::SceneObject* parent = bag ? FindChildOnce(bag->Owner(), "HoldParent") : nullptr;
    HoldingObject* inside = parent ? parent->GetComponent<HoldingObject>() : nullptr;
    if (!inside) {
        WarnOnce(bag, "no bag holder",
                 "'" + (bag ? bag->Owner()->Path() : std::string("?")) +
                     "': child \"HoldParent\" has no HoldingObject; the dropped object falls");
        return;
    }
    // Keeps a mount from being listed twice; the move into the bag runs either way.
    if (!inside->IsHolding(mount)) inside->m_HoldingObjects.emplace_back(mount);
    inside->MoveToHold(mount);
}

void CharacterTriggerHand::RemoveCurrentMount(MountRefactor* next, bool calledFromSelf) {
    CharacterTrigger::RemoveCurrentMount(next, true);
    // Runs even when `next` is already in this hand. The other hand is left alone: the body gets
    // false and returns before reaching its hands.
    if (calledFromSelf) ClearSibling(SiblingZone(*this, m_BodyTrigger, &Character::m_BodyTrigger));
}

// ---- body ------------------------------------------------------------------------------------------

void CharacterTriggerBody::Fields(engine::FieldVisitor& v) {
    CharacterTrigger::Fields(v);
    KIVO_FIELD(v, m_LeftTrigger);
    KIVO_FIELD(v, m_RightTrigger);
}

void CharacterTriggerBody::RemoveCurrentMount(MountRefactor* next, bool calledFromSelf) {
    CharacterTrigger::RemoveCurrentMount(next, calledFromSelf);
    // A call from a hand ends here, so a mount taken by the left hand does not empty the right
    // one.
    if (!calledFromSelf) return;
    ClearSibling(SiblingZone(*this, m_LeftTrigger, &Character::m_LeftTrigger));
    ClearSibling(SiblingZone(*this, m_RightTrigger, &Character::m_RightTrigger));
}

// ---- head ------------------------------------------------------------------------------------------

void HatTrigger::MountObject(MountRefactor* mount, bool playExpression) {
    CharacterTrigger::MountObject(mount, playExpression);
    // A preset mount is put on at start-up with playExpression false, so it appears without sound
    // or sparkle.
    if (!mount || !playExpression) return;
    App* app = App::_Instance;
    if (!app) return;
    if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(SoundType::WearClothes);
    if (Particles* p = app->m_Particles.Get())
        p->CreateParticle(ParticleType::ClothesWear, mount->Owner()->Position() + kSparkleOffset,
                          kSparkleSeconds);
}

// ---- feet ------------------------------------------------------------------------------------------

void ShoeTrigger::Fields(engine::FieldVisitor& v) {
    CharacterTrigger::Fields(v);
    KIVO_FIELD(v, m_CurrentShoe);
    KIVO_FIELD(v, m_LeftLeg);
    KIVO_FIELD(v, m_RightLeg);
}

void ShoeTrigger::OnStartup() {
    // The legs and the preset's Init come before the base start-up, since that mounts the preset
    // at once and passes this zone to ApplyMountVisual.
    if (const engine::SceneObject* doll = Owner()->Parent()) {
        m_LeftLeg = FindChildOnce(doll, kLeftLegPath);
        m_RightLeg = FindChildOnce(doll, kRightLegPath);
    }
    if (MountRefactor* preset = m_MountedObject.Get())
        if (auto* shoe = preset->GetComponent<ShoeMount>()) shoe->Init();
    CharacterTrigger::OnStartup();
}

// Places the shoes directly instead of tweening them, and ignores the offset.
void ShoeTrigger::TweenMountDown(MountRefactor* mount, const glm::vec3&) {
    const ObjectBottom* bottom = mount->GetBottom();
    const glm::vec3 center = bottom ? bottom->m_Center : glm::vec3(0);
    // Subtracting the bottom's centre puts the sole, not the origin, at the drop height: with the
    // zone at y 1 and a centre of -0.5, the origin goes to 1 - 0.3 + 0.5 = 1.2 and the sole to
    // 0.7.
    glm::vec3 place = Owner()->Position() - glm::vec3(0, kShoeDrop, 0) - center;
    const Character* doll = Doll();
    const Zorder* order = App::_Instance ? App::_Instance->m_Zorder.Get() : nullptr;
    if (order && doll) place = order->GetOrderedPosition(place, ZLayer::Idle, doll->m_PFloor);
    mount->Owner()->SetPosition(place);
    // Set down at the feet; a doll standing on a table lets them drop on to what is under them.
    mount->ApplyGravity(false);
}

} // namespace kivo
