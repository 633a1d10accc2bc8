/*
 * Implements a scene node: ownership in the tree, activation, transform and components. Setters
 * change local values and mark the subtree dirty, and LocalToWorld rebuilds matrices when asked.
 * Activation flows from parent to child and wakes or disables components through the World.
 * SetParent ties these together: it moves ownership, then the world pointer, then the pose, and
 * updates activation last.
 */
#include "engine/core/scene_object.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

SceneObject::SceneObject(std::string name) : m_Name(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children first, then our own components, so nothing outlives what it hangs on.
    m_Children.clear();
    m_Components.clear();
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        std::fprintf(stderr, "SceneObject::SetLayer: layer %d of \"%s\" is outside 0..31\n", layer, m_Name.c_str());
        std::abort();
    }
    // Setting the same layer again leaves the epoch alone, so caches that watch it stay valid.
    if (layer != m_Layer) ++s_ChangeEpoch;
    m_Layer = layer;
}

// ---- activation -----------------------------------------------------------------------------------

void SceneObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    // A root has no parent to ask, so being in a world counts as an active parent.
    UpdateActiveInHierarchy(m_Parent ? m_Parent->m_ActiveInHierarchy : m_World != nullptr);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && m_ActiveSelf && m_World != nullptr;
    if (now == m_ActiveInHierarchy) {
        // Unchanged here means unchanged below.
        return;
    }
    // Stored before any callback runs, so a nested SetActive compares against the new value and
    // the check in the loop can notice a flip.
    m_ActiveInHierarchy = now;
    // Callbacks may add components or children: walk by index and re-read the sizes.
    for (size_t i = 0; i < m_Components.size(); ++i) {
        Component* c = m_Components[i].get();
        if (now) {
            m_World->WakeComponent(c);
        } else {
            // Routines stop even for a component whose enable callback has not run.
            m_World->StopRoutines(c);
            if (c->m_EnabledCalled) {
                // Cleared before OnDisable, so a callback that re-enters here cannot trigger a
                // second OnDisable for the same enable.
                c->m_EnabledCalled = false;
                m_World->OnComponentDisabled(c);
                c->OnDisable();
            }
        }
        if (m_ActiveInHierarchy != now) return; // a callback flipped us again; that call finished the job
    }
    // Passes the member, not `now`: if a child's callback flips this object mid-loop, the
    // remaining children get the current state.
    for (size_t i = 0; i < m_Children.size(); ++i) m_Children[i]->UpdateActiveInHierarchy(m_ActiveInHierarchy);
}

// Sets just the pointers, through the whole subtree. Activation tests m_World on each node, so
// this must come before UpdateActiveInHierarchy.
void SceneObject::AttachTo(World* w) {
    m_World = w;
    for (auto& c : m_Children) c->AttachTo(w);
}

// ---- hierarchy -----------------------------------------------------------------------------------

int SceneObject::SiblingIndex() const {
    if (m_Parent) {
        for (int i = 0; i < (int)m_Parent->m_Children.size(); ++i)
            if (m_Parent->m_Children[i].get() == this) return i;
    } else if (m_World) {
        for (int i = 0; i < m_World->RootCount(); ++i)
            if (m_World->Root(i) == this) return i;
    }
    return 0;
}

void SceneObject::SetSiblingIndex(int index) {
    auto& list = m_Parent ? m_Parent->m_Children : m_World->m_Roots;
    int cur = SiblingIndex();
    // The index is the final position, clamped to the list. In [A, B, C], moving A to 9 clamps to
    // 2; removing A leaves [B, C], and inserting at 2 appends it.
    index = std::max(0, std::min(index, (int)list.size() - 1));
    auto self = std::move(list[cur]);
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, std::move(self));
}

