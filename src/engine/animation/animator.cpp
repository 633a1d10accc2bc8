/*
 * Plays an AnimatorController on an object: each frame it advances the states of every layer,
 * blends their clips into one pose and writes that to the object. Evaluate runs the frame:
 * StepLayer moves time, queues events and takes transitions, SampleLayer folds the layers into
 * m_Pose from the lowest up, the binding applies the pose, and the queued events go out last. The
 * public calls work on the same m_Values and m_LayerStates, after EnsureRuntime has matched them
 * to the current controller. Code that changes a parameter calls ValuesChanged, because Motion
 * reuses gathered clips while m_ValuesVersion stays the same.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_events.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

KIVO_COMPONENT(Animator);

namespace {
// The state name getters return a reference, so the empty answer needs an object that outlives the
// call.
const std::string kNoName;
/// Float sums of frame steps land a hair short of a cross-fade's length; this much counts as done.
constexpr float kTransitionSlack = 1e-5f;
/// A state without motion (or with zero-length clips) lasts this long for its normalised time.
constexpr double kEmptyStateLength = 1.0;
} // namespace

void Animator::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Controller);
    KIVO_FIELD(v, m_Speed);
    KIVO_FIELD(v, m_KeepStateOnDisable);
    KIVO_FIELD(v, m_UnscaledTime);
}

// Remembers the key for this animator, so a faulty call repeated every frame logs once. The
// prefixes "p:", "l:", "s:" and "e:" keep parameters, layers, states and events with equal names
// apart.
void Animator::WarnOnce(const std::string& key, const std::string& text) const {
    if (std::find(m_Warned.begin(), m_Warned.end(), key) != m_Warned.end()) return;
    m_Warned.push_back(key);
    LogWarning(text);
}

// ---- runtime -------------------------------------------------------------------------------------

bool Animator::EnsureRuntime() {
    // Comparing pointers is enough to notice a swapped controller; in the usual case nothing has
    // changed and this returns at once.
    AnimatorController* c = m_Controller.Get();
    if (c == m_Ctrl.get()) return c != nullptr;
    // The slots of the binding are numbered by the old controller's layout, so the rest pose must
    // go back before m_Ctrl is replaced.
    if (m_Ctrl && m_Binding.IsBound()) m_Binding.RestoreRest(m_Ctrl->Layout());
    m_Binding.Clear();
    m_Ctrl = m_Controller.Shared();
    if (!m_Ctrl) {
        m_Motions.clear();
        m_Values.clear();
        m_Weights.clear();
        m_LayerStates.clear();
        return false;
    }
    ResetToDefaults();
    const size_t slots = m_Ctrl->Layout().slots.size();
    m_Pose.assign(slots, 0.f);
    m_LayerValue.assign(slots, 0.f);
    m_LayerSum.assign(slots, 0.f);
    m_BestValue.assign(slots, 0.f);
    m_BestWeight.assign(slots, 0.f);
    m_Stamp.assign(slots, 0u);
    // Stamps and counter restart at 0 together. Evaluate raises the counter before using it, so a
    // stamp of 0 means a slot not yet touched.
    m_StampCounter = 0;
    return true;
}

// The const getters may be the first use of a new controller, so the runtime is built here on
// demand. HasParameter, LayerCount and HasState call EnsureRuntime directly instead, and so ask
// without a warning.
const AnimatorController* Animator::Runtime() const {
    auto* self = const_cast<Animator*>(this);
    if (!self->EnsureRuntime()) {
        WarnOnce("controller",
                 Describe() + " has no controller" +
                     (m_Controller.Name().empty() ? std::string() : " (\"" + m_Controller.Name() + "\")"));
        return nullptr;
    }
    return m_Ctrl.get();
}

void Animator::ResetToDefaults() {
    if (!m_Ctrl) return;
    const auto& params = m_Ctrl->m_Parameters;
    // Parameters of every type share one float array: bools and triggers are 0 or 1, and integers
    // are exact up to 16777216 in magnitude.
    m_Values.resize(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const auto& p = params[i];
        switch (p.type) {
        case AnimatorParameterType::Float:
            m_Values[i] = p.defaultFloat;
            break;
        case AnimatorParameterType::Int:
            m_Values[i] = (float)p.defaultInt;
            break;
        default:
            m_Values[i] = p.defaultBool ? 1.f : 0.f;
            break;
        }
    }
    ValuesChanged();
    const auto& layers = m_Ctrl->m_Layers;
    // Two entries per layer, at layer * 2 and layer * 2 + 1, so that both states of a cross-fade
    // stay cached.
    m_Motions.assign(layers.size() * 2, StateMotion{});
    m_Weights.resize(layers.size());
    m_LayerStates.assign(layers.size(), LayerRuntime{});
    for (size_t i = 0; i < layers.size(); ++i) {
        m_Weights[i] = std::clamp(layers[i].defaultWeight, 0.f, 1.f);
        m_LayerStates[i].state = layers[i].defaultState;
    }
}

void Animator::SetController(std::shared_ptr<AnimatorController> c) {
    m_Controller.SetAsset(std::move(c));
    // Switching at once, not at the next tick, lets the caller set parameters of the new
    // controller straight away without a later reset to defaults wiping them.
    EnsureRuntime();
}

// Drops only the binding. The next Evaluate binds again, while the playing states and parameter
// values carry on.
void Animator::Rebind() {
    if (m_Ctrl && m_Binding.IsBound()) m_Binding.RestoreRest(m_Ctrl->Layout());
    m_Binding.Clear();
}

// ---- lifecycle -----------------------------------------------------------------------------------

void Animator::OnEnable() {
    if (World* w = GetWorld()) AnimationModule::Of(*w).Add(this);
}

void Animator::OnDisable() {
    // Looks the module up without adding it: if there is none, this animator is not listed
    // anywhere.
    if (World* w = GetWorld())
        if (auto* m = w->GetModule<AnimationModule>()) m->Remove(this);
    // A disabled component only pauses; an object switched off starts over, as the game expects when
    // it sets its parameters again on enable.
    if (m_KeepStateOnDisable || !Owner() || Owner()->ActiveInHierarchy() || IsDestroying()) return;
    // Applying the pose can switch this object off from inside Evaluate. Resetting there would
    // replace the layer states in the middle of the run, so Evaluate does it once the pose is
    // written.
    if (m_Evaluating)
        m_ResetPending = true;
    else
        ResetToDefaults();
}

void Animator::Tick(float deltaTime, float unscaledDeltaTime) {
    Evaluate(m_UnscaledTime ? unscaledDeltaTime : deltaTime);
}

// ---- parameters ----------------------------------------------------------------------------------

int Animator::Parameter(std::string_view name, AnimatorParameterType type, bool allowTrigger,
                        const char* what) const {
    // Returns an index into m_Values, or -1 for a missing name or a wrong type, on which setters
    // do nothing and getters answer false or 0. Only GetBool accepts a trigger in place of its own
    // type, to tell whether it is still set.
    const AnimatorController* c = Runtime();
    if (!c) return -1;
    const int i = c->FindParameter(name);
    if (i >= 0) {
        const auto t = c->m_Parameters[i].type;
        if (t == type || (allowTrigger && t == AnimatorParameterType::Trigger)) return i;
    }
    const std::string n(name);
    WarnOnce("p:" + n,
             Describe() + ": " + what + "(\"" + n + "\"): " +
                 (i < 0 ? "the controller has no such parameter" : "the parameter has another type"));
    return -1;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name, AnimatorParameterType::Bool, false, "SetBool"); i >= 0) {
        m_Values[i] = value ? 1.f : 0.f;
        ValuesChanged();
    }
}
bool Animator::GetBool(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Bool, true, "GetBool");
    return i >= 0 && m_Values[i] != 0;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Parameter(name, AnimatorParameterType::Int, false, "SetInteger"); i >= 0) {
        m_Values[i] = (float)value;
        ValuesChanged();
    }
}
int Animator::GetInteger(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Int, false, "GetInteger");
    return i >= 0 ? (int)m_Values[i] : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Parameter(name, AnimatorParameterType::Float, false, "SetFloat"); i >= 0) {
        m_Values[i] = value;
        ValuesChanged();
    }
}
float Animator::GetFloat(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Float, false, "GetFloat");
    return i >= 0 ? m_Values[i] : 0.f;
}
// The value stays 1 over as many frames as needed, until a transition that tests it is taken,
// ResetTrigger is called or the parameters go back to their defaults.
void Animator::SetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger, false, "SetTrigger"); i >= 0) {
        m_Values[i] = 1;
        ValuesChanged();
    }
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger, false, "ResetTrigger"); i >= 0) {
        m_Values[i] = 0;
        ValuesChanged();
    }
}
bool Animator::HasParameter(std::string_view name) const {
    const AnimatorController* c = const_cast<Animator*>(this)->EnsureRuntime() ? m_Ctrl.get() : nullptr;
    return c && c->FindParameter(name) >= 0;
}

// ---- layers and states ---------------------------------------------------------------------------

int Animator::LayerCount() const {
    const AnimatorController* c = const_cast<Animator*>(this)->EnsureRuntime() ? m_Ctrl.get() : nullptr;
    return c ? (int)c->m_Layers.size() : 0;
}

int Animator::GetLayerIndex(std::string_view name) const {
    const AnimatorController* c = Runtime();
    return c ? c->FindLayer(name) : -1;
}

const Animator::LayerRuntime* Animator::LayerAt(int layer, const char* what) const {
    if (!Runtime()) return nullptr;
    // m_LayerStates, m_Weights and the controller's layers have equal sizes, so an index that
    // passes here is valid for all three.
    if (layer >= 0 && layer < (int)m_LayerStates.size()) return &m_LayerStates[layer];
    WarnOnce("l:" + std::to_string(layer), Describe() + ": " + what + ": no layer " + std::to_string(layer) +
                                               " (the controller has " +
                                               std::to_string(m_LayerStates.size()) + ")");
    return nullptr;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (LayerAt(layer, "SetLayerWeight")) m_Weights[layer] = std::clamp(weight, 0.f, 1.f);
}

float Animator::GetLayerWeight(int layer) const {
    return LayerAt(layer, "GetLayerWeight") ? m_Weights[layer] : 0.f;
}

const std::string& Animator::GetCurrentStateName(int layer) const {
    const LayerRuntime* lr = LayerAt(layer, "GetCurrentStateName");
    if (!lr || lr->state < 0) return kNoName;
    return m_Ctrl->m_Layers[layer].states[lr->state].name;
}

const std::string& Animator::GetNextStateName(int layer) const {
    const LayerRuntime* lr = LayerAt(layer, "GetNextStateName");
    if (!lr || lr->next < 0) return kNoName;
    return m_Ctrl->m_Layers[layer].states[lr->next].name;
}

bool Animator::IsInState(int layer, std::string_view name) const {
    const LayerRuntime* lr = LayerAt(layer, "IsInState");
    return lr && lr->state >= 0 && m_Ctrl->m_Layers[layer].states[lr->state].name == name;
}

bool Animator::IsInTransition(int layer) const {
    const LayerRuntime* lr = LayerAt(layer, "IsInTransition");
    return lr && lr->next >= 0;
}

// The time is not wrapped: 2.25 means a quarter of the way through the third pass.
float Animator::GetCurrentStateNormalizedTime(int layer) const {
    const LayerRuntime* lr = LayerAt(layer, "GetCurrentStateNormalizedTime");
    return lr ? (float)lr->time : 0.f;
}

bool Animator::HasState(int layer, std::string_view name) const {
    const AnimatorController* c = const_cast<Animator*>(this)->EnsureRuntime() ? m_Ctrl.get() : nullptr;
    return c && c->FindState(layer, name) >= 0;
}

// ---- playback ------------------------------------------------------------------------------------

int Animator::ResolvePlayTarget(std::string_view state, int& layer, const char* what) {
    if (!Runtime()) return -1;
    const std::string n(state);
    // A negative layer searches from layer 0 up and takes the first match. `layer` is then
    // overwritten, because the callers index m_LayerStates with it.
    if (layer < 0) {
        for (int l = 0; l < (int)m_Ctrl->m_Layers.size(); ++l)
            if (int s = m_Ctrl->FindState(l, state); s >= 0) {
                layer = l;
                return s;
            }
        WarnOnce("s:" + n, Describe() + ": " + what + "(\"" + n + "\"): no layer has such a state");
        return -1;
    }
    if (!LayerAt(layer, what)) return -1;
    const int s = m_Ctrl->FindState(layer, state);
    if (s < 0)
        WarnOnce("s:" + n + ":" + std::to_string(layer), Describe() + ": " + what + "(\"" + n +
                                                             "\"): layer " + std::to_string(layer) +
                                                             " has no such state");
    return s;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    const int s = ResolvePlayTarget(state, layer, "Play");
    if (s < 0) return;
    LayerRuntime& lr = m_LayerStates[layer];
    lr.state = s;
    lr.time = normalizedTime;
    // Lets an event exactly at the start time fire on the first step.
    lr.fresh = true;
    lr.next = -1;
}

void Animator::CrossFade(std::string_view state, float seconds, int layer, float normalizedTime) {
    // A fade without length must not be stored, as SampleLayer divides by the duration.
    if (seconds <= 0) return Play(state, layer, normalizedTime);
    const int s = ResolvePlayTarget(state, layer, "CrossFade");
    if (s < 0) return;
    LayerRuntime& lr = m_LayerStates[layer];
    // With a fade of 0.4 s, 0.25 s in (0.5 >= 0.4) its target becomes the current state. At 0.1 s
    // the target is dropped and the old state stays current.
    if (lr.next >= 0 && lr.elapsed * 2 >= lr.duration) {
        // The running fade is mostly done: fade on from where it was heading.
        lr.state = lr.next;
        lr.time = lr.nextTime;
        lr.fresh = lr.nextFresh;
    }
    lr.next = s;
    lr.nextTime = normalizedTime;
    lr.nextFresh = true;
    lr.elapsed = 0;
    lr.duration = seconds;
}

// ---- evaluation ----------------------------------------------------------------------------------

const Animator::StateMotion& Animator::Motion(int layer, int state) {
    StateMotion* pair = &m_Motions[size_t(layer) * 2];
    for (int i = 0; i < 2; ++i)
        if (pair[i].state == state && pair[i].version == m_ValuesVersion) return pair[i];
    // Keep the entry of the layer's other playing state (current or next); refill the other one.
    const LayerRuntime& lr = m_LayerStates[layer];
    const int other = state == lr.state ? lr.next : lr.state;
    // With state 3 current in entry 0 and state 5 next, asking for 5 fills entry 1 and leaves 3
    // cached.
    StateMotion& m = other >= 0 && pair[0].state == other ? pair[1] : pair[0];
    m.state = state;
    m.version = m_ValuesVersion;
    m.clips.clear();
    m_Ctrl->GatherMotion(m_Ctrl->m_Layers[layer].states[state].motion, 1.f, m_Values.data(), m.clips);
    // The length is the weighted sum over the clips: 1 s at 0.25 and 2 s at 0.75 give 1.75 s.
    // Blended clips share one normalised time, so walks of different lengths stay in step.
    double len = 0;
    for (const auto& wc : m.clips)
        len += wc.weight * m_Ctrl->m_Clips[wc.clip]->m_Length;
    // StepLayer divides by this length, so it must not be zero.
    m.length = len > 0 ? len : kEmptyStateLength;
    return m;
}

// The parameter scales the state's own speed: 2 with a parameter value of 0.5 gives 1. A negative
// result plays backwards.
float Animator::StateSpeed(int layer, int state) const {
    const AnimatorState& st = m_Ctrl->m_Layers[layer].states[state];
    return st.speedParameter >= 0 ? st.speed * m_Values[st.speedParameter] : st.speed;
}

void Animator::CollectEvents(int layer, int state, double from, double to, bool includeFrom) {
    for (const auto& wc : Motion(layer, state).clips) {
        const AnimationClip& clip = *m_Ctrl->m_Clips[wc.clip];
        if (clip.m_Events.empty()) continue;
        // Normalised time is scaled by each clip's own length: from 0.5 to 0.75 asks a 2 s clip
        // for its events between 1.0 and 1.5 s. The pointers collected lead into the clips and
        // wait in m_Events until Evaluate sends them.
        clip.EventsPassed(from * clip.m_Length, to * clip.m_Length, includeFrom, clip.m_Loop, m_Events);
    }
}

// All conditions must hold. A transition without conditions passes here, which leaves its exit
// time, if it has one, as the only gate.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const float v = m_Values[c.parameter];
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If:
            ok = v != 0;
            break;
        case ConditionMode::IfNot:
            ok = v == 0;
            break;
        case ConditionMode::Greater:
            ok = v > c.threshold;
            break;
        case ConditionMode::Less:
            ok = v < c.threshold;
            break;
        case ConditionMode::Equals:
            ok = v == c.threshold;
            break;
        case ConditionMode::NotEqual:
            ok = v != c.threshold;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

namespace {
// Below 1 the exit time comes round once per loop; from 1 on it is reached for good.
bool ExitTimeReached(double prev, double now, float exitTime) {
    if (exitTime >= 1) return now >= exitTime;
    // True only on the step that crosses the point. With exit time 0.75, going from 1.7 to 1.8
    // compares floor(1.05) = 1 with floor(0.95) = 0 and passes; from 1.8 to 1.9 both are 1. The
    // conditions must hold on that same step, or the next chance is one loop later.
    return std::floor(now - exitTime) > std::floor(prev - exitTime);
}
} // namespace

// The first eligible transition wins, so list order is priority, and those from any state come
// before the state's own.
int Animator::FindTransition(int layer, const LayerRuntime& lr, double prevTime) const {
    const AnimatorLayer& l = m_Ctrl->m_Layers[layer];
    auto eligible = [&](const AnimatorTransition& t) {
        if (t.hasExitTime && !ExitTimeReached(prevTime, lr.time, t.exitTime)) return false;
        return ConditionsHold(t);
    };
    for (int i : l.anyStateTransitions) {
        const AnimatorTransition& t = l.transitions[i];
        // Without this, a condition that stays true would start the same state again and again.
        if (t.to == lr.state && !t.canTransitionToSelf) continue;
        if (eligible(t)) return i;
    }
    for (int i : l.states[lr.state].transitions)
        if (eligible(l.transitions[i])) return i;
    return -1;
}

// Advances one layer, then either carries on its fade or looks for a transition. During a fade,
// including the step that ends it, no transition is looked for, so a trigger set meanwhile stays
// set.
void Animator::StepLayer(int layer, float dt, bool collectEvents) {
    LayerRuntime& lr = m_LayerStates[layer];
    if (lr.state < 0) return;
    const AnimatorLayer& l = m_Ctrl->m_Layers[layer];
    const bool noWayOut = l.anyStateTransitions.empty() && l.states[lr.state].transitions.empty();
    if (noWayOut && lr.next < 0 && l.states[lr.state].motion < 0) {
        // A state with nothing to play and nowhere to go only keeps its time.
        lr.time += dt * StateSpeed(layer, lr.state) / kEmptyStateLength;
        lr.fresh = false;
        return;
    }
    const double prev = lr.time;
    // State time counts in motion lengths: 0.1 s at speed 1 in a 2 s motion adds 0.05.
    lr.time += dt * StateSpeed(layer, lr.state) / Motion(layer, lr.state).length;
    // Runs before a transition is chosen, so the last stretch of the state being left still fires
    // its events. Layers at zero weight keep their time but collect none.
    if (collectEvents) CollectEvents(layer, lr.state, prev, lr.time, lr.fresh);
    lr.fresh = false;

    if (lr.next >= 0) {
        const double nprev = lr.nextTime;
        lr.nextTime += dt * StateSpeed(layer, lr.next) / Motion(layer, lr.next).length;
        if (collectEvents) CollectEvents(layer, lr.next, nprev, lr.nextTime, lr.nextFresh);
        lr.nextFresh = false;
        // The absolute value lets a fade finish when the animator plays backwards.
        lr.elapsed += std::abs(dt);
        if (lr.elapsed + kTransitionSlack >= lr.duration) {
            // The fresh flag needs no copy: both states have taken a step by now, so both flags
            // are false.
            lr.state = lr.next;
            lr.time = lr.nextTime;
            lr.next = -1;
        }
        return;
    }

    if (noWayOut) return;
    const int ti = FindTransition(layer, lr, prev);
    if (ti < 0) return;
    const AnimatorTransition& t = m_Ctrl->m_Layers[layer].transitions[ti];
    // Taking a transition uses up the triggers it tests. Layers step in order, so a trigger used
    // by layer 0 is already 0 when layer 1 looks.
    for (const AnimatorCondition& c : t.conditions)
        if (m_Ctrl->m_Parameters[c.parameter].type == AnimatorParameterType::Trigger) {
            m_Values[c.parameter] = 0;
            ValuesChanged();
        }
    // A cut enters the new state at its offset without advancing it, and this frame samples it
    // right there.
    if (t.duration <= 0) {
        lr.state = t.to;
        lr.time = t.offset;
        lr.fresh = true;
        return;
    }
    lr.next = t.to;
    lr.nextTime = t.offset;
    lr.nextFresh = true;
    lr.elapsed = 0;
    lr.duration = t.duration;
}

// Folds one layer into m_Pose, which on entry holds the result of the layers below. `stamp` must
// differ from those of earlier calls: it marks the slots whose sums belong to this call, so the
// arrays need no clearing per layer.
void Animator::SampleLayer(int layer, uint32_t stamp) {
    const LayerRuntime& lr = m_LayerStates[layer];
    if (lr.state < 0) return;
    const AnimatorController& c = *m_Ctrl;
    const BindingLayout& layout = c.Layout();
    const float weight = m_Weights[layer];
    const bool additive = c.m_Layers[layer].blending == LayerBlending::Additive;

    if (lr.next < 0 && weight >= 1 && !additive) {
        // One clip at full weight over everything below (an idle variant, the eyes, a mouth): its
        // values are the pose, with no blending to do.
        const StateMotion& m = Motion(layer, lr.state);
        // Each curve here simply overwrites its slot, so a clip that drives one slot twice has to
        // take the summing path below.
        if (m.clips.size() == 1 && m.clips[0].weight == 1 && layout.clips[m.clips[0].clip].distinctSlots) {
            const int ci = m.clips[0].clip;
            const AnimationClip& clip = *c.m_Clips[ci];
            const float local = clip.LocalTime(lr.time * clip.m_Length);
            const std::vector<int>& slots = layout.clips[ci].curveSlot;
            for (size_t i = 0; i < clip.m_Curves.size(); ++i) {
                const ClipCurve& curve = clip.m_Curves[i];
                m_Pose[slots[i]] = layout.SlotValue(ci, curve, curve.Evaluate(local));
            }
            return;
        }
    }

    m_Touched.clear();

    // Adds one state's clips to the sums, each scaled by the state's share of the fade. The
    // `weight` here is that share and hides the layer weight outside.
    auto add = [&](int state, double normTime, float weight) {
        if (weight <= 0) return;
        for (const WeightedClip& gathered : Motion(layer, state).clips) {
            const WeightedClip wc{gathered.clip, gathered.weight * weight};
            const AnimationClip& clip = *c.m_Clips[wc.clip];
            const float local = clip.LocalTime(normTime * clip.m_Length);
            const std::vector<int>& slots = layout.clips[wc.clip].curveSlot;
            for (size_t i = 0; i < clip.m_Curves.size(); ++i) {
                const ClipCurve& curve = clip.m_Curves[i];
                const int s = slots[i];
                const float v = layout.SlotValue(wc.clip, curve, curve.Evaluate(local));
                if (m_Stamp[s] != stamp) {
                    m_Stamp[s] = stamp;
                    m_Touched.push_back(s);
                    m_LayerValue[s] = 0;
                    m_LayerSum[s] = 0;
                    // Below every real weight, so the first value offered is taken.
                    m_BestWeight[s] = -1;
                }
                m_LayerSum[s] += wc.weight;
                if (IsDiscrete(curve.property)) {
                    // Strictly greater, so on a tie the earlier clip wins, and the current state
                    // is added before the next one.
                    if (wc.weight > m_BestWeight[s]) {
                        m_BestWeight[s] = wc.weight;
                        m_BestValue[s] = v;
                    }
                } else {
                    m_LayerValue[s] += wc.weight * v;
                }
            }
        }
    };
    // 0.1 s into a 0.4 s fade gives 0.25: the next state counts 0.25 and the current one 0.75.
    const float fade = lr.next >= 0 ? std::clamp(lr.elapsed / lr.duration, 0.f, 1.f) : 0.f;
    add(lr.state, lr.time, 1 - fade);
    if (lr.next >= 0) add(lr.next, lr.nextTime, fade);

    const std::vector<float>& rest = m_Binding.Rest();
    for (int s : m_Touched) {
        const float in = m_Pose[s];
        // Clips of the blend that leave the property alone hand on what comes from below.
        const float rem = std::max(0.f, 1 - m_LayerSum[s]);
        if (layout.IsDiscrete(s)) {
            // Switches and sprites cannot be mixed: the heaviest value wins if it weighs at least
            // as much as the share from below, and the layer counts only from half weight on.
            const float v = m_BestWeight[s] >= rem ? m_BestValue[s] : in;
            if (weight >= 0.5f) m_Pose[s] = v;
        } else if (additive) {
            // Only the distance from rest is added: with rest 10, a blended value of 13 and layer
            // weight 0.5, the pose gains 1.5. Filling the remainder with rest makes the silent
            // clips add nothing.
            const float v = m_LayerValue[s] + rem * rest[s];
            m_Pose[s] = in + (v - rest[s]) * weight;
        } else {
            // One clip of weight 0.25 with value 8 over a pose of 4 gives 2 + 0.75 * 4 = 5; a
            // layer weight of 0.5 then moves the pose to 4.5.
            const float v = m_LayerValue[s] + rem * in;
            m_Pose[s] = in + (v - in) * weight;
        }
    }
}

void Animator::Evaluate(float deltaTime) {
    // Writing the pose can run other code that calls back into Evaluate; the flag turns such a
    // nested call away.
    if (!Owner() || !EnsureRuntime() || m_Evaluating) return;
    std::shared_ptr<AnimatorController> hold = m_Ctrl; // an event may swap the controller
    const BindingLayout& layout = hold->Layout();
    if (!m_Binding.IsBound()) m_Binding.Bind(layout, *Owner(), Describe());

    m_Evaluating = true;
    const float dt = deltaTime * m_Speed;
    const int layers = (int)m_LayerStates.size();
    for (int l = 0; l < layers; ++l)
        StepLayer(l, dt, m_Weights[l] > 0);

    // Each frame starts from rest, so properties that no playing clip drives return to it and
    // additive layers do not pile up on the previous frame.
    std::copy(m_Binding.Rest().begin(), m_Binding.Rest().end(), m_Pose.begin());
    for (int l = 0; l < layers; ++l) {
        if (m_Weights[l] <= 0) continue;
        // When the counter wraps to 0, old stamps could match new ones, so they are all cleared
        // and counting restarts at 1.
        if (++m_StampCounter == 0) {
            std::fill(m_Stamp.begin(), m_Stamp.end(), 0u);
            m_StampCounter = 1;
        }
        SampleLayer(l, m_StampCounter);
    }
    m_Binding.Apply(layout, m_Pose.data());
    m_Evaluating = false;
    if (m_ResetPending) {
        m_ResetPending = false;
        ResetToDefaults();
    }

    if (m_Events.empty()) return;
    std::vector<const ClipEvent*> pending;
    // Events go out after the evaluation is over, so a handler may play states or evaluate again.
    // The swap gives such a nested run an empty queue and keeps this loop's list unchanged.
    pending.swap(m_Events);
    SceneObject* owner = Owner();
    for (const ClipEvent* e : pending)
        if (!AnimationEvents::Send(*owner, e->function, e->arg))
            WarnOnce("e:" + e->function,
                     Describe() + ": animation event \"" + e->function + "\" has no receiver");
    pending.clear();
    if (m_Events.empty()) m_Events.swap(pending); // keep the buffer
}

} // namespace engine
