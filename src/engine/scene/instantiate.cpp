/*
 * Clones an object tree and places it under a parent or in a world. Cloning has two phases: first
 * all objects and components are created and their handle pairs noted, then component fields are
 * copied with references redirected to the clones. The copy is posed while still detached and only
 * then attached or adopted. Buffers for the handle pairs and component list are kept per thread,
 * with a separate set for nested clones.
 */
#include "engine/scene/instantiate.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene/field_copy.h"

namespace engine {
namespace {

// Notes gathered while building and used by the field copy afterwards. The component pointers are
// borrowed, and both trees must stay alive until that copy is done.
struct CloneState {
    HandleRemap remap;
    std::vector<std::pair<Component*, Component*>> components; // original, clone
};

// One node: the object with its components, attached to `parent` (or handed out as the root).
SceneObject* CloneNode(const SceneObject& src, SceneObject* parent, std::unique_ptr<SceneObject>* rootOut,
                       CloneState& st) {
    auto owned = std::make_unique<SceneObject>(src.Name());
    SceneObject* dst = owned.get();
    dst->SetTag(src.Tag());
    dst->SetLayer(src.Layer());
    // Only the inactive state is written, which relies on a new SceneObject starting out active.
    if (!src.ActiveSelf()) dst->SetActive(false);
    dst->SetLocalPosition(src.LocalPosition());
    dst->SetLocalRotation(src.LocalRotation());
    dst->SetLocalScale(src.LocalScale());
    // With a parent, ownership passes to the tree and `dst` remains as a plain pointer to the
    // node. Without one, the caller receives the owner through `rootOut`, which must then not be
    // null.
    if (parent)
        owned.release()->SetParent(parent, false);
    else
        *rootOut = std::move(owned);
    st.remap.Add(src.GetHandle(), dst->GetHandle());

    for (auto& c : src.Components()) {
        const ComponentType* type = c->Type();
        // A skipped component gets no handle pair, so references to it elsewhere in the tree still
        // point at the original's component after the copy.
        if (!type) {
            LogWarning("Instantiate: " + std::string(c->TypeName()) + " on \"" + src.Path() +
                       "\" is not a registered component type (KIVO_COMPONENT); the clone goes without it");
            continue;
        }
        Component* copy = dst->AddComponent(type->create());
        copy->SetEnabled(c->Enabled());
        st.remap.Add(c->GetHandle(), copy->GetHandle());
        // Fields wait until the full tree exists: a component here may refer to a child whose
        // clone has not been built yet.
        st.components.push_back({c.get(), copy});
    }
    return dst;
}

// The whole tree in the order a recursive walk takes (parents attached before their children are
// built, so nothing walks a subtree twice), without recursion: a valid tree may be deep.
void CloneAll(const SceneObject& src, std::unique_ptr<SceneObject>* rootOut, CloneState& st) {
    struct Frame {
        const SceneObject* from;
        SceneObject* to;
        int next;
    };
    std::vector<Frame> todo{{&src, CloneNode(src, nullptr, rootOut, st), 0}};
    while (!todo.empty()) {
        Frame& f = todo.back();
        if (f.next >= f.from->ChildCount()) {
            todo.pop_back();
            continue;
        }
        // Advance `next` before the push below: push_back may move the frames, after which `f`
        // must not be used.
        const SceneObject* child = f.from->Child(f.next++);
        SceneObject* copy = CloneNode(*child, f.to, nullptr, st);
        todo.push_back({child, copy, 0});
    }
}

// Sets local values that give the wanted world pose under `parent`, which the clone has not joined
// yet. A null `scale` leaves the clone's local scale alone.
void PlaceAt(SceneObject& clone, SceneObject* parent, const glm::vec3& pos, const glm::quat& rot,
             const glm::vec3* scale) {
    if (!parent) {
        clone.SetLocalPosition(pos);
        clone.SetLocalRotation(rot);
        if (scale) clone.SetLocalScale(*scale);
        return;
    }
    clone.SetLocalPosition(parent->InverseTransformPoint(pos));
    // World rotation is parent times local, so the parent's inverse goes on the left.
    clone.SetLocalRotation(glm::inverse(parent->Rotation()) * rot);
    if (scale) {
        glm::vec3 ps = parent->LossyScale();
        // A wanted scale of 3 under a parent scaled by 2 becomes 1.5. On an axis where the
        // parent's scale is 0 no local value can reach the target, so the wanted one is stored
        // undivided.
        clone.SetLocalScale({ps.x != 0 ? scale->x / ps.x : scale->x, ps.y != 0 ? scale->y / ps.y : scale->y,
                             ps.z != 0 ? scale->z / ps.z : scale->z});
    }
}

SceneObject* Place(std::unique_ptr<SceneObject> clone, SceneObject* parent, World* w) {
    if (parent && !parent->GetWorld()) {
        // Under a detached parent (building a prototype): stays detached, nothing wakes.
        SceneObject* raw = clone.release();
        raw->SetParent(parent, false);
        return raw;
    }
    // `w` is not null here: callers return early when there is neither world nor parent, and a
    // parent that gets this far has a world.
    return w->Adopt(std::move(clone), parent);
}

// The parent decides first, then the original's own world, then the current one. For a detached
// parent the answer is not used, since Place attaches the clone without a world.
World* TargetWorld(const SceneObject& original, SceneObject* parent) {
    if (parent) return parent->GetWorld() ? parent->GetWorld() : World::Current();
    return original.GetWorld() ? original.GetWorld() : World::Current();
}

} // namespace

// Builds a detached copy, with the root's local pose still that of the original. The remap must be
// filled completely and sealed before the first field copy looks anything up.
std::unique_ptr<SceneObject> CloneTree(const SceneObject& original) {
    // The buffers are reused so a clone allocates only its objects; a clone started from inside a
    // clone (a component constructor cloning) gets its own.
    static thread_local CloneState shared;
    static thread_local FieldCopier sharedCopier(&shared.remap);
    static thread_local int depth = 0;
    CloneState local;
    FieldCopier localCopier(&local.remap);
    // Read before the guard below raises `depth`, so the outermost call sees 0 and takes the
    // shared buffers. The guard lowers it again on every exit, including an exception.
    CloneState& st = depth == 0 ? shared : local;
    FieldCopier& copier = depth == 0 ? sharedCopier : localCopier;
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    } guard;
    st.remap.Clear();
    st.components.clear();
    std::unique_ptr<SceneObject> root;
    CloneAll(original, &root, st);
    st.remap.Seal();
    for (auto& [from, to] : st.components) {
        // A failed copy is only reported; the component stays in the clone with the fields copied
        // up to that point.
        if (!copier.Copy(*from, *to))
            LogWarning(
                "Instantiate: the fields of " + std::string(from->TypeName()) + " on \"" +
                from->Owner()->Path() +
                "\" did not copy cleanly (its Fields() lists different fields from one call to the next)");
    }
    // Drops the borrowed pointers so none outlive this call in the per-thread state, while the
    // vector keeps its capacity.
    st.components.clear();
    return root;
}