// An object counts as its own child, which also lets SetParent refuse an object as its own parent.
bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* p = this; p; p = p->m_Parent)
        if (p == ancestor) return true;
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == m_Parent) return;
    if (parent && parent->IsChildOf(this)) {
        LogWarning("SetParent: \"" + Path() + "\" cannot become a child of its own descendant \"" +
                   parent->Path() + "\"");
        return;
    }
    glm::vec3 wp{}, ws{};
    glm::quat wr{};
    // Read before the links change, since these getters walk the current parent chain.
    if (keepWorldPose) {
        wp = Position();
        wr = Rotation();
        ws = LossyScale();
    }
    // Detach from the old owner.
    std::unique_ptr<SceneObject> self;
    // Moves the owning pointer into `self` before erasing the slot; erasing it while it still
    // owned this object would delete the object in the middle of the call.
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == this) {
                self = std::move(*it);
                list.erase(it);
                return;
            }
    };
    if (m_Parent)
        take(m_Parent->m_Children);
    else if (m_World)
        take(m_World->m_Roots);
    if (!self) self.reset(this); // a detached object nobody owned yet: the new parent owns it now
    m_Parent = parent;
    // Without a parent the object stays in its current world as a root; with one it follows the
    // parent's world, which may be none.
    World* w = parent ? parent->m_World : m_World;
    if (parent)
        parent->m_Children.push_back(std::move(self));
    else if (w)
        w->m_Roots.push_back(std::move(self));
    else
        (void)self.release(); // stays detached; the caller owns it again
    if (w != m_World) AttachTo(w);
    if (keepWorldPose) {
        // The world depth stays: a new parent alone does not bring the object forward.
        const uint64_t stamp = m_DepthStamp;
        SetPosition(wp);
        m_DepthStamp = stamp;
        SetRotation(wr);
        // Divides out the new parent's scale per axis: world scale 3 under a parent scaled 2 gives
        // local 1.5. A zero axis cannot be divided, so the world value is used as it is.
        glm::vec3 ps = parent ? parent->LossyScale() : glm::vec3(1);
        SetLocalScale({ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z});
    } else {
        // The local values stay, but they now mean another world pose, so cached matrices below
        // are stale.
        MarkPoseDirty();
    }
    // Comes last because it runs component callbacks, which then see the finished hierarchy and
    // pose.
    UpdateActiveInHierarchy(parent ? parent->m_ActiveInHierarchy : m_World != nullptr);
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        // For "GUI/Up" the first pass takes "GUI" and leaves "Up"; the second finds no slash and
        // takes the rest. Empty parts are skipped, so "GUI//Up" is the same path, and an empty
        // path returns this object. Among children of the same name the first wins.
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        for (auto& c : cur->m_Children)
            if (c->m_Name == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

// Includes the root's own name, whereas Find starts below the object it is called on: "House/GUI"
// from here is just "GUI" for House's Find.
std::string SceneObject::Path() const {
    if (!m_Parent) return m_Name;
    return m_Parent->Path() + "/" + m_Name;
}

SceneObject* SceneObject::Root() {
    SceneObject* o = this;
    while (o->m_Parent) o = o->m_Parent;
    return o;
}

// ---- transform -----------------------------------------------------------------------------------

void SceneObject::MarkPoseDirty() {
    // The version is per object, the epoch shared: moving a node with two leaf children raises
    // each version by one and the epoch by three.
    ++m_PoseVersion;
    ++s_ChangeEpoch;
    if (m_PoseDirty) {
        // Already dirty: its subtree was marked then, but versions must still move.
        for (auto& c : m_Children) c->MarkPoseDirty();
        return;
    }
    m_PoseDirty = true;
    for (auto& c : m_Children) c->MarkPoseDirty();
}

void SceneObject::SetLocalPosition(const glm::vec3& p) {
    // A move in x or y keeps the stamp; a change of z takes a fresh, higher one and so wins depth
    // ties.
    if (p.z != m_LocalPosition.z) m_DepthStamp = s_NextDepthStamp++;
    m_LocalPosition = p;
    MarkPoseDirty();
}
void SceneObject::SetLocalRotation(const glm::quat& q) {
    // Kept at unit length so that rounding does not build up as rotations are multiplied along the
    // chain.
    m_LocalRotation = glm::normalize(q);
    MarkPoseDirty();
}
glm::vec3 SceneObject::LocalEulerAngles() const { return EulerFromQuat(m_LocalRotation); }
void SceneObject::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(QuatFromEuler(d)); }
void SceneObject::SetLocalScale(const glm::vec3& s) {
    m_LocalScale = s;
    MarkPoseDirty();
}

