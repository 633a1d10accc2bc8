#include "game/props/supplies.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/scene/instantiate.h"
#include "game/characters/character.h"
#include "game/core/scene_paths.h"
#include "game/world/gravity_object.h"

namespace kivo {

KIVO_COMPONENT(ObjectInstanceLimiter);
KIVO_COMPONENT(ObjectInstanceCreator);
KIVO_COMPONENT(ExpandedInstance);

// ---- ObjectInstanceLimiter -----------------------------------------------------------------------

void ObjectInstanceLimiter::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_MaxCount);
    KIVO_FIELD(v, m_FruitList);
}

bool ObjectInstanceLimiter::IsFree(const engine::SceneObject& item) {
    if (item.IsDestroying()) return false;
    for (const InteractableObject* io : item.GetComponents<InteractableObject>())
        if (io->m_Pressed || io->m_IsHolding) return false;
    for (const MovingObject* m : item.GetComponents<MovingObject>())
        if (m->m_IsDraggable) return false;
    if (MovingObject::IsMountedOnCharacter(item)) return false;
    // Whatever takes an item switches its gravity off until it lets go again.
    for (const GravityObject* g : item.GetComponents<GravityObject>())
        if (!g->m_UseGravity) return false;
    // In a doll's hand or anywhere else on a doll.
    if (item.Parent() && item.Parent()->GetComponentInParent<Character>()) return false;
    return true;
}

void ObjectInstanceLimiter::AddInstance(engine::SceneObject* item) {
    if (!item) return;
    // Eaten, swallowed or otherwise gone: such an entry must not keep a live item from being counted.
    std::erase_if(m_FruitList, [](const engine::Ref<engine::SceneObject>& r) {
        const engine::SceneObject* o = r.Get();
        return !o || o->IsDestroying();
    });
    const bool listed =
        std::any_of(m_FruitList.begin(), m_FruitList.end(),
                    [item](const engine::Ref<engine::SceneObject>& r) { return r.Get() == item; });
    if (!listed) m_FruitList.emplace_back(item);
    const size_t limit = size_t(std::max(0, m_MaxCount));
    while (m_FruitList.size() > limit) {
        // The item being taken now is in a finger's hold even if its press has not been noted yet.
        const auto oldest = std::find_if(m_FruitList.begin(), m_FruitList.end(), [item](const auto& r) {
            return r.Get() != item && IsFree(*r.Get());
        });
        if (oldest == m_FruitList.end()) break;
        engine::SceneObject* gone = oldest->Get();
        m_FruitList.erase(oldest);
        engine::Destroy(gone);
    }
}

int ObjectInstanceLimiter::LiveCount() const {
    return int(
        std::count_if(m_FruitList.begin(), m_FruitList.end(), [](const engine::Ref<engine::SceneObject>& r) {
            const engine::SceneObject* o = r.Get();
            return o && !o->IsDestroying();
        }));
}

// ---- ObjectInstanceCreator -----------------------------------------------------------------------

void ObjectInstanceCreator::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_ResetRotation);
    KIVO_FIELD(v, m_Dublicated);
    KIVO_FIELD(v, m_Parent);
}

void ObjectInstanceCreator::ActionDown(const glm::vec3& mousePosition) {
    // A press that does nothing else must not take the item either, or copies would pile up in place.
    if (!m_CanInteract) return;
    if (!m_Dublicated) CreateInstance();
    InteractableObject::ActionDown(mousePosition);
}

ObjectInstanceLimiter* ObjectInstanceCreator::FindLimiter() {
    if (ObjectInstanceLimiter* l = m_Parent.Get()) return l;
    engine::SceneObject* self = Owner();
    engine::SceneObject* group = self->Parent();
    ObjectInstanceLimiter* found = group ? group->GetComponent<ObjectInstanceLimiter>() : nullptr;
    if (!found) found = self->GetComponent<ObjectInstanceLimiter>();
    if (!found) {
        // One line for the whole group, not one for every copy.
        const engine::SceneObject* key = group ? group : self;
        WarnOnce(
            key, "no ObjectInstanceLimiter",
            "'" + self->Path() +
                "': a supply with no ObjectInstanceLimiter on it or its parent; what is taken from it is "
                "not limited");
        return nullptr;
    }
    m_Parent = found;
    return found;
}

engine::SceneObject* ObjectInstanceCreator::CreateInstance() {
    engine::SceneObject* self = Owner();
    GravityObject* carrier = self->GetComponent<GravityObject>();
    if (self->IsDestroying() || !carrier) {
        WarnOnce(self, "supply cannot be copied",
                 "'" + self->Path() + "': the supply " +
                     (carrier ? "is going away" : "has no GravityObject to carry what is taken") +
                     "; it makes no copy and stays a supply");
        return nullptr;
    }
    engine::SceneObject* copy =
        engine::Instantiate(*self, self->Position(), self->Rotation(), self->Parent());
    if (!copy) {
        WarnOnce(self, "supply cannot be copied",
                 "'" + self->Path() + "': the supply could not be copied; it stays a supply");
        return nullptr;
    }
    copy->SetName(self->Name());
    // The copy takes the supply's place among its siblings, so the group's path to it stays the same.
    copy->SetSiblingIndex(self->SiblingIndex());
    // The copy stays in place as the new supply: nobody holds it.
    for (MovingObject* m : copy->GetComponents<MovingObject>())
        m->m_IsDraggable = false;
    for (InteractableObject* io : copy->GetComponents<InteractableObject>())
        io->m_Pressed = false;

    if (m_ResetRotation) self->SetLocalRotation(glm::quat(1, 0, 0, 0));
    if (ObjectInstanceLimiter* limiter = FindLimiter()) limiter->AddInstance(self);
    m_Dublicated = true;
    EnableOrder(true);
    carrier->EnableGravity(true);
    return copy;
}

// ---- ExpandedInstance ----------------------------------------------------------------------------

engine::SceneObject* ExpandedInstance::CreateInstance() {
    engine::SceneObject* copy = ObjectInstanceCreator::CreateInstance();
    if (!copy) return nullptr;
    engine::SceneObject* self = Owner();
    for (int i = 0; i < self->ChildCount(); ++i)
        self->Child(i)->SetActive(true);
    return copy;
}

} // namespace kivo
