/*
 * Turns the JSON text of a scene or prefab into a tree of objects and, for a scene, moves the
 * result into a world. The builder works in stages that must run in order: parse, build, resolve,
 * then hand over the roots. Building takes objects from an explicit stack, so it can be split over
 * several calls. References between objects are queued until the whole document is built, because
 * a field may point at something further down. A "prefab" key loads that prefab through the asset
 * database, which may run a second builder nested inside the first. An error ends up as one
 * message naming its place, and no roots are handed over.
 */
#include "engine/scene/scene_loader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/prefab.h"

namespace engine {
using json = nlohmann::json;

namespace detail {
// One stack serves the whole process, so a prefab built while another is being built can see the
// outer one. FromString pushes a name for the duration of a build, and BuildInstance searches the
// names for a cycle.
std::vector<std::string>& PrefabBuildStack() {
    static std::vector<std::string> stack;
    return stack;
}

// Reads in binary mode, so the parser gets the bytes without newline translation. A file that
// cannot be opened leaves out unchanged; an empty file counts as read and gives an empty text.
bool ReadTextFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = std::move(ss).str();
    return !in.bad();
}
} // namespace detail

namespace {

// Thrown by Fail and caught in SetDocument, Build and Resolve, which turn it into m_Error. A new
// entry point that can reach Fail needs the same catch, or the exception escapes to the caller.
struct BuildError {
    std::string message;
};

// These lists are message text and decide nothing. The accepted keys are set by ApplyObjectKey and
// the skip lists in BuildPlain and BuildInstance, so a new key has to be added in both places.
const char* const kPlainKeys = "name, tag, layer, active, position, rotation, scale, components, children";
const char* const kInstanceKeys =
    "prefab, name, tag, layer, active, position, rotation, scale, overrides, components, children";

// Writes as many floats as the array has and leaves the rest of out alone, so callers fill in
// defaults first. out must have room for maxN values. After a false return, out may be partly
// overwritten.
bool ReadFloats(const json& v, float* out, size_t minN, size_t maxN) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) return false;
    for (size_t i = 0; i < v.size(); ++i)
        if (!json_util::ToFloat(v[i], out[i])) return false;
    return true;
}

// Said after "expected ..." when the value has the right shape but a number no float can hold.
std::string FloatRangeNote(const json& v) {
    // A number that ToFloat refuses is taken as out of float range. For 1e300 in a position, the
    // message becomes "expected [x, y, z] or [x, y] of numbers within float range, got ...", where
    // the shape alone would look correct to the reader.
    float f;
    auto beyond = [&](const json& e) { return e.is_number() && !json_util::ToFloat(e, f); };
    const bool any = v.is_array() ? std::any_of(v.begin(), v.end(), beyond) : beyond(v);
    return any ? " of numbers within float range" : "";
}

// Objects in a document, counted without recursion (a valid tree may be deep).
int CountObjects(const json& root) {
    // Counts entries the way BuildItem will pop them, including children that are not objects and
    // will fail there, so m_ObjectCount matches the steps of a complete Build. A prefab instance
    // counts as one, whatever the size of its tree.
    int n = 0;
    std::vector<const json*> todo{&root};
    while (!todo.empty()) {
        const json* o = todo.back();
        todo.pop_back();
        ++n;
        if (o->is_object())
            if (auto it = o->find("children"); it != o->end() && it->is_array())
                for (auto& c : *it)
                    todo.push_back(&c);
    }
    return n;
}

} // namespace

// The working state of one build. Objects under construction are owned by roots, directly or
// through their parents, while stack and refs hold plain pointers to them. Dropping roots
// therefore means dropping stack and refs too.
struct SceneBuilder::Impl {
    SceneBuilder& b;
    Scope scope;
    std::string defaultRootName = "Object";
    json doc;
    bool hasDoc = false;

    // One object still to be built. The object pointer leads into doc, so doc must stay as it is
    // until the stack is empty. The parent is built before its children are pushed, so it exists
    // by the time an item is popped.
    struct Item {
        const json* object;
        SceneObject* parent; // nullptr: a root
        int index;           // in the parent's list, for messages
    };
    std::vector<Item> stack;
    std::vector<std::unique_ptr<SceneObject>> roots;

