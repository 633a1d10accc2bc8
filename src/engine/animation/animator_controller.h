#pragma once
// An animator controller as data: parameters, layers, states and transitions. Loaded from
// assets/animations/<name>.controller.json:
//   { "parameters": [ { "name": "Jump", "type": "trigger" },
//                     { "name": "DragPowerHorizontal", "type": "float", "default": 0 } ],
//     "layers": [ { "name": "Base", "weight": 1, "blending": "override", "defaultState": "Idle",
//                   "states": [ { "name": "Idle", "clip": "character/Idle", "speed": 1, "speedParameter": "S"
//                   },
//                               { "name": "Drag", "blendTree": { "type": "1D", "parameter":
//                               "DragPowerHorizontal",
//                                   "children": [ { "clip": "character/DragLeft", "threshold": -1 },
//                                                 { "clip": "character/DragRight", "threshold": 1 } ] } } ],
//                   "transitions": [ { "from": "Idle", "to": "Jump", "duration": 0.25,
//                                      "conditions": [ { "parameter": "Jump", "mode": "If" } ] },
//                                    { "from": "Jump", "to": "Idle", "hasExitTime": true, "exitTime": 1 },
//                                    { "from": "Any State", "to": "Idle", "conditions": [ ... ] } ] } ] }
// 2D trees: "type": "2D", "parameter" and "parameterY", children with "position": [x, y].
// Layer weights default to 1 for the first layer and 0 for the others.
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_binding.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/asset.h"

namespace engine {

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false; // bools and triggers
};

enum class ConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState; // state index in the layer, or kAnyState
    int to = 0;
    std::vector<AnimatorCondition> conditions; // all must hold
    bool hasExitTime = false;
    /// Normalised time of the source state. Below 1 it is reached once per loop; from 1 on it stays reached.
    float exitTime = 1;
    float duration = 0; // cross-fade, seconds
    float offset = 0;   // normalised start time in the destination
    /// Only for "Any State" transitions: may it restart the state that already plays?
    bool canTransitionToSelf = false;
};

enum class BlendTreeType : uint8_t { Simple1D, Freeform2D };

/// A state's motion: a clip, or a blend tree over other motions. Stored flat in the controller.
struct MotionNode {
    int clip = -1; // index into the controller's clips for a leaf; -1 for a tree
    BlendTreeType type = BlendTreeType::Simple1D;
    int parameterX = -1;
    int parameterY = -1;
    std::vector<int> children;        // node indices
    std::vector<float> thresholds;    // 1D, ascending
    std::vector<glm::vec2> positions; // 2D
};

struct AnimatorState {
    std::string name;
    int motion = -1; // node index; -1 plays nothing (a second long)
    float speed = 1;
    int speedParameter = -1;      // a float parameter multiplying the speed
    std::vector<int> transitions; // indices into the layer's transitions, in order
};

enum class LayerBlending : uint8_t { Override, Additive };

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1;
    LayerBlending blending = LayerBlending::Override;
    int defaultState = 0; // -1 when the layer has no states
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions; // checked before the current state's own
};

/// A clip with its weight in a sampled blend.
struct WeightedClip {
    int clip;
    float weight;
};

class AnimatorController : public Asset {
public:
    static constexpr const char* kAssetKind = "controller";
    static constexpr const char* kAnyStateName = "Any State";

    std::vector<AnimatorParameter> m_Parameters;
    std::vector<AnimatorLayer> m_Layers;
    std::vector<MotionNode> m_Motions;
    std::vector<std::shared_ptr<AnimationClip>> m_Clips; // each once

    /// Builds a controller from its document; clips are loaded by name through the asset database.
    /// Faults are logged naming `source` and the field; a faulty transition is dropped as a whole (a
    /// dropped condition would make it fire when it should not). Never null.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& doc, const std::string& source);
    static std::shared_ptr<AnimatorController> FromJsonText(std::string_view text, const std::string& source);
    /// Loads "animations/<name>.controller.json"; a missing or broken file gives an empty controller.
    static std::shared_ptr<AnimatorController> Load(const std::string& name);

    int FindParameter(std::string_view name) const;
    int FindLayer(std::string_view name) const;
    int FindState(int layer, std::string_view name) const;

    /// Every property any of its clips animates, laid out once for all animators using it.
    const BindingLayout& Layout() const;

    /// Appends the clips of `node` with their weights times `weight`, given parameter values by index.
    void GatherMotion(int node, float weight, const float* parameterValues,
                      std::vector<WeightedClip>& out) const;

private:
    mutable std::unique_ptr<BindingLayout> m_Layout;
};

/// Weights of a 1D blend at `x` over ascending `thresholds` (written to `out`, same size).
void BlendWeights1D(const std::vector<float>& thresholds, float x, float* out);
/// Weights of a freeform 2D blend at `p` (gradient bands: exact at each child, smooth between).
void BlendWeights2D(const std::vector<glm::vec2>& positions, glm::vec2 p, float* out);

} // namespace engine
