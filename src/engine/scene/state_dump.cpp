/*
 * Turns the live world into JSON in two shapes. The dump functions give a flat list of objects
 * with world transforms, plus the log and the playing sounds; the save functions give nested
 * objects with local transforms, as a scene file has them. Both get component fields from
 * ComponentFields, and both walk the trees with a stack of their own instead of recursion. The
 * world is only read, through const references.
 */
#include "engine/scene/state_dump.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/scene/json_fields.h"
#include "engine/scene/scene_manager.h"

namespace engine {
using json = nlohmann::json;

namespace {
json Vec3(const glm::vec3& v) {
    return json_util::Vec(&v.x, 3);
}

json ComponentFields(Component& c, const SceneObject* relativeTo) {
    json fields = json::object();
    JsonFieldWriter w(fields, relativeTo);
    w.Write(c);
    return fields;
}

// Depth first, parents before children, without recursion: a valid tree may be deep.
void DumpTree(const SceneObject& root, json& out) {
    std::vector<const SceneObject*> todo{&root};
    while (!todo.empty()) {
        const SceneObject* o = todo.back();
        todo.pop_back();
        out.push_back(DumpObject(*o));
        // Pushed last to first, so the first child is popped next and its whole subtree comes
        // before its sibling. For a root with children A (child A1) and B the order is root, A,
        // A1, B.
        for (int i = o->ChildCount(); i-- > 0;)
            todo.push_back(o->Child(i));
    }
}

/// Playing sources of the subtree, depth first; an explicit stack, so no tree is too deep for it.
void SoundsOf(const SceneObject& root, json& out) {
    std::vector<const SceneObject*> stack{&root};
    while (!stack.empty()) {
        const SceneObject& o = *stack.back();
        stack.pop_back();
        for (AudioSource* s : o.GetComponents<AudioSource>()) {
            // Only playing counts: a muted source is still listed, with volume 0, and one without
            // a clip gets an empty name.
            if (!s->IsPlaying()) continue;
            const AudioClip* clip = s->Clip();
            out.push_back({{"clip", clip ? clip->Name() : std::string()},
                           {"volume", json_util::Tidy(s->m_Mute ? 0.f : s->m_Volume)},
                           {"time", json_util::Tidy(s->GetTime())},
                           {"loop", s->m_Loop},
                           {"object", o.Path()}});
        }
        for (int i = o.ChildCount(); i-- > 0;)
            stack.push_back(o.Child(i));
    }
}
} // namespace

json DumpObject(const SceneObject& o) {
    json j = json::object();
    j["path"] = o.Path();
    j["active"] = o.ActiveSelf();
    j["activeInHierarchy"] = o.ActiveInHierarchy();
    j["position"] = Vec3(o.Position());
    j["rotation"] = Vec3(o.EulerAngles());
    j["scale"] = Vec3(o.LossyScale());
    j["tag"] = o.Tag();
    j["layer"] = o.Layer();
    json comps = json::array();
    for (auto& c : o.Components()) {
        json cj = json::object();
        cj["type"] = c->TypeName();
        cj["enabled"] = c->Enabled();
        // The fields get an object of their own here, so a field called "type" or "enabled" cannot
        // clash with the entries above.
        cj["fields"] = ComponentFields(*c, nullptr);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    return j;
}

json DumpSounds(const World& w) {
    json sounds = json::array();
    for (int i = 0; i < w.RootCount(); ++i)
        SoundsOf(*w.Root(i), sounds);
    return sounds;
}

json DumpState(const World& w) {
    json j = json::object();
    // Looks the manager up without adding one, so a world that never used it dumps an empty scene
    // name.
    const SceneManager* sm = w.GetModule<SceneManager>();
    j["scene"] = sm ? sm->ActiveSceneName() : std::string();
    json objects = json::array();
    for (int i = 0; i < w.RootCount(); ++i)
        DumpTree(*w.Root(i), objects);
    j["objects"] = std::move(objects);
    json log = json::array();
    for (const LogLine& l : LogCapture::Lines())
        log.push_back({{"level", l.level == LogLevel::Warning ? "warning" : "plain"}, {"text", l.text}});
    j["log"] = std::move(log);
    j["sounds"] = DumpSounds(w);
    return j;
}

namespace {
json SaveOne(const SceneObject& o, const SceneObject* relativeTo) {
    json j = json::object();
    j["name"] = o.Name();
    j["tag"] = o.Tag();
    j["layer"] = o.Layer();
    j["active"] = o.ActiveSelf();
    // Relative to the parent: with no rotation or scaling, a child 1 unit along x from a parent at
    // x = 5 is saved with 1, where DumpObject gives 6.
    j["position"] = Vec3(o.LocalPosition());
    j["rotation"] = Vec3(o.LocalEulerAngles());
    j["scale"] = Vec3(o.LocalScale());
    json comps = json::array();
    for (auto& c : o.Components()) {
        json cj = ComponentFields(*c, relativeTo);
        // Set after the fields, which share this object, so these two win over a field of the same
        // name.
        cj["type"] = c->TypeName();
        cj["enabled"] = c->Enabled();
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    j["children"] = json::array();
    return j;
}
} // namespace

json SaveObject(const SceneObject& o, const SceneObject* relativeTo) {
    // Built without recursion; each entry's "children" is filled in place, in child order.
    json root = SaveOne(o, relativeTo);
    std::vector<std::pair<const SceneObject*, json*>> todo{{&o, &root}};
    while (!todo.empty()) {
        auto [obj, slot] = todo.back();
        todo.pop_back();
        json& children = (*slot)["children"];
        for (int i = 0; i < obj->ChildCount(); ++i)
            children.push_back(SaveOne(*obj->Child(i), relativeTo));
        // A second loop, because push_back may move the array's elements and leave earlier
        // pointers dangling. Once filled, an array gets no more entries, so the pointers hold
        // until their turn comes. Each goes with its child by index, so the order of the stack
        // does not affect the result.
        for (int i = 0; i < obj->ChildCount(); ++i)
            todo.push_back({obj->Child(i), &children[(size_t)i]});
    }
    return root;
}

json SaveScene(const World& w) {
    json objects = json::array();
    for (int i = 0; i < w.RootCount(); ++i)
        objects.push_back(SaveObject(*w.Root(i)));
    return {{"objects", std::move(objects)}};
}

} // namespace engine