    // A reference field waiting for its target. The owner and component are kept so that a failure
    // in Resolve, long after the component was read, can still name the place.
    struct Ref {
        PendingRef ref;
        SceneObject* owner;
        std::string component;
    };
    std::vector<Ref> refs;

    Impl(SceneBuilder& builder, Scope s) : b(builder), scope(s) {}

    // ---- messages ---------------------------------------------------------------------------------
    [[noreturn]] void Fail(const std::string& objectPath, std::string_view component, std::string_view field,
                           const std::string& what) const {
        // Joins the parts that are known and leaves out the empty ones. With all three the message
        // reads "a.json: object House/GUI, component SceneProbe, field m_Steps[2]: expected ...";
        // with none it is just the source and the text.
        std::string where;
        auto add = [&](const char* label, std::string_view v) {
            if (v.empty()) return;
            if (!where.empty()) where += ", ";
            where += label;
            where += v;
        };
        add("object ", objectPath);
        add("component ", component);
        add("field ", field);
        throw BuildError{b.m_Source + ": " + (where.empty() ? what : where + ": " + what)};
    }
    [[noreturn]] void Fail(const SceneObject* o, std::string_view component, std::string_view field,
                           const std::string& what) const {
        Fail(o ? o->Path() : std::string(), component, field, what);
    }
    // Names an object that does not exist yet, or whose name could not be read, by its position:
    // "child 2 of House" or "objects[0]". Indices count from zero, as in the document.
    static std::string PlaceOf(const Item& it) {
        if (it.parent) return "child " + std::to_string(it.index) + " of " + it.parent->Path();
        return "objects[" + std::to_string(it.index) + "]";
    }

    /// "<file>: object House/GUI, component SceneProbe, field m_Steps[2]: " for a place in the
    /// document, naming objects as the builder would.
    std::string DescribePlace(const json& doc, const std::vector<json_util::PathStep>& path) const {
        std::string objectPath, component;
        std::vector<json_util::PathStep> field;
        const json* cur = &doc;
        // Follows one step and gives nullptr when the document does not fit it. A null cur stays
        // null from then on, and enterObject falls back to a default name, so a path that does not
        // match still yields a message.
        auto child = [&](const json_util::PathStep& s) -> const json* {
            if (!cur) return nullptr;
            if (s.index >= 0)
                return cur->is_array() && (size_t)s.index < cur->size() ? &(*cur)[(size_t)s.index] : nullptr;
            if (!cur->is_object()) return nullptr;
            auto it = cur->find(s.key);
            return it == cur->end() ? nullptr : &*it;
        };
        // Repeats the naming rule of the builder on raw JSON, since no object exists at this
        // point: the "name" key first, then the prefab's name, then the default. Keep it in step
        // with NameOf and its callers.
        auto enterObject = [&] {
            std::string name = objectPath.empty() && scope == Scope::Prefab ? defaultRootName : "Object";
            if (cur && cur->is_object()) {
                if (auto n = cur->find("name"); n != cur->end() && n->is_string())
                    name = *n;
                else if (auto p = cur->find("prefab"); p != cur->end() && p->is_string())
                    name = *p;
            }
            objectPath += (objectPath.empty() ? "" : "/") + name;
        };
        // A prefab document is itself the root object, so the walk starts inside one. A scene
        // starts outside and enters its first object through "objects".
        bool inObject = scope == Scope::Prefab, inComponent = false;
        if (inObject) enterObject();
        // Consumes key and index in pairs. For objects, 0, children, 1, components, 0, m_Steps, 2
        // the first three pairs give the object path and the component's type, and i stops at 6.
        // The remaining m_Steps, 2 is printed as the field m_Steps[2].
        for (size_t i = 0; i < path.size();) {
            const json_util::PathStep& s = path[i];
            const bool listed = i + 1 < path.size() && path[i + 1].index >= 0;
            const bool toObject = (!inObject && s.key == "objects") || (inObject && s.key == "children");
            if (!inComponent && listed && toObject) {
                cur = child(s);
                cur = child(path[i + 1]);
                enterObject();
                inObject = true;
                i += 2;
                continue;
            }
            if (inObject && !inComponent && listed && s.key == "components") {
                cur = child(s);
                cur = child(path[i + 1]);
                component = "components[" + std::to_string(path[i + 1].index) + "]";
                if (cur && cur->is_object())
                    if (auto t = cur->find("type"); t != cur->end() && t->is_string()) component = *t;
                inComponent = true;
                i += 2;
                continue;
            }
            field.assign(path.begin() + (long)i, path.end());
            break;
        }
        std::string where;
        auto add = [&](const char* label, const std::string& v) {
            if (!v.empty()) where += (where.empty() ? "" : ", ") + std::string(label) + v;
        };
        add("object ", objectPath);
        add("component ", component);
        add("field ", json_util::FormatPath(field));
        return b.m_Source + ": " + (where.empty() ? "" : where + ": ");
    }