SceneObject::DepthTie SceneObject::DepthTieOrder() const {
    DepthTie t{m_DepthStamp, m_DepthStamp};
    // With own stamp 5 and a parent stamped 9, the key is inherited 9, own 5. Siblings under that
    // parent with lower stamps share the 9, and their own stamps decide.
    for (const SceneObject* p = m_Parent; p; p = p->m_Parent)
        t.inherited = std::max(t.inherited, p->m_DepthStamp);
    return t;
}

const glm::mat4& SceneObject::LocalToWorld() const {
    if (m_PoseDirty) {
        glm::mat4 local = glm::translate(glm::mat4(1), m_LocalPosition) * glm::mat4_cast(m_LocalRotation) *
                          glm::scale(glm::mat4(1), m_LocalScale);
        // The recursion refreshes the ancestors first, so a clean node has clean ancestors. A
        // child at x 1 under an unrotated root at x 2 with scale 3 lands at 2 + 3 * 1 = 5.
        m_LocalToWorld = m_Parent ? m_Parent->LocalToWorld() * local : local;
        m_PoseDirty = false;
    }
    return m_LocalToWorld;
}

// Inverted anew on each call, not cached like LocalToWorld.
glm::mat4 SceneObject::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

glm::vec3 SceneObject::Position() const { return glm::vec3(LocalToWorld()[3]); }

void SceneObject::SetPosition(const glm::vec3& p) {
    SetLocalPosition(m_Parent ? glm::vec3(m_Parent->WorldToLocal() * glm::vec4(p, 1)) : p);
}

// Multiplies the quaternions up the chain rather than reading the matrix, which has scale mixed
// in.
glm::quat SceneObject::Rotation() const { return m_Parent ? m_Parent->Rotation() * m_LocalRotation : m_LocalRotation; }

void SceneObject::SetRotation(const glm::quat& q) {
    SetLocalRotation(m_Parent ? glm::inverse(m_Parent->Rotation()) * q : q);
}

glm::vec3 SceneObject::EulerAngles() const { return EulerFromQuat(Rotation()); }
void SceneObject::SetEulerAngles(const glm::vec3& d) { SetRotation(QuatFromEuler(d)); }

glm::vec3 SceneObject::LossyScale() const {
    // A per-axis product that ignores rotation, so it is exact only while no rotation mixes axes
    // of unequal scale.
    return m_Parent ? m_Parent->LossyScale() * m_LocalScale : m_LocalScale;
}

glm::vec3 SceneObject::TransformPoint(const glm::vec3& p) const { return glm::vec3(LocalToWorld() * glm::vec4(p, 1)); }
glm::vec3 SceneObject::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(WorldToLocal() * glm::vec4(p, 1));
}
// Applies rotation alone, so the vector keeps its length and position plays no part.
glm::vec3 SceneObject::TransformDirection(const glm::vec3& d) const { return Rotation() * d; }

// ---- components ----------------------------------------------------------------------------------

Component* SceneObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->m_Owner = this;
    // The by-name overload has already set the type; otherwise it is looked up by the object's
    // dynamic type and stays null if unregistered.
    if (!raw->m_Type) raw->m_Type = ComponentRegistry::Find(std::type_index(typeid(*raw)));
    m_Components.push_back(std::move(c));
    // Woken after it is owned and listed, so its callbacks can find it. On an inactive object,
    // UpdateActiveInHierarchy wakes it later.
    if (m_ActiveInHierarchy && m_World) m_World->WakeComponent(raw);
    return raw;
}

Component* SceneObject::AddComponent(std::string_view typeName) {
    const ComponentType* t = ComponentRegistry::Find(typeName);
    if (!t) return nullptr;
    auto c = t->create();
    c->m_Type = t;
    return AddComponent(std::move(c));
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
    for (auto& c : m_Components)
        if (typeName == c->TypeName()) return c.get();
    return nullptr;
}

} // namespace engine
