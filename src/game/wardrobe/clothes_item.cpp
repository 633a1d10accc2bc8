/*
 * Runs a garment: its folded and open looks, its touches on the rail or off it, and its passage
 * onto a doll. Start-up finds the look objects and the garment's parameters, without which no doll
 * is offered it. Contacts with dolls are counted per doll and keep an Up event registered for each
 * that can wear it. When that event runs, the nearest such doll is chosen and ApplyClothes dresses
 * it, costume piece first. A piece with a costume parent passes its touches to that parent until
 * it is worn.
 */
#include "game/wardrobe/clothes_item.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "engine/render/renderers.h"
#include "game/characters/character.h"
#include "game/core/app.h"
#include "game/core/particles.h"
#include "game/core/scene_paths.h"
#include "game/wardrobe/clothes_rail.h"

namespace kivo {

KIVO_COMPONENT(ClothesSnapper);

namespace {
// Recurses, so descendants at all depths get the layer too.
void SetLayerDeep(engine::SceneObject* o, int layer) {
    o->SetLayer(layer);
    for (int i = 0; i < o->ChildCount(); ++i)
        SetLayerDeep(o->Child(i), layer);
}
} // namespace

ClothesSnapper::ClothesSnapper() : m_Emotion(ExpressionType::Smile) {}

void ClothesSnapper::Fields(engine::FieldVisitor& v) {
    Snapper::Fields(v);
    KIVO_FIELD(v, m_Emotion);
    KIVO_FIELD(v, m_Parts);
    KIVO_FIELD(v, m_LogoPositions);
    KIVO_FIELD(v, m_PackedObject);
    KIVO_FIELD(v, m_Costume);
    KIVO_FIELD(v, m_CostumeParent);
    KIVO_FIELD(v, m_InitLockPick);
    KIVO_FIELD(v, m_InitPickOffset);
}

GravityObject* ClothesSnapper::Gravity() const {
    return Owner()->GetComponent<GravityObject>();
}

// Null for a parent of another type and also for a hanger that has no m_Parent of its own; the
// touch methods then treat the garment as free.
ClothesSnapperHolder* ClothesSnapper::RailHanger() const {
    auto* hanger = dynamic_cast<ClothesSnapperHolder*>(m_Parent.Get());
    return hanger && hanger->m_Parent ? hanger : nullptr;
}

void ClothesSnapper::OnStartup() {
    Snapper::OnStartup();
    FindLooks();
    if (GravityObject* g = Gravity()) {
        // The delegate holds a Ref instead of `this` and does nothing once that Ref yields null.
        const engine::Ref<ClothesSnapper> self(this);
        g->m_HitGroundDelegate = [self] {
            if (ClothesSnapper* s = self.Get()) {
                if (GravityObject* go = s->Gravity()) go->SetFalling(false);
                s->EnablePackedObject(true);
            }
        };
        m_InitLockPick = g->m_LockPickPosition;
        // Kept because ActionDown zeroes the live offset on the rail; a free touch restores it
        // from here.
        m_InitPickOffset = g->m_PickOffset;
    }
    LookUpParameters();
    // The costume piece waits hidden, so its own start-up has not run: it is looked up here.
    if (ClothesSnapper* costume = m_Costume.Get()) costume->LookUpParameters();
    // The same index that ApplyClothes passes on when the logos object has no ClothesMashineLogos.
    if (engine::SceneObject* logos = m_LogoPositions.Get())
        if (auto* l = logos->GetComponent<ClothesMashineLogos>()) l->m_Index = -1;
}

void ClothesSnapper::LookUpParameters() {
    const ClothesManager* clothes = App::_Instance ? App::_Instance->m_Clothes.Get() : nullptr;
    const ClothesParameter* p = clothes ? clothes->GetParameters(Owner()->Name()) : nullptr;
    // Written on both outcomes; Offer and ApplyClothes test this flag before using m_Parameters.
    m_HasParameters = p != nullptr;
    if (p) {
        m_Parameters = *p;
        return;
    }
    WarnOnce(this, "not in the registry",
             "'" + Owner()->Path() + "': no garment named \"" + Owner()->Name() +
                 "\" in the clothes registry; it is not wearable and falls like any object");
}

void ClothesSnapper::OnEnable() {
    Snapper::OnEnable();
    // Back from a doll (dropped beside it): it falls again when let go.
    if (!m_Worn) return;
    // Undoes WearOn, which set the flag and turned gravity off.
    m_Worn = false;
    if (GravityObject* g = Gravity()) g->EnableGravity(true);
}

// ---- looks -----------------------------------------------------------------------------------------

void ClothesSnapper::FindLooks() {
    // Only empty references are filled, so those already set are kept and the method can be called
    // again at any time.
    if (!m_PackedObject) m_PackedObject = Owner()->Find("ClothesPacked");
    if (!m_LogoPositions) m_LogoPositions = Owner()->Find("LogoPositions");
    if (!m_Parts) m_Parts = Owner()->Find("Parts");
}

void ClothesSnapper::EnablePackedObject(bool packed) {
    // A doll may drop a garment made this very frame, before its start-up.
    FindLooks();
    // The two looks exclude each other: packed shows the packed object with the box collider, open
    // shows the sprite, parts and logos with the polygon collider.
    const bool u = !packed;
    if (engine::SceneObject* p = m_LogoPositions.Get()) p->SetActive(u);
    if (engine::SceneObject* p = m_PackedObject.Get()) p->SetActive(packed);
    if (auto* r = Owner()->GetComponent<engine::SpriteRenderer>()) r->SetEnabled(u);
    if (auto* c = Owner()->GetComponent<engine::PolygonCollider2D>()) c->SetEnabled(u);
    if (auto* c = Owner()->GetComponent<engine::BoxCollider2D>()) c->SetEnabled(packed);
    if (engine::SceneObject* p = m_Parts.Get()) p->SetActive(u);
    // Skipped once ApplyClothes has handed the costume over, as it destroys these parts and clears
    // m_Costume.
    if (m_Costume)
        if (engine::SceneObject* p = Owner()->Find("CostumeParts")) p->SetActive(u);
}

// ---- touches ---------------------------------------------------------------------------------------

void ClothesSnapper::ActionDown(const glm::vec3& mousePosition) {
    if (ClothesSnapper* parent = m_CostumeParent.Get()) {
        parent->ActionDown(mousePosition);
        return;
    }
    GravityObject* g = Gravity();
    ClothesSnapperHolder* hanger = RailHanger();
    if (hanger) {
        // Called before the garment changes layer and look, and before the hanger's own
        // ActionDown.
        hanger->StartPosition(mousePosition);
        if (g) {
            g->m_LockPickPosition = false;
            g->m_PickOffset = glm::vec3(0);
        }
    }
    SetLayerDeep(Owner(), 0);
    EnablePackedObject(false);
    // The hanger takes the touch over, so the base ActionDown is not run for a garment on the
    // rail.
    if (hanger) {
        hanger->ActionDown(mousePosition);
        return;
    }
    if (g) g->m_PickOffset = m_InitPickOffset;
    InteractableObject::ActionDown(mousePosition);
}

void ClothesSnapper::ActionStay(const glm::vec3& mousePosition) {
    if (ClothesSnapper* parent = m_CostumeParent.Get()) {
        parent->ActionStay(mousePosition);
        return;
    }
    if (ClothesSnapperHolder* hanger = RailHanger()) {
        hanger->ActionStay(mousePosition);
        return;
    }
    // A garment that left its hanger during the drag still has the zero offset from ActionDown;
    // this puts the initial one back.
    if (GravityObject* g = Gravity()) g->m_PickOffset = m_InitPickOffset;
    InteractableObject::ActionStay(mousePosition);
}

void ClothesSnapper::ActionUp(const glm::vec3& mousePosition) {
    if (ClothesSnapper* parent = m_CostumeParent.Get()) {
        parent->ActionUp(mousePosition);
        return;
    }
    if (ClothesSnapperHolder* hanger = RailHanger()) {
        hanger->ActionUp(mousePosition);
        return;
    }
    InteractableObject::ActionUp(mousePosition);
    // Tested after the base call, so it sees gravity as the release left it. The polygon collider
    // then stays off until EnablePackedObject(false) turns it on again.
    if (GravityObject* g = Gravity(); g && g->m_UseGravity)
        if (auto* c = Owner()->GetComponent<engine::PolygonCollider2D>()) c->SetEnabled(false);
}

// ---- dolls -----------------------------------------------------------------------------------------

Character* ClothesSnapper::DollOf(const engine::Collider2D& other) {
    engine::SceneObject* o = other.Owner();
    if (!o) return nullptr;
    // A body carries the Character itself and a zone points to it; both lead to the same doll,
    // which lets contacts be counted per doll.
    if (Character* c = o->GetComponent<Character>()) return c;
    if (const CharacterTrigger* zone = o->GetComponent<CharacterTrigger>()) return zone->Doll();
    return nullptr;
}

bool ClothesSnapper::CanWear(const Character* doll) {
    // Null is accepted, so callers can pass a Ref's Get() directly.
    return doll && !doll->IsDestroying() && doll->Owner()->ActiveInHierarchy() && !doll->m_InGUI;
}

void ClothesSnapper::OnTriggerBegin(engine::Collider2D& other) {
    Character* doll = DollOf(other);
    if (!doll) return;
    auto it = std::find_if(m_Wearers.begin(), m_Wearers.end(),
                           [doll](const Wearer& w) { return w.m_Doll.Get() == doll; });
    if (it == m_Wearers.end()) {
        m_Wearers.push_back({engine::Ref<Character>(doll), 0});
        it = m_Wearers.end() - 1;
    }
    // Counted even when the doll cannot wear the garment now, since OnTriggerStay may offer it
    // later. Body and one zone make 2; leaving the zone gives 1 and keeps the offer, leaving the
    // body gives 0 and withdraws it.
    ++it->m_Contacts;
    Offer(doll);
}

void ClothesSnapper::OnTriggerStay(engine::Collider2D& other) {
    Character* doll = DollOf(other);
    if (!doll) return;
    // A doll that went into the strip while the garment is over it is no wearer any more; one that the
    // garment was picked up beside becomes one.
    if (!CanWear(doll))
        Withdraw(doll);
    else
        Offer(doll);
}

void ClothesSnapper::OnTriggerEnd(engine::Collider2D& other) {
    Character* doll = DollOf(other);
    if (!doll) return;
    auto it = std::find_if(m_Wearers.begin(), m_Wearers.end(),
                           [doll](const Wearer& w) { return w.m_Doll.Get() == doll; });
    // The body and each zone are contacts of their own: the offer goes with the last of them.
    if (it != m_Wearers.end() && --it->m_Contacts > 0) return;
    if (it != m_Wearers.end()) m_Wearers.erase(it);
    Withdraw(doll);
}

void ClothesSnapper::Offer(Character* doll) {
    const GravityObject* g = Gravity();
    if (!m_HasParameters || !g || !g->m_IsDraggable || !CanWear(doll)) return;
    // OnTriggerStay comes here repeatedly; without this check the same handler would be added
    // again each time.
    if (IsKeyExists(ActionType::Up, doll->Owner())) return;
    const engine::Ref<ClothesSnapper> self(this);
    const engine::Ref<Character> wearer(doll);
    AddEvent(
        ActionType::Up, doll->Owner(),
        [self, wearer] {
            ClothesSnapper* s = self.Get();
            if (!s) return;
            // The release picks by depth too, and dolls further right stand further back: among the
            // dolls under the garment the one nearest on the screen wears it.
            Character* c = s->ClosestWearer();
            // With no closest wearer, the doll this event belongs to is taken, tested again
            // because it may have been hidden since the offer.
            if (!c && CanWear(wearer.Get())) c = wearer.Get();
            if (c) s->ApplyClothes(c);
        },
        kWearReach);
}

Character* ClothesSnapper::ClosestWearer() const {
    // Distances are measured in x and y only, so depth has no say in the choice.
    const glm::vec2 self(Owner()->Position());
    Character* best = nullptr;
    float bestDistance = 0;
    for (const Wearer& w : m_Wearers) {
        Character* doll = w.m_Doll.Get();
        // A doll counts only while its Up event stands, so one whose offer was withdrawn is passed
        // over despite its contacts.
        if (!CanWear(doll) || !IsKeyExistsOn(doll)) continue;
        const float d = glm::distance(self, glm::vec2(doll->Owner()->Position()));
        if (d >= kWearReach) continue;
        // On equal distances the doll touched first stays, as only a strictly smaller distance
        // replaces it.
        if (!best || d < bestDistance) {
            best = doll;
            bestDistance = d;
        }
    }
    return best;
}

bool ClothesSnapper::IsKeyExistsOn(const Character* doll) const {
    // IsKeyExists has to remain a plain query for this cast to keep the const promise.
    return const_cast<ClothesSnapper*>(this)->IsKeyExists(ActionType::Up, doll->Owner());
}

void ClothesSnapper::Withdraw(Character* doll) {
    RemoveEvent(ActionType::Up, doll->Owner());
}

void ClothesSnapper::WearOn(Character* doll, const ClothesParameter& parameters) {
    // A worn garment waits hidden under the doll: nothing may drop it meanwhile.
    if (GravityObject* g = Gravity()) {
        g->EnableGravity(false);
        g->SetFalling(false);
    }
    // OnEnable relies on this flag to turn gravity back on when the garment returns.
    m_Worn = true;
    // Drops the offers to the other dolls as well, so a garment over two dolls goes to one.
    RemoveAllEvents(ActionType::Up);
    doll->ApplyClothes(Owner(), parameters);
}

void ClothesSnapper::ApplyClothes(Character* character) {
    // Once worn, the garment answers its own touches and no longer passes them to a costume
    // parent.
    m_CostumeParent = nullptr;
    if (!character) return;
    if (ClothesSnapper* costume = m_Costume.Get()) {
        // A piece without parameters is left attached, and its CostumeParts stay too.
        if (const ClothesParameter* p = costume->Parameters()) {
            if (engine::SceneObject* parts = Owner()->Find("CostumeParts")) engine::Destroy(parts);
            // Activated before WearOn sets m_Worn: the other way round, OnEnable would take this
            // for a return from a doll and clear the flag.
            costume->Owner()->SetActive(true);
            const ClothesParameter piece = *p;
            costume->WearOn(character, piece);
            costume->m_CostumeParent = nullptr;
            m_Costume = nullptr;
        }
    }
    // Tested after the costume block, so the piece can be worn even if this garment has no
    // parameters.
    if (!m_HasParameters) return;
    // A copy, so the values used for the logo below are the ones the doll was dressed with.
    const ClothesParameter own = m_Parameters;
    WearOn(character, own);
    if (engine::SceneObject* logos = m_LogoPositions.Get()) {
        const auto* l = logos->GetComponent<ClothesMashineLogos>();
        character->ApplyLogo(own, l ? l->m_Index : -1);
    }
    character->PlayFacialExpression(m_Emotion, engine::Color{0, 0, 0, 0});
    App* app = App::_Instance;
    // Without the app the garment is already worn at this point; only the sound and the particles
    // are left out.
    if (!app) return;
    if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(SoundType::WearClothes);
    if (Particles* p = app->m_Particles.Get())
        p->CreateParticle(ParticleType::ClothesWear, Owner()->Position() + kSparkleOffset, kSparkleSeconds);
}

} // namespace kivo