    // ---- building ---------------------------------------------------------------------------------
    SceneObject* Attach(std::unique_ptr<SceneObject> o, const Item& it) {
        // The raw pointer is taken before ownership moves on. It stays valid when roots grows,
        // because the vector moves its unique_ptrs and not the objects, so stack items and refs
        // can keep it.
        SceneObject* raw = o.get();
        if (it.parent)
            o.release()->SetParent(it.parent, false); // the parent owns it from here
        else
            roots.push_back(std::move(o));
        return raw;
    }

    void BuildItem(const Item& it) {
        const json& j = *it.object;
        if (!j.is_object()) Fail(PlaceOf(it), "", "", "expected an object, got " + json_util::Quote(j));
        SceneObject* o = j.contains("prefab") ? BuildInstance(j, it) : BuildPlain(j, it);
        if (auto c = j.find("children"); c != j.end()) {
            if (!c->is_array())
                Fail(o, "", "children", "expected an array of objects, got " + json_util::Quote(*c));
            // Pushed last to first, so the first child is popped next. For objects A (with
            // children c1 and c2) and B the build order is A, c1, c2, B: file order, each parent
            // before its children and without recursion.
            for (size_t i = c->size(); i-- > 0;)
                stack.push_back({&(*c)[i], o, (int)i});
        }
    }

    std::string NameOf(const json& j, const Item& it, const std::string& fallback) const {
        auto n = j.find("name");
        if (n == j.end()) return fallback;
        if (!n->is_string()) Fail(PlaceOf(it), "", "name", "expected a string, got " + json_util::Quote(*n));
        return n->get<std::string>();
    }

    SceneObject* BuildPlain(const json& j, const Item& it) {
        // Only the root of a prefab document takes defaultRootName, which FromString sets to the
        // prefab's name. Other unnamed plain objects are called "Object".
        std::string name = NameOf(j, it, it.parent || scope == Scope::Scene ? "Object" : defaultRootName);
        // Attached before its keys are read, so that a failure below can report the full path
        // through the parents, and so that roots owns the object if an exception is thrown.
        SceneObject* o = Attach(std::make_unique<SceneObject>(std::move(name)), it);
        for (auto& [key, value] : j.items()) {
            if (key == "name" || key == "components" || key == "children") continue;
            if (!ApplyObjectKey(*o, key, value))
                Fail(o, "", key, std::string("unknown key (an object has ") + kPlainKeys + ")");
        }
        BuildComponents(j, *o);
        return o;
    }

