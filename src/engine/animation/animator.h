#pragma once
// The animation controller component: runs an AnimatorController's state machines on its object.
//
// Each frame (after LateUpdate, only while enabled) every layer advances its state, takes at most one
// transition, and samples its clips; layers then apply bottom to top by weight over the rest pose
// (the values the animated properties had when the animator first bound). A property no current state
// animates goes back to its rest value. Clip events of the playing clips call named operations on the
// object's components (see animation_events.h); layers at weight 0 fire none. Parameters, layer weights and
// states stay as they are when the component is disabled (it simply pauses); deactivating the object resets
// them to the controller's defaults, unless m_KeepStateOnDisable.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_binding.h"
#include "engine/animation/animation_module.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/component.h"

namespace engine {

class Animator : public Component, private detail::AnimationTicker {
public:
    AssetRef<AnimatorController> m_Controller;
    float m_Speed = 1; // playback speed of the whole controller
    bool m_KeepStateOnDisable = false;
    bool m_UnscaledTime = false; // runs on real time (menus while the game is paused)

    void Fields(FieldVisitor& v) override;

    AnimatorController* Controller() const { return m_Controller.Get(); }
    /// Swaps the controller: the old one's rest pose is put back and the new one starts fresh.
    void SetController(std::shared_ptr<AnimatorController> c);

    // ---- parameters (an unknown name or a wrong type is logged once per name and ignored) ----------
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    /// Stays set until a transition that tests it is taken, or ResetTrigger.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // ---- layers ----------------------------------------------------------------------------------
    int LayerCount() const;
    /// -1 when there is no such layer.
    int GetLayerIndex(std::string_view name) const;
    /// Weight in 0..1 (clamped) with which the layer applies over the ones below it.
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    // ---- states (the current state is the source while a transition runs) -------------------------
    /// "" for a layer without states or out of range.
    const std::string& GetCurrentStateName(int layer) const;
    /// The destination of the running transition, "" when none runs.
    const std::string& GetNextStateName(int layer) const;
    bool IsInState(int layer, std::string_view name) const;
    bool IsInTransition(int layer) const;
    /// Playback of the current state in loops of its motion: 2.5 is halfway through the third loop.
    float GetCurrentStateNormalizedTime(int layer) const;
    bool HasState(int layer, std::string_view name) const;

    // ---- playback ----------------------------------------------------------------------------------
    /// Jumps to `state` at `normalizedTime`, ending any transition. Layer -1: the first layer that has
    /// such a state. Takes effect at once for the queries; the pose follows in the next evaluation.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    /// Cross-fades into `state` over `seconds` (0 plays at once).
    void CrossFade(std::string_view state, float seconds, int layer = -1, float normalizedTime = 0);
    float PlaybackSpeed() const { return m_Speed; }
    void SetPlaybackSpeed(float speed) { m_Speed = speed; }

    /// Advances by `deltaTime` seconds (times m_Speed) and writes the pose, then calls the clip events
    /// passed. The module calls it once per frame while enabled; tests may call it directly.
    void Evaluate(float deltaTime);
    /// Puts the rest pose back and binds the child paths again (after the rig under the object changed).
    void Rebind();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct LayerRuntime {
        int state = -1;
        double time = 0;   // normalised
        bool fresh = true; // not advanced since it started: an event at its start time still fires
        int next = -1;     // destination of the running transition
        double nextTime = 0;
        bool nextFresh = true;
        float elapsed = 0;
        float duration = 0;
    };

    /// The clips a state's motion blends, at the parameter values now set, and its length.
    struct StateMotion {
        int state = -1;
        uint64_t version = 0; // m_ValuesVersion it was gathered at
        double length = 0;
        std::vector<WeightedClip> clips; // weights for the state at full weight
    };

    void Tick(float deltaTime, float unscaledDeltaTime) override;
    /// Builds the runtime for the current controller when it changed; false without a controller.
    bool EnsureRuntime();
    const AnimatorController* Runtime() const;
    void ResetToDefaults();
    int Parameter(std::string_view name, AnimatorParameterType type, bool allowTrigger,
                  const char* what) const;
    const LayerRuntime* LayerAt(int layer, const char* what) const;
    int ResolvePlayTarget(std::string_view state, int& layer, const char* what);
    void StepLayer(int layer, float dt, bool collectEvents);
    bool ConditionsHold(const AnimatorTransition& t) const;
    int FindTransition(int layer, const LayerRuntime& lr, double prevTime) const;
    /// Gathered once per state and parameter change: the current and the next state of a layer stay
    /// cached side by side, so a frame gathers each blend once instead of once per use.
    const StateMotion& Motion(int layer, int state);
    void ValuesChanged() { ++m_ValuesVersion; }
    float StateSpeed(int layer, int state) const;
    void CollectEvents(int layer, int state, double from, double to, bool includeFrom);
    void SampleLayer(int layer, uint32_t stamp);
    void WarnOnce(const std::string& key, const std::string& text) const;

    std::shared_ptr<AnimatorController> m_Ctrl; // what the runtime below was built for
    std::vector<float> m_Values;                // parameter values by index (bools and triggers 0/1)
    uint64_t m_ValuesVersion = 1;               // moves on every change of m_Values
    std::vector<StateMotion> m_Motions;         // two per layer (see Motion)
    std::vector<float> m_Weights;               // layer weights
    std::vector<LayerRuntime> m_LayerStates;
    PoseBinding m_Binding;

    // Scratch reused every frame (no allocation once warm).
    std::vector<float> m_Pose;
    std::vector<float> m_LayerValue;
    std::vector<float> m_LayerSum;
    std::vector<float> m_BestValue;
    std::vector<float> m_BestWeight;
    std::vector<uint32_t> m_Stamp;
    std::vector<int> m_Touched;
    std::vector<const ClipEvent*> m_Events;
    uint32_t m_StampCounter = 0;

    bool m_Evaluating = false;
    bool m_ResetPending = false;
    bool m_Listed = false;
    mutable std::vector<std::string> m_Warned;
};

} // namespace engine
