#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/types.h"

namespace engine {

class Component;
class World;

/// A node of the scene: name, tag, layer, activation, a transform and its components. A parent owns
/// its children; the world owns the root objects.
class SceneObject final : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;

    // ---- identity -------------------------------------------------------------------------------
    const std::string& Name() const { return m_Name; }
    void SetName(std::string n) { m_Name = std::move(n); }
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string t) { m_Tag = std::move(t); }
    bool CompareTag(std::string_view t) const { return m_Tag == t; }
    int Layer() const { return m_Layer; }
    /// Layers are 0..31; anything else is a programming error.
    void SetLayer(int layer);
    World* GetWorld() const { return m_World; }

    // ---- activation -----------------------------------------------------------------------------
    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    // ---- hierarchy ------------------------------------------------------------------------------
    SceneObject* Parent() const { return m_Parent; }
    int ChildCount() const { return (int)m_Children.size(); }
    SceneObject* Child(int i) const { return m_Children[i].get(); }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    /// Moves this object under `parent` (nullptr: a root of its world). With `keepWorldPose` the
    /// world position, rotation and scale stay as they are.
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    bool IsChildOf(const SceneObject* ancestor) const;
    /// Walks a child path such as "GUI/Up/Up"; nullptr when a step is missing. Inactive children count.
    SceneObject* Find(std::string_view path) const;
    /// "House/GUI/Up": names from the root down.
    std::string Path() const;
    SceneObject* Root();

    // ---- transform ------------------------------------------------------------------------------
    const glm::vec3& LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const glm::vec3& p);
    const glm::quat& LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const glm::quat& q);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    const glm::vec3& LocalScale() const { return m_LocalScale; }
    void SetLocalScale(const glm::vec3& s);

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 LossyScale() const;

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    /// Bumped on every change of this object's world pose (lets caches skip work).
    uint32_t PoseVersion() const { return m_PoseVersion; }
    /// Bumped on any object's pose or layer change (and by collider shape edits), so a cache over many
    /// objects can tell at once that nothing moved since it last looked.
    static uint64_t ChangeEpoch() { return s_ChangeEpoch; }
    static void NoteChange() { ++s_ChangeEpoch; }

    /// Breaks ties between objects at one depth: the one whose depth (local z, its own or an
    /// ancestor's) changed last is in front; never moved, the one made last. Drawing and the
    /// camera-ray pick both use it, so what is seen on top is what a touch finds.
    struct DepthTie {
        uint64_t inherited = 0; // the latest stamp of this object and its ancestors
        uint64_t own = 0;
    };
    /// This object's tie key, walking its ancestors.
    DepthTie DepthTieOrder() const;
    /// True when `a` is in front of `b` on a depth tie.
    static bool InFrontOnTie(const DepthTie& a, const DepthTie& b) {
        return a.inherited != b.inherited ? a.inherited > b.inherited : a.own > b.own;
    }

    // ---- components -----------------------------------------------------------------------------
    template <class T> T* AddComponent();
    /// Adds a registered component by type name; nullptr for an unknown type.
    Component* AddComponent(std::string_view typeName);
    /// Takes ownership of a component made elsewhere (loader, cloner).
    Component* AddComponent(std::unique_ptr<Component> c);
    template <class T> T* GetComponent() const;
    template <class T> void GetComponents(std::vector<T*>& out) const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    Component* GetComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

private:
    friend class World;
    friend class Component;
    void MarkPoseDirty();
    void UpdateActiveInHierarchy(bool parentActive);
    void AttachTo(World* w);
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    std::string m_Name;
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = false; // true once in an active world chain
    World* m_World = nullptr;
    SceneObject* m_Parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> m_Children;
    std::vector<std::unique_ptr<Component>> m_Components;

    glm::vec3 m_LocalPosition{0};
    glm::quat m_LocalRotation{1, 0, 0, 0};
    glm::vec3 m_LocalScale{1};
    mutable glm::mat4 m_LocalToWorld{1};
    mutable bool m_PoseDirty = true;
    uint32_t m_PoseVersion = 0;
    static inline uint64_t s_ChangeEpoch = 1;
    static inline uint64_t s_NextDepthStamp = 1;
    uint64_t m_DepthStamp = s_NextDepthStamp++;
};

// ---- template definitions ------------------------------------------------------------------------
template <class T> T* SceneObject::AddComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    AddComponent(std::unique_ptr<Component>(std::move(c)));
    return raw;
}

template <class T> T* SceneObject::GetComponent() const {
    for (auto& c : m_Components)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> void SceneObject::GetComponents(std::vector<T*>& out) const {
    for (auto& c : m_Components)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T> std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    GetComponents(out);
    return out;
}

template <class T> void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_ActiveInHierarchy) return;
    GetComponents(out);
    for (auto& ch : m_Children) ch->CollectInChildren(out, includeInactive);
}

template <class T> T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !m_ActiveInHierarchy) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : m_Children)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
}

template <class T> T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->m_Parent)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

} // namespace engine