    SceneObject* BuildInstance(const json& j, const Item& it) {
        const json& pj = j["prefab"];
        if (!pj.is_string() || pj.get_ref<const std::string&>().empty())
            Fail(PlaceOf(it), "", "prefab", "expected the name of a prefab, got " + json_util::Quote(pj));
        const std::string& prefabName = pj.get_ref<const std::string&>();
        // The instance does not exist yet, so its path is put together by hand for the errors
        // below. NameOf also rejects a "name" that is not a string here, before a prefab is
        // loaded.
        std::string where = (it.parent ? it.parent->Path() + "/" : std::string()) + NameOf(j, it, prefabName);

        // This has to come before Load, which may start building the named prefab. If A contains B
        // and B contains A, the stack holds A, B when B asks for A, and the message says "prefab
        // cycle: A -> B -> A".
        auto& building = detail::PrefabBuildStack();
        if (std::find(building.begin(), building.end(), prefabName) != building.end()) {
            std::string chain;
            for (auto& p : building)
                chain += p + " -> ";
            Fail(where, "", "prefab", "prefab cycle: " + chain + prefabName);
        }
        std::shared_ptr<Asset> asset = AssetDatabase::Load(Prefab::kAssetKind, prefabName);
        auto* prefab = dynamic_cast<Prefab*>(asset.get());
        if (!prefab) Fail(where, "", "prefab", "no prefab loader is registered");
        // A prefab that failed to build is still returned as an asset, without a root. Its own
        // error is appended here, so a failure deep in nested prefabs is passed up through each
        // document that uses it.
        if (!prefab->Valid())
            Fail(where, "", "prefab", "prefab \"" + prefabName + "\" cannot be used: " + prefab->Error());

        // Everything from here on changes the clone and leaves the shared prototype as it was.
        // Without a "name" key the instance takes the name of the prototype's root, which may
        // differ from the prefab's name.
        std::unique_ptr<SceneObject> inst = CloneTree(*prefab->Root());
        inst->SetName(NameOf(j, it, prefab->Root()->Name()));
        SceneObject* o = Attach(std::move(inst), it);
        for (auto& [key, value] : j.items()) {
            if (key == "prefab" || key == "name" || key == "overrides" || key == "components" ||
                key == "children")
                continue;
            if (!ApplyObjectKey(*o, key, value))
                Fail(o, "", key, std::string("unknown key (a prefab instance has ") + kInstanceKeys + ")");
        }
        // Overrides come after the instance's own keys, so a "position" under "." replaces the one
        // written on the instance. They come before added components and children, so they reach
        // just what the prefab itself brought.
        if (auto ov = j.find("overrides"); ov != j.end()) ApplyOverrides(*o, prefabName, *ov);
        BuildComponents(j, *o);
        return o;
    }

    void ApplyOverrides(SceneObject& inst, const std::string& prefabName, const json& ov) {
        if (!ov.is_object())
            Fail(&inst, "", "overrides",
                 "expected an object of child path -> changes, got " + json_util::Quote(ov));
        // Every target is found before anything changes, so renaming one does not hide another.
        std::vector<std::pair<SceneObject*, const json*>> targets;
        for (auto& [path, changes] : ov.items()) {
            // An empty path and "." both mean the root of the instance; other paths are looked up
            // below it.
            SceneObject* t = path.empty() || path == "." ? &inst : inst.Find(path);
            if (!t)
                Fail(&inst, "", "overrides", "prefab \"" + prefabName + "\" has no child \"" + path + "\"");
            if (!changes.is_object())
                Fail(&inst, "", "overrides \"" + path + "\"",
                     "expected an object of changes, got " + json_util::Quote(changes));
            targets.push_back({t, &changes});
        }
        for (auto& [t, changes] : targets) {
            for (auto& [key, value] : changes->items()) {
                // The object's own keys are tried first, and what is neither one of them nor
                // reserved is taken as a component type. A component type named like an object
                // key, say "layer", could not be reached here.
                if (ApplyObjectKey(*t, key, value)) continue;
                if (key == "components" || key == "children" || key == "prefab" || key == "overrides")
                    Fail(t, "", key,
                         "cannot be overridden (add components and children on the instance itself)");
                Component* c = t->GetComponent(key);
                if (!c) {
                    // Separates a type the registry does not know, often a spelling mistake, from
                    // a known type that is missing on this object.
                    if (!ComponentRegistry::Find(key))
                        Fail(t, key, "", "unknown component type (in overrides)");
                    Fail(t, key, "", "the prefab has no such component on this object");
                }
                ReadComponent(*t, *c, key, value);
            }
        }
    }

    void BuildComponents(const json& j, SceneObject& o) {
        auto it = j.find("components");
        if (it == j.end()) return;
        if (!it->is_array())
            Fail(&o, "", "components", "expected an array of components, got " + json_util::Quote(*it));
        for (size_t i = 0; i < it->size(); ++i) {
            const json& cj = (*it)[i];
            std::string where = "components[" + std::to_string(i) + "]";
            if (!cj.is_object())
                Fail(&o, "", where, "expected an object with \"type\", got " + json_util::Quote(cj));
            auto t = cj.find("type");
            if (t == cj.end() || !t->is_string())
                Fail(&o, "", where + ".type",
                     "expected the component's type name, got " +
                         (t == cj.end() ? std::string("nothing") : json_util::Quote(*t)));
            // The type name refers to a string inside doc, which stays unchanged while components
            // are read.
            const std::string& type = t->get_ref<const std::string&>();
            Component* c = o.AddComponent(std::string_view(type));
            if (!c) Fail(&o, type, "", "unknown component type");
            ReadComponent(o, *c, type, cj);
        }
    }