SceneObject* Instantiate(const SceneObject& original, SceneObject* parent, bool keepWorldPose) {
    World* w = TargetWorld(original, parent);
    // A parent without a world is fine, because the clone then just joins the detached tree.
    if (!w && !parent) {
        LogWarning("Instantiate: \"" + original.Path() + "\" has no world to be cloned into");
        return nullptr;
    }
    auto clone = CloneTree(original);
    // A root clone always takes the world pose, as the original's local pose only has meaning
    // under its old parent. With no rotation or scaling, an original at (1, 0, 0) under a parent
    // at (10, 0, 0) is cloned to (11, 0, 0).
    if (keepWorldPose || !parent) {
        glm::vec3 scale = original.LossyScale();
        PlaceAt(*clone, parent, original.Position(), original.Rotation(), &scale);
    }
    return Place(std::move(clone), parent, w);
}

SceneObject* Instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                         SceneObject* parent) {
    World* w = TargetWorld(original, parent);
    if (!w && !parent) {
        LogWarning("Instantiate: \"" + original.Path() + "\" has no world to be cloned into");
        return nullptr;
    }
    auto clone = CloneTree(original);
    // Position and rotation are in world space even with a parent. The null scale keeps the
    // original's local scale, unlike the overload above, which can carry over the world scale.
    PlaceAt(*clone, parent, position, rotation, nullptr);
    return Place(std::move(clone), parent, w);
}

} // namespace engine
