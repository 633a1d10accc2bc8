#pragma once
// From clip curves to the objects they move. A layout numbers every (child path, property) a set of
// clips animates; it depends on the clips only, so one controller shares it among all its animators.
// A binding resolves the layout's paths under one animated object once, records the rest pose, and
// writes poses back without any search by name.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/handle.h"

namespace engine {

class SceneObject;
class Component;

struct BindingLayout {
    /// Slots of one child path; -1 where nothing is animated. A path with any Euler curve gets all three
    /// Euler slots, so a rotation is always rebuilt from one consistent set of angles.
    struct PathSlots {
        std::string path;
        int position[3] = {-1, -1, -1};
        int euler[3] = {-1, -1, -1};
        int scale[3] = {-1, -1, -1};
        int active = -1;
        int sprite = -1;
        int color[4] = {-1, -1, -1, -1};
        bool UsesRenderer() const {
            return sprite >= 0 || color[0] >= 0 || color[1] >= 0 || color[2] >= 0 || color[3] >= 0;
        }
    };
    struct Slot {
        int path;
        AnimProperty property;
    };
    /// Per clip: the slot of each curve, and the layout sprite index of each of the clip's sprite names.
    struct ClipSlots {
        std::vector<int> curveSlot;
        std::vector<int> spriteIndex;
        bool distinctSlots = true; // no two curves of the clip drive the same slot
    };

    std::vector<PathSlots> paths;
    std::vector<Slot> slots;
    std::vector<std::string> sprites;
    std::vector<ClipSlots> clips;

    /// Adds the curves of `clip` as clip number clips.size().
    void AddClip(const AnimationClip& clip);
    int SlotCount() const { return (int)slots.size(); }
    bool IsDiscrete(int slot) const { return engine::IsDiscrete(slots[slot].property); }
    /// The value a curve of clip `clip` gives to its slot: sprite keys are renumbered into the layout.
    float SlotValue(int clip, const ClipCurve& curve, float curveValue) const;
};

class PoseBinding {
public:
    /// What a bound path animates, found once at bind time so a pose skips what a path lacks.
    enum Group : uint8_t {
        kPositionGroup = 1,
        kEulerGroup = 2,
        kScaleGroup = 4,
        kRendererGroup = 8, // sprite or colour
        kColorGroup = 16,
        kActiveGroup = 32,
    };

    /// Finds the layout's paths under `root` once and records their current values as the rest pose.
    /// Missing paths and renderers are reported once here, naming `owner`; their curves do nothing.
    void Bind(const BindingLayout& layout, SceneObject& root, const std::string& owner);
    void Clear();
    bool IsBound() const { return m_Bound; }
    /// One value per slot; sprite slots hold -1 (the object's own sprite at bind time).
    const std::vector<float>& Rest() const { return m_Rest; }
    /// Writes `pose` (one value per slot) to the bound objects that still live. With `stamps`, only slots
    /// whose stamp equals `stamp` are written and the others keep what the object has now. Values equal
    /// to the object's own are not written again. Activation is written last: it runs callbacks.
    void Apply(const BindingLayout& layout, const float* pose, const uint32_t* stamps = nullptr,
               uint32_t stamp = 0);
    /// Writes the rest pose back.
    void RestoreRest(const BindingLayout& layout);

private:
    /// The rotation last built from a path's Euler angles (NaN angles: none yet).
    struct EulerCache {
        glm::vec3 degrees{std::numeric_limits<float>::quiet_NaN()};
        glm::quat rotation{1, 0, 0, 0};
    };

    std::vector<Handle> m_Objects;   // per path
    std::vector<Handle> m_Renderers; // per path; null handle when the path animates no renderer property
    std::vector<float> m_Rest;
    std::vector<std::shared_ptr<Asset>> m_RestSprites; // per path
    std::vector<std::shared_ptr<Asset>> m_Sprites;     // per layout sprite
    std::vector<EulerCache> m_EulerCache;              // per path
    std::vector<uint8_t> m_Groups;                     // per path; 0 for a path not found
    bool m_Bound = false;
};

} // namespace engine