    // Serves both new components and overrides. In an override, fields that are not mentioned are
    // left to the values cloned from the prefab.
    void ReadComponent(SceneObject& o, Component& c, const std::string& type, const json& fields) {
        if (!fields.is_object())
            Fail(&o, type, "", "expected an object of fields, got " + json_util::Quote(fields));
        if (auto e = fields.find("enabled"); e != fields.end()) {
            if (!e->is_boolean())
                Fail(&o, type, "enabled", "expected true or false, got " + json_util::Quote(*e));
            c.SetEnabled(e->get<bool>());
        }
        JsonFieldReader r(fields, {"type", "enabled"});
        if (!r.Read(c)) Fail(&o, type, r.ErrorField(), r.ErrorText());
        // References are queued with this document's builder, also when they come from an
        // override, so their paths are looked up in the document that holds the override and not
        // in the prefab's file.
        for (auto& pr : r.Refs())
            refs.push_back({std::move(pr), &o, type});
    }

    /// The object's own keys; false for a key that is none of them.
    bool ApplyObjectKey(SceneObject& o, const std::string& key, const json& v) {
        // Does not return, because Fail throws. The setters below therefore run just with values
        // that passed their check.
        auto bad = [&](const char* expected) {
            Fail(&o, "", key, std::string(expected) + ", got " + json_util::Quote(v));
        };
        if (key == "name") {
            if (!v.is_string()) bad("expected a string");
            o.SetName(v.get<std::string>());
        } else if (key == "tag") {
            if (!v.is_string()) bad("expected a string");
            o.SetTag(v.get<std::string>());
        } else if (key == "layer") {
            int layer = -1;
            if (!json_util::ToInt(v, layer) || layer < 0 || layer > 31) bad("expected a layer 0..31");
            o.SetLayer(layer);
        } else if (key == "active") {
            if (!v.is_boolean()) bad("expected true or false");
            o.SetActive(v.get<bool>());
        } else if (key == "position") {
            // The array holds the defaults for what the file leaves out: [3, 4] becomes (3, 4, 0).
            float f[3] = {0, 0, 0};
            if (!ReadFloats(v, f, 2, 3)) bad(("expected [x, y, z] or [x, y]" + FloatRangeNote(v)).c_str());
            o.SetLocalPosition({f[0], f[1], f[2]});
        } else if (key == "rotation") {
            // A single number turns about z, as 2D content needs: 90 becomes (0, 0, 90). Two
            // numbers are refused, unlike in position and scale.
            float f[3] = {0, 0, 0};
            if (v.is_number() ? !json_util::ToFloat(v, f[2]) : !ReadFloats(v, f, 3, 3))
                bad(("expected Euler degrees [x, y, z], or a number for z" + FloatRangeNote(v)).c_str());
            o.SetLocalEulerAngles({f[0], f[1], f[2]});
        } else if (key == "scale") {
            // Here the default is 1, so [2, 3] becomes (2, 3, 1) and does not flatten z. A single
            // number scales evenly: 2 becomes (2, 2, 2).
            float f[3] = {1, 1, 1};
            if (v.is_number() ? !json_util::ToFloat(v, f[0]) : !ReadFloats(v, f, 2, 3))
                bad(("expected [x, y, z], [x, y] or one number" + FloatRangeNote(v)).c_str());
            if (v.is_number()) f[1] = f[2] = f[0];
            o.SetLocalScale({f[0], f[1], f[2]});
        } else {
            return false;
        }
        return true;
    }

    // ---- references -------------------------------------------------------------------------------
    SceneObject* FindPath(std::string_view path) const {
        if (roots.empty()) return nullptr;
        // Within a prefab, paths start below the root and leave out its name, so they hold
        // whatever an instance is called. "./Door" and "Door" mean the same child, and "." means
        // the root.
        if (scope == Scope::Prefab) {
            if (path == "." || path.empty()) return roots.front().get();
            if (path.substr(0, 2) == "./") path.remove_prefix(2);
            return roots.front()->Find(path);
        }
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        // Roots may share a name, so a root that matches but lacks the rest of the path does not
        // end the search. With two roots called House, "House/Door" finds the first one that has a
        // Door.
        for (auto& r : roots) {
            if (r->Name() != first) continue;
            if (slash == std::string_view::npos) return r.get();
            if (SceneObject* f = r->Find(path.substr(slash + 1))) return f;
        }
        return nullptr;
    }

