/*
 * Turns an animator controller's JSON into flat tables of parameters, clips, motion nodes, layers
 * and states, and works out how much each clip of a blend tree counts at given parameter values.
 * Loading goes through Load, FromJsonText and FromJson, where a one-shot Parser fills the new
 * controller. Names become indexes on the way, so parameters are read before layers and a layer's
 * states before its transitions. Faulty entries are dropped or given a substitute while the rest
 * loads, and the caller gets a controller, possibly empty, rather than null. Later GatherMotion
 * walks the motion nodes, with BlendWeights1D or BlendWeights2D splitting the weight at each tree.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <numeric>

#include "engine/animation/animation_json.h"
#include "engine/core/log.h"
#include "engine/scene/json_fields.h"

namespace engine {

using animjson::Where;
using nlohmann::json;

namespace {

/// Children of one blend tree at most; weights are computed on the stack.
constexpr size_t kMaxBlendChildren = 32;

// The constant exists only for its initialiser, which registers Load for this asset kind during
// static initialisation.
const bool g_ControllerLoader = [] {
    AssetDatabase::RegisterLoader(
        AnimatorController::kAssetKind,
        [](const std::string& name) -> std::shared_ptr<Asset> { return AnimatorController::Load(name); });
    return true;
}();

// Spells the types as Parameter() accepts them in the JSON, so a warning shows the word the file
// uses.
const char* TypeName(AnimatorParameterType t) {
    switch (t) {
    case AnimatorParameterType::Float:
        return "float";
    case AnimatorParameterType::Int:
        return "int";
    case AnimatorParameterType::Bool:
        return "bool";
    case AnimatorParameterType::Trigger:
        return "trigger";
    }
    return "?";
}

// Fills one controller from one document. It holds references to both the controller and the
// source name, so they have to outlive it; FromJson uses it as a temporary. An index stored here
// is a position in the finished table, not in the JSON list, because skipped entries take no slot.
class Parser {
public:
    Parser(AnimatorController& c, const std::string& source) : m_C(c), m_Source(source) {}

    // Parameters come first because blend trees, speed parameters and conditions in the layers
    // look them up by name at once; in the other order each lookup would fail.
    void Run(const json& doc) {
        Where w(m_Source);
        animjson::WarnUnknownKeys(doc, {"parameters", "layers"}, w);
        if (const json* params = animjson::ArrayField(doc, "parameters", w))
            for (size_t i = 0; i < params->size(); ++i)
                Parameter((*params)[i], w.Field("parameters").Index(i));
        if (const json* layers = animjson::ArrayField(doc, "layers", w))
            for (size_t i = 0; i < layers->size(); ++i)
                Layer((*layers)[i], i, w.Field("layers").Index(i));
    }

private:
    // Validates name and type before anything is stored, so a rejected entry leaves no trace. When
    // a name is listed twice, the first valid entry keeps it.
    void Parameter(const json& p, const Where& w) {
        if (!p.is_object()) return w.Warn("a parameter is an object with name and type; skipped");
        animjson::WarnUnknownKeys(p, {"name", "type", "default"}, w);
        AnimatorParameter out;
        animjson::ReadString(p, "name", out.name, w);
        if (out.name.empty()) return w.Field("name").Warn("missing; parameter skipped");
        if (m_C.FindParameter(out.name) >= 0)
            return w.Field("name").Warn("\"" + out.name + "\" is listed twice; skipped");
        std::string type;
        animjson::ReadString(p, "type", type, w);
        if (type == "float")
            out.type = AnimatorParameterType::Float;
        else if (type == "int")
            out.type = AnimatorParameterType::Int;
        else if (type == "bool")
            out.type = AnimatorParameterType::Bool;
        else if (type == "trigger")
            out.type = AnimatorParameterType::Trigger;
        else
            return w.Field("type").Warn("\"" + type + "\" is not float, int, bool or trigger; parameter \"" +
                                        out.name + "\" skipped");
        // The type decides which of the three default fields is read; bools and triggers share
        // defaultBool.
        switch (out.type) {
        case AnimatorParameterType::Float:
            animjson::ReadNumber(p, "default", out.defaultFloat, w);
            break;
        case AnimatorParameterType::Int:
            animjson::ReadInt(p, "default", out.defaultInt, w);
            break;
        default:
            animjson::ReadBool(p, "default", out.defaultBool, w);
            break;
        }
        m_C.m_Parameters.push_back(std::move(out));
    }

    // Returns the clip's index in m_Clips, or -1 when loading fails or yields an asset that is not
    // an AnimationClip.
    int Clip(const std::string& name, const Where& w) {
        auto clip =
            std::dynamic_pointer_cast<AnimationClip>(AssetDatabase::Load(AnimationClip::kAssetKind, name));
        if (!clip) {
            w.Warn("clip \"" + name + "\" could not be loaded; the state plays nothing");
            return -1;
        }
        // Clips are compared by object, not by name, so a clip used by several states has one
        // entry and Layout() adds it once. With walk at 0 and run at 1, a second use of run
        // returns 1.
        for (size_t i = 0; i < m_C.m_Clips.size(); ++i)
            if (m_C.m_Clips[i] == clip) return (int)i;
        m_C.m_Clips.push_back(std::move(clip));
        return (int)m_C.m_Clips.size() - 1;
    }

    // Makes a new node for each use, even of the same clip; such nodes share the clip index.
    int LeafNode(int clip) {
        MotionNode n;
        n.clip = clip;
        m_C.m_Motions.push_back(std::move(n));
        return (int)m_C.m_Motions.size() - 1;
    }

    // Resolves a tree's parameter name to its index. On -1 the tree is still built, and
    // GatherMotion then substitutes the first child's threshold or coordinate for the parameter
    // value.
    int BlendParameter(const json& t, std::string_view key, const Where& w) {
        std::string name;
        animjson::ReadString(t, key, name, w);
        if (name.empty()) {
            w.Field(key).Warn("missing; the tree stays at its first child");
            return -1;
        }
        const int p = m_C.FindParameter(name);
        if (p < 0) {
            w.Field(key).Warn("no parameter \"" + name + "\"; the tree stays at its first child");
            return -1;
        }
        const auto type = m_C.m_Parameters[p].type;
        // Ints pass as well as floats, since GatherMotion reads all parameter values from one
        // float array.
        if (type != AnimatorParameterType::Float && type != AnimatorParameterType::Int) {
            w.Field(key).Warn("\"" + name + "\" is a " + TypeName(type) + "; blend trees need a float");
            return -1;
        }
        return p;
    }

    // A child motion: {"clip": name} or {"blendTree": {...}}; -1 for none.
    int Motion(const json& holder, const Where& w, int depth) {
        // Serves both states and tree children, which use the same two keys. Once "clip" is
        // present the tree is not tried, even when the clip fails to load.
        const bool hasClip = holder.contains("clip");
        const bool hasTree = holder.contains("blendTree");
        if (hasClip && hasTree) w.Warn("has both clip and blendTree; using the clip");
        if (hasClip) {
            std::string name;
            animjson::ReadString(holder, "clip", name, w);
            if (name.empty()) return -1;
            const int c = Clip(name, w.Field("clip"));
            return c < 0 ? -1 : LeafNode(c);
        }
        if (hasTree) return Tree(holder["blendTree"], w.Field("blendTree"), depth);
        return -1;
    }

    // Builds a tree node and returns its index in m_Motions. Motion() calls back into this for
    // nested trees with depth one higher, so the recursion follows the nesting in the file.
    int Tree(const json& t, const Where& w, int depth) {
        if (!t.is_object()) {
            w.Warn("a blend tree is an object with type, parameter and children");
            return -1;
        }
        // A state's own tree has depth 0, so depths 0 to 8 are accepted and a tree inside the
        // ninth level becomes -1.
        if (depth > 8) {
            w.Warn("blend trees nest too deep; this one is skipped");
            return -1;
        }
        animjson::WarnUnknownKeys(t, {"type", "parameter", "parameterY", "children"}, w);
        // Built as a local because the children read below append to m_Motions, which may
        // reallocate; a reference into that vector could dangle.
        MotionNode n;
        std::string type = "1D";
        animjson::ReadString(t, "type", type, w);
        if (type == "1D" || type == "Simple1D") {
            n.type = BlendTreeType::Simple1D;
        } else if (type == "2D" || type == "Freeform2D" || type == "FreeformCartesian2D") {
            n.type = BlendTreeType::Freeform2D;
        } else {
            w.Field("type").Warn("\"" + type + "\" is not 1D or 2D; using 1D");
        }
        n.parameterX = BlendParameter(t, "parameter", w);
        if (n.type == BlendTreeType::Freeform2D) n.parameterY = BlendParameter(t, "parameterY", w);

        struct Child {
            int node;
            float threshold;
            glm::vec2 position;
        };
        // Keeps node, threshold and position of a child together, so that sorting cannot pull them
        // apart.
        std::vector<Child> children;
        if (const json* list = animjson::ArrayField(t, "children", w)) {
            for (size_t i = 0; i < list->size(); ++i) {
                const json& c = (*list)[i];
                const Where cw = w.Field("children").Index(i);
                if (!c.is_object()) {
                    cw.Warn("a child is an object with clip or blendTree; skipped");
                    continue;
                }
                animjson::WarnUnknownKeys(c, {"clip", "blendTree", "threshold", "position"}, cw);
                // This limit protects the fixed array in GatherMotion, which has kMaxBlendChildren
                // slots. It counts children kept so far, so malformed ones skipped earlier do not
                // use it up.
                if (children.size() == kMaxBlendChildren) {
                    cw.Warn("more than " + std::to_string(kMaxBlendChildren) +
                            " children; the rest are skipped");
                    break;
                }
                // The preset threshold is the child's place in the list, so three children without
                // thresholds sit at 0, 1 and 2.
                Child ch{-1, (float)i, glm::vec2(0)};
                if (n.type == BlendTreeType::Simple1D) {
                    if (!c.contains("threshold"))
                        cw.Field("threshold").Warn("missing; using " + std::to_string(i));
                    animjson::ReadNumber(c, "threshold", ch.threshold, cw);
                } else {
                    auto pos = c.find("position");
                    // A 2D position has no useful substitute, so the child is dropped. This
                    // happens before Motion() runs, so the dropped child adds no clips or nodes.
                    if (pos == c.end() || !pos->is_array() || pos->size() != 2 ||
                        !json_util::ToFloat((*pos)[0], ch.position.x) ||
                        !json_util::ToFloat((*pos)[1], ch.position.y)) {
                        cw.Field("position").Warn("a 2D child needs \"position\": [x, y]; skipped");
                        continue;
                    }
                }
                // A child whose motion is -1 stays in the tree. It still takes its share of the
                // blend, and GatherMotion outputs nothing for that share, so the clip weights then
                // add up to less than the tree's weight.
                ch.node = Motion(c, cw, depth + 1);
                if (ch.node < 0 && !c.contains("clip") && !c.contains("blendTree"))
                    cw.Warn("has no clip or blendTree; it blends in nothing");
                children.push_back(ch);
            }
        }
        if (children.empty()) w.Field("children").Warn("no children; the tree plays nothing");
        // BlendWeights1D needs ascending thresholds. The stable sort keeps file order among equal
        // ones, and from here on the first child is the one with the lowest threshold. 2D trees
        // keep the file's order.
        if (n.type == BlendTreeType::Simple1D)
            std::stable_sort(children.begin(), children.end(),
                             [](const Child& a, const Child& b) { return a.threshold < b.threshold; });
        // The three vectors run in parallel: entry i of each describes the same child, and the
        // weight functions and GatherMotion rely on their equal length.
        for (const Child& c : children) {
            n.children.push_back(c.node);
            n.thresholds.push_back(c.threshold);
            n.positions.push_back(c.position);
        }
        // The node is added after its children, so a child's index is always below its parent's.
        // That rules out cycles and guarantees that GatherMotion's recursion ends.
        m_C.m_Motions.push_back(std::move(n));
        return (int)m_C.m_Motions.size() - 1;
    }

    // Appends one state to the layer. Its name is checked before its motion is read, so a rejected
    // state adds no clips or nodes.
    void State(AnimatorLayer& layer, const json& s, const Where& w) {
        if (!s.is_object()) return w.Warn("a state is an object with a name; skipped");
        animjson::WarnUnknownKeys(s, {"name", "clip", "blendTree", "speed", "speedParameter"}, w);
        AnimatorState out;
        animjson::ReadString(s, "name", out.name, w);
        if (out.name.empty()) return w.Field("name").Warn("missing; state skipped");
        // Transition() takes this name as "from any state", so a real state called that could not
        // be addressed as a source.
        if (out.name == AnimatorController::kAnyStateName)
            return w.Field("name").Warn("\"Any State\" is reserved for transitions; state skipped");
        for (const auto& other : layer.states)
            if (other.name == out.name)
                return w.Field("name").Warn("\"" + out.name + "\" is listed twice; skipped");
        // A motion of -1 does not reject the state; it stays a valid target for transitions and
        // simply contributes no clips.
        out.motion = Motion(s, w, 0);
        animjson::ReadNumber(s, "speed", out.speed, w);
        std::string sp;
        animjson::ReadString(s, "speedParameter", sp, w);
        if (!sp.empty()) {
            // Unlike blend trees, this accepts only a float parameter. On a mismatch
            // speedParameter is left as it was and the state is kept.
            const int p = m_C.FindParameter(sp);
            if (p < 0 || m_C.m_Parameters[p].type != AnimatorParameterType::Float)
                w.Field("speedParameter")
                    .Warn("\"" + sp + "\" is not a float parameter; the speed stays fixed");
            else
                out.speedParameter = p;
        }
        layer.states.push_back(std::move(out));
    }

    // Searches the layer being built. FindState cannot serve here, since the layer joins m_Layers
    // only at the end of Layer().
    static int StateIndex(const AnimatorLayer& layer, std::string_view name) {
        for (size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name) return (int)i;
        return -1;
    }

    // Fills `out` and returns true, or returns false after a warning. On false `out` may be half
    // filled, and the caller has to discard it.
    bool Condition(const json& c, AnimatorCondition& out, const Where& w) {
        if (!c.is_object()) {
            w.Warn("a condition is an object with parameter and mode");
            return false;
        }
        animjson::WarnUnknownKeys(c, {"parameter", "mode", "threshold"}, w);
        std::string name;
        animjson::ReadString(c, "parameter", name, w);
        out.parameter = m_C.FindParameter(name);
        if (out.parameter < 0) {
            w.Field("parameter").Warn("no parameter \"" + name + "\"");
            return false;
        }
        const auto type = m_C.m_Parameters[out.parameter].type;
        const bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        // Bool and trigger conditions are preset to If, so they may leave out "mode".
        std::string mode = flag ? "If" : "";
        animjson::ReadString(c, "mode", mode, w);
        if (mode == "If")
            out.mode = ConditionMode::If;
        else if (mode == "IfNot")
            out.mode = ConditionMode::IfNot;
        else if (mode == "Greater")
            out.mode = ConditionMode::Greater;
        else if (mode == "Less")
            out.mode = ConditionMode::Less;
        else if (mode == "Equals")
            out.mode = ConditionMode::Equals;
        else if (mode == "NotEqual")
            out.mode = ConditionMode::NotEqual;
        else {
            w.Field("mode").Warn("\"" + mode + "\" is not If, IfNot, Greater, Less, Equals or NotEqual");
            return false;
        }
        // If and IfNot belong to bools and triggers, the four comparisons to floats and ints, so
        // the two flags have to agree. Greater on a bool gives flagMode false and flag true and is
        // refused, as is If on a float.
        const bool flagMode = out.mode == ConditionMode::If || out.mode == ConditionMode::IfNot;
        if (flagMode != flag) {
            w.Field("mode").Warn(mode + " does not apply to the " + TypeName(type) + " \"" + name + "\"" +
                                 (flag ? " (use If or IfNot)" : " (use Greater, Less, Equals or NotEqual)"));
            return false;
        }
        if (type == AnimatorParameterType::Trigger && out.mode == ConditionMode::IfNot) {
            w.Field("mode").Warn("a trigger can only be tested with If");
            return false;
        }
        animjson::ReadNumber(c, "threshold", out.threshold, w);
        return true;
    }

    // Needs the layer's states in place, because both ends are stored as state indexes. Every
    // check that can drop the transition comes before the layer is touched.
    void Transition(AnimatorLayer& layer, const json& t, const Where& w) {
        if (!t.is_object()) return w.Warn("a transition is an object with from and to; dropped");
        animjson::WarnUnknownKeys(t,
                                  {"from", "to", "conditions", "hasExitTime", "exitTime", "duration",
                                   "offset", "canTransitionToSelf"},
                                  w);
        AnimatorTransition out;
        std::string from, to;
        animjson::ReadString(t, "from", from, w);
        animjson::ReadString(t, "to", to, w);
        if (from == AnimatorController::kAnyStateName) {
            out.from = AnimatorTransition::kAnyState;
        } else {
            out.from = StateIndex(layer, from);
            if (out.from < 0)
                return w.Field("from").Warn("no state \"" + from + "\" in layer \"" + layer.name +
                                            "\"; dropped");
        }
        // "Any State" cannot be a destination: State() refuses that name, so the lookup does not
        // find it.
        out.to = StateIndex(layer, to);
        if (out.to < 0)
            return w.Field("to").Warn("no state \"" + to + "\" in layer \"" + layer.name + "\"; dropped");
        if (const json* conds = animjson::ArrayField(t, "conditions", w)) {
            for (size_t i = 0; i < conds->size(); ++i) {
                AnimatorCondition c;
                // One faulty condition drops the whole transition. Leaving out just the condition
                // could turn "after the exit time, if grounded" into "after the exit time", which
                // would pass the check below and fire when it was not meant to.
                if (!Condition((*conds)[i], c, w.Field("conditions").Index(i)))
                    return w.Warn("transition " + from + " -> " + to + " dropped for its faulty condition");
                out.conditions.push_back(c);
            }
        }
        animjson::ReadBool(t, "hasExitTime", out.hasExitTime, w);
        animjson::ReadNumber(t, "exitTime", out.exitTime, w);
        animjson::ReadNumber(t, "duration", out.duration, w);
        animjson::ReadNumber(t, "offset", out.offset, w);
        animjson::ReadBool(t, "canTransitionToSelf", out.canTransitionToSelf, w);
        if (out.conditions.empty() && !out.hasExitTime)
            return w.Warn("transition " + from + " -> " + to +
                          " has neither conditions nor an exit time, so it would fire every frame; dropped");
        if (out.exitTime < 0) {
            w.Field("exitTime").Warn("below 0; using 0");
            out.exitTime = 0;
        }
        if (out.duration < 0) {
            w.Field("duration").Warn("below 0; using 0");
            out.duration = 0;
        }
        // Taken before the push_back below, so it is the slot this transition is about to get. The
        // state or any-state list stores this index rather than a copy, and each list keeps the
        // order of the file.
        const int index = (int)layer.transitions.size();
        if (out.from == AnimatorTransition::kAnyState)
            layer.anyStateTransitions.push_back(index);
        else
            layer.states[out.from].transitions.push_back(index);
        layer.transitions.push_back(std::move(out));
    }

    // Assembles the layer locally in a fixed order: states, then the default state, then
    // transitions, since the last two look up states by name.
    void Layer(const json& l, size_t index, const Where& w) {
        if (!l.is_object()) return w.Warn("a layer is an object with name and states; skipped");
        animjson::WarnUnknownKeys(l, {"name", "weight", "blending", "defaultState", "states", "transitions"},
                                  w);
        AnimatorLayer layer;
        // Both the preset name and the preset weight depend on the position in the JSON list. The
        // entry at index 0 gets weight 1, later ones 0, so an added layer has no influence until
        // the file or a script gives it a weight.
        layer.name = "Layer " + std::to_string(index);
        animjson::ReadString(l, "name", layer.name, w);
        layer.defaultWeight = index == 0 ? 1.f : 0.f;
        animjson::ReadNumber(l, "weight", layer.defaultWeight, w);
        std::string blending = "override";
        animjson::ReadString(l, "blending", blending, w);
        if (blending == "additive")
            layer.blending = LayerBlending::Additive;
        else if (blending != "override")
            w.Field("blending").Warn("\"" + blending + "\" is not override or additive; using override");
        if (const json* states = animjson::ArrayField(l, "states", w))
            for (size_t i = 0; i < states->size(); ++i)
                State(layer, (*states)[i], w.Field("states").Index(i));
        // Starts in the first state unless a known name is given below; -1 marks a layer that has
        // no states.
        layer.defaultState = layer.states.empty() ? -1 : 0;
        std::string def;
        animjson::ReadString(l, "defaultState", def, w);
        if (!def.empty()) {
            const int s = StateIndex(layer, def);
            if (s < 0)
                w.Field("defaultState").Warn("no state \"" + def + "\"; starting in the first state");
            else
                layer.defaultState = s;
        }
        if (const json* ts = animjson::ArrayField(l, "transitions", w))
            for (size_t i = 0; i < ts->size(); ++i)
                Transition(layer, (*ts)[i], w.Field("transitions").Index(i));
        m_C.m_Layers.push_back(std::move(layer));
    }

    AnimatorController& m_C;
    const std::string& m_Source;
};

} // namespace

// Never returns null. A document with faults gives a controller holding whatever could be read.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& doc, const std::string& source) {
    auto c = std::make_shared<AnimatorController>();
    Parser(*c, source).Run(doc);
    return c;
}

// Text that does not parse gives an empty controller, so callers need no null check.
std::shared_ptr<AnimatorController> AnimatorController::FromJsonText(std::string_view text,
                                                                     const std::string& source) {
    auto doc = animjson::ParseObject(text, source);
    if (!doc) return std::make_shared<AnimatorController>();
    return FromJson(*doc, source);
}

// `name` is the asset name without folder or extension: "hero" is looked up as
// animations/hero.controller.json. A file that is missing or cannot be read gives an empty
// controller, and the relative path serves as the source name in warnings.
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& name) {
    const std::string relative = "animations/" + name + ".controller.json";
    const std::string file = AssetDatabase::FindFile(relative);
    if (file.empty()) {
        LogWarning("Animator controller " + relative + " is missing; its animators stay still");
        return std::make_shared<AnimatorController>();
    }
    auto text = animjson::ReadFile(file, relative);
    if (!text) return std::make_shared<AnimatorController>();
    return FromJsonText(*text, relative);
}

// Linear search that returns the index used throughout the tables and in the params array of
// GatherMotion, or -1.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < m_Parameters.size(); ++i)
        if (m_Parameters[i].name == name) return (int)i;
    return -1;
}

// Layer names are not checked for duplicates while loading; the first match wins.
int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < m_Layers.size(); ++i)
        if (m_Layers[i].name == name) return (int)i;
    return -1;
}

// An out-of-range layer, including -1 from FindLayer, gives -1, so the two calls can be chained
// without a check between them.
int AnimatorController::FindState(int layer, std::string_view name) const {
    if (layer < 0 || layer >= (int)m_Layers.size()) return -1;
    const auto& states = m_Layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return (int)i;
    return -1;
}

// Built on the first call and cached, with the clips added in m_Clips order. A clip appended to
// m_Clips after that call would not be in the layout.
const BindingLayout& AnimatorController::Layout() const {
    if (!m_Layout) {
        m_Layout = std::make_unique<BindingLayout>();
        for (const auto& clip : m_Clips)
            m_Layout->AddClip(*clip);
    }
    return *m_Layout;
}

// Walks the motion from `node` and appends a clip index and weight for each leaf reached. `out` is
// not cleared, and a clip used by two leaves appears twice. `params` holds one float per
// parameter, in m_Parameters order. A node of -1 adds nothing.
void AnimatorController::GatherMotion(int node, float weight, const float* params,
                                      std::vector<WeightedClip>& out) const {
    if (node < 0 || weight <= 0) return;
    const MotionNode& n = m_Motions[node];
    if (n.clip >= 0) {
        out.push_back({n.clip, weight});
        return;
    }
    const size_t count = n.children.size();
    // An empty tree has to leave here, since the front() calls below need at least one element.
    if (count == 0) return;
    // Not initialised here: the weight functions write the first `count` entries, and only those
    // are read. The parser's child limit keeps `count` within the array.
    float w[kMaxBlendChildren];
    if (n.type == BlendTreeType::Simple1D) {
        // Without a parameter the lowest threshold stands in, which gives the first child the full
        // weight.
        BlendWeights1D(n.thresholds, n.parameterX >= 0 ? params[n.parameterX] : n.thresholds.front(), w);
    } else {
        // Each axis falls back separately, so a tree that lacks only parameterY still moves along
        // x at the first child's y.
        const glm::vec2 p(n.parameterX >= 0 ? params[n.parameterX] : n.positions.front().x,
                          n.parameterY >= 0 ? params[n.parameterY] : n.positions.front().y);
        BlendWeights2D(n.positions, p, w);
    }
    // Weights multiply on the way down: a nested tree with 0.75 of a state at weight 1 passes
    // 0.375 to a child holding half of it. Children at 0 are skipped with everything below them.
    for (size_t i = 0; i < count; ++i)
        if (w[i] > 0) GatherMotion(n.children[i], weight * w[i], params, out);
}

// Writes one weight per threshold, adding up to 1, with at most two neighbours above 0. `t` has to
// be ascending. With thresholds 0, 2, 6 and x = 3 the result is 0, 0.75, 0.25.
void BlendWeights1D(const std::vector<float>& t, float x, float* out) {
    const size_t n = t.size();
    std::fill(out, out + n, 0.f);
    if (n == 0) return;
    // Written as a negation so that NaN also lands on the first child; with x <= t.front() it
    // would get past both range checks.
    if (!(x > t.front())) {
        out[0] = 1;
        return;
    }
    if (x >= t.back()) {
        out[n - 1] = 1;
        return;
    }
    size_t i = 1;
    // Needs no bounds check, because x is below t.back() here. With equal thresholds it moves past
    // all of them, so at exactly that value the last of them gets the full weight.
    while (t[i] <= x)
        ++i;
    const float span = t[i] - t[i - 1];
    const float s = span > 0 ? (x - t[i - 1]) / span : 1.f;
    out[i - 1] = 1 - s;
    out[i] = s;
}

// For each point, takes the smallest value over all other points of how far p still is from them:
// 1 at the point itself, falling to 0 at the other one. The results are then scaled to add up to
// 1. With points (0,0), (1,0), (0,1) and p = (0.5,0.5) each gets 0.5, the sum is 1.5, and each
// ends at one third.
void BlendWeights2D(const std::vector<glm::vec2>& pts, glm::vec2 p, float* out) {
    const size_t n = pts.size();
    if (n == 0) return;
    float sum = 0;
    for (size_t i = 0; i < n; ++i) {
        float w = 1;
        const glm::vec2 pi = p - pts[i];
        // Stops early once w is 0, since the minimum cannot rise again.
        for (size_t j = 0; j < n && w > 0; ++j) {
            if (j == i) continue;
            const glm::vec2 ij = pts[j] - pts[i];
            const float len2 = glm::dot(ij, ij);
            // Avoids dividing by zero for two children at the same position. They ignore each
            // other, get the same value from the remaining points and so share the weight equally.
            if (len2 <= 0) continue;
            // The dot product over len2 is p's progress along the line from point i to point j.
            // For i at (0,0), j at (1,0) and p at (0.25,0) it is 0.25, leaving 0.75. The clamp
            // keeps positions behind i at 1 and beyond j at 0.
            w = std::min(w, std::clamp(1 - glm::dot(pi, ij) / len2, 0.f, 1.f));
        }
        out[i] = w;
        sum += w;
    }
    if (sum > 0) {
        for (size_t i = 0; i < n; ++i)
            out[i] /= sum;
        return;
    }
    // Only reachable with coincident children: the nearest one takes it all.
    size_t best = 0;
    for (size_t i = 1; i < n; ++i)
        if (glm::dot(p - pts[i], p - pts[i]) < glm::dot(p - pts[best], p - pts[best])) best = i;
    for (size_t i = 0; i < n; ++i)
        out[i] = i == best ? 1.f : 0.f;
}

} // namespace engine