    // A path may end in #Type to pick a component. "House/Door#Hinge" splits at index 10 into the
    // object House/Door and the type Hinge; without a '#', the whole text is the object path and
    // the field's own type decides what is taken.
    void ResolveOne(Ref& r) {
        const std::string& full = r.ref.path;
        size_t hash = full.find('#');
        std::string_view objPath = std::string_view(full).substr(0, hash);
        SceneObject* target = FindPath(objPath);
        const std::string got = "got \"" + full + "\"";
        const bool wantsObject = std::string_view(r.ref.ref->TargetKind()) == "SceneObject";
        if (!target) Fail(r.owner, r.component, r.ref.field, "expected a path to an existing object, " + got);
        Object* hit = nullptr;
        if (hash != std::string::npos) {
            std::string type = full.substr(hash + 1);
            if (wantsObject)
                Fail(r.owner, r.component, r.ref.field,
                     "expected a path to an object (no #Type here), " + got);
            Component* c = target->GetComponent(std::string_view(type));
            if (!c)
                Fail(r.owner, r.component, r.ref.field,
                     "expected a path to an existing component, " + got + " (" + target->Path() + " has no " +
                         type + ")");
            // The component exists, but the field may be of another type; Accept gives null in
            // that case.
            hit = r.ref.ref->Accept()(c);
            if (!hit)
                Fail(r.owner, r.component, r.ref.field, "expected a component this field can hold, " + got);
        } else {
            hit = r.ref.ref->FromObject()(target);
            if (!hit)
                Fail(r.owner, r.component, r.ref.field,
                     "expected a path to an object with a component of this field's type, " + got);
        }
        // The field stores a handle and no pointer to the target.
        r.ref.ref->SetHandle(hit->GetHandle());
    }
};

// Impl just stores the reference to the builder here and reads m_Source later, when a message is
// made, so it does not depend on m_Source being constructed first.
SceneBuilder::SceneBuilder(std::string sourceName, Scope scope)
    : m_Impl(std::make_unique<Impl>(*this, scope)), m_Source(std::move(sourceName)) {}

// Defined here because deleting m_Impl needs the complete Impl type.
SceneBuilder::~SceneBuilder() = default;

void SceneBuilder::SetDefaultRootName(std::string name) {
    m_Impl->defaultRootName = std::move(name);
}

bool SceneBuilder::Parse(std::string_view text) {
    json doc;
    std::string error;
    bool marked = false;
    if (!json_util::ReadJsonMarkingOverflow(text, doc, error, &marked)) {
        m_Error = m_Source + ": malformed JSON at " + error;
        return false;
    }
    std::vector<json_util::PathStep> path;
    std::string mark;
    // Overflowing numbers are looked for before building starts, so the place has to be worked out
    // from the JSON by DescribePlace and not from finished objects.
    if (marked && json_util::FindOutOfRangeMark(doc, path, mark)) {
        m_Error = m_Impl->DescribePlace(doc, path) + "a number beyond the range of a double at " + mark;
        return false;
    }
    return SetDocument(std::move(doc));
}

bool SceneBuilder::SetDocument(json doc) {
    Impl& m = *m_Impl;
    // The document moves to its final place before pointers into it are pushed on the stack below.
    m.doc = std::move(doc);
    m.hasDoc = true;
    m.stack.clear();
    m_ObjectCount = m_Built = 0;
    try {
        if (m.scope == Scope::Prefab) {
            if (!m.doc.is_object())
                m.Fail("", "", "", "expected a prefab: one object, got " + json_util::Quote(m.doc));
            // A prefab has exactly one root item, which is why FromString can take roots.front()
            // after a successful build.
            m.stack.push_back({&m.doc, nullptr, 0});
            m_ObjectCount = CountObjects(m.doc);
            return true;
        }
        if (!m.doc.is_object())
            m.Fail("", "", "", "expected a scene {\"objects\": [...]}, got " + json_util::Quote(m.doc));
        for (auto& [key, v] : m.doc.items())
            if (key != "objects") m.Fail("", "", key, "unknown key (a scene file has \"objects\")");
        auto objects = m.doc.find("objects");
        if (objects == m.doc.end()) return true; // an empty scene
        if (!objects->is_array())
            m.Fail("", "", "objects", "expected an array of objects, got " + json_util::Quote(*objects));
        for (size_t i = objects->size(); i-- > 0;)
            m.stack.push_back({&(*objects)[i], nullptr, (int)i});
        for (auto& o : *objects)
            m_ObjectCount += CountObjects(o);
    } catch (BuildError& e) {
        m_Error = std::move(e.message);
        return false;
    }
    return true;
}

// Builds up to budget objects, or all that remain when budget is 0 or less. False means either
// unfinished or failed, so a caller that builds in steps must check for an error before calling
// again. A prefab instance uses one unit, even if its file has to be loaded and built first.
bool SceneBuilder::Build(int budget) {
    Impl& m = *m_Impl;
    if (Failed()) return false;
    int n = 0;
    try {
        while (!m.stack.empty() && (budget <= 0 || n < budget)) {
            Impl::Item it = m.stack.back();
            m.stack.pop_back();
            m.BuildItem(it);
            ++m_Built;
            ++n;
        }
    } catch (BuildError& e) {
        m_Error = std::move(e.message);
        m.stack.clear();
        m.refs.clear();
        m.roots.clear(); // never woken: only destructors run
        return false;
    }
    return m.stack.empty();
}

// Must wait until the stack is empty, since a target may be the last object in the file. Called
// too early it returns false without setting an error, and can be called again once Build has
// finished.
bool SceneBuilder::Resolve() {
    Impl& m = *m_Impl;
    if (Failed() || !m.stack.empty()) return false;
    try {
        for (auto& r : m.refs)
            m.ResolveOne(r);
    } catch (BuildError& e) {
        m_Error = std::move(e.message);
        m.refs.clear();
        m.roots.clear();
        return false;
    }
    m.refs.clear();
    // Nothing points into the document any more: the stack is empty and the references are
    // settled.
    m.doc = json();
    m_Resolved = true;
    return true;
}

bool SceneBuilder::BuildAll(std::string_view text) {
    return Parse(text) && Build(0) && Resolve();
}

// Gives nothing before Resolve has succeeded, so a tree with unsettled references does not get
// out. The roots are moved to the caller, and a second call returns an empty list.
std::vector<std::unique_ptr<SceneObject>> SceneBuilder::TakeRoots() {
    if (!m_Resolved) return {};
    return std::move(m_Impl->roots);
}

std::vector<SceneObject*> SceneBuilder::AdoptInto(World& w) {
    std::vector<SceneObject*> out;
    if (!m_Resolved) return out;
    // The roots wait under a holder outside the world: they belong to the world already (Destroy on
    // them is deferred, not immediate) but wake only when they move out, one by one in file order.
    SceneObject holder("(loading)");
    for (auto& r : m_Impl->roots)
        out.push_back(w.Adopt(std::move(r), &holder));
    m_Impl->roots.clear();
    // Setting no parent moves a root from the holder to the top level of the world. The holder is
    // a local and owns its children, so the roots must have left it before the function returns.
    for (SceneObject* r : out)
        r->SetParent(nullptr, false);
    return out;
}

// ---- SceneLoader ---------------------------------------------------------------------------------

LoadResult SceneLoader::LoadString(World& world, std::string_view text, const std::string& sourceName) {
    LoadResult res;
    SceneBuilder b(sourceName, SceneBuilder::Scope::Scene);
    // The whole tree is built and resolved outside the world, so a document that fails puts none
    // of its objects there.
    if (!b.BuildAll(text)) {
        res.error = b.Error();
        LogWarning(res.error);
        return res;
    }
    res.roots = b.AdoptInto(world);
    return res;
}

LoadResult SceneLoader::LoadFile(World& world, const std::string& path) {
    std::string text;
    // An unreadable file is reported here; otherwise the path becomes the source name at the start
    // of later messages.
    if (!detail::ReadTextFile(path, text)) {
        LoadResult res;
        res.error = path + ": cannot be read";
        LogWarning(res.error);
        return res;
    }
    return LoadString(world, text, path);
}

} // namespace engine
