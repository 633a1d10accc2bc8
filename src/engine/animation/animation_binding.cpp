/*
 * Numbers the path and property pairs that clips animate, then carries poses of one float per slot
 * onto scene objects. AddClip fills the layout first, since Bind sizes its per-path and per-slot
 * arrays from it. Bind looks up objects and renderers, loads the sprites and takes the rest pose;
 * Apply and RestoreRest then need the same layout, because paths and slots are matched by index
 * alone. Objects and renderers are held as handles and resolved again in Apply, so one destroyed
 * after Bind is skipped.
 */
#include "engine/animation/animation_binding.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderers.h"

namespace engine {

namespace {

// The renderer properties clips animate live on the SpriteRenderer of the path's object.
namespace animrender {
// The casts in the helpers below rely on this lookup: a Component handed to them has to be the
// SpriteRenderer found here.
Component* FindRenderer(SceneObject& o) {
    return o.GetComponent<SpriteRenderer>();
}
std::shared_ptr<Asset> GetSprite(Component& r) {
    return static_cast<SpriteRenderer&>(r).m_Sprite.Shared();
}
// The dynamic cast yields null for an asset that is not a Sprite, so such an asset reaches the
// renderer as no sprite.
void SetSprite(Component& r, const std::shared_ptr<Asset>& sprite) {
    static_cast<SpriteRenderer&>(r).SetSprite(std::dynamic_pointer_cast<Sprite>(sprite));
}
Color GetColor(Component& r) {
    return static_cast<SpriteRenderer&>(r).m_Color;
}
void SetColor(Component& r, const Color& c) {
    static_cast<SpriteRenderer&>(r).m_Color = c;
}
std::shared_ptr<Asset> LoadSprite(const std::string& name) {
    return AssetDatabase::Load(Sprite::kAssetKind, name);
}
} // namespace animrender

// Finds or appends a path; an index stays valid once given because paths are not removed.
// Appending may reallocate `paths`, so no reference into it may be held across this call.
int PathIndex(BindingLayout& layout, const std::string& path) {
    for (size_t i = 0; i < layout.paths.size(); ++i)
        if (layout.paths[i].path == path) return (int)i;
    layout.paths.push_back({});
    layout.paths.back().path = path;
    return (int)layout.paths.size() - 1;
}

// Returns a reference so that SlotFor can both test the slot and fill it in place. A new
// AnimProperty needs a case here, or it would share the slot of Active.
int& SlotRef(BindingLayout::PathSlots& p, AnimProperty prop) {
    switch (prop) {
    case AnimProperty::PositionX:
        return p.position[0];
    case AnimProperty::PositionY:
        return p.position[1];
    case AnimProperty::PositionZ:
        return p.position[2];
    case AnimProperty::EulerX:
        return p.euler[0];
    case AnimProperty::EulerY:
        return p.euler[1];
    case AnimProperty::EulerZ:
        return p.euler[2];
    case AnimProperty::ScaleX:
        return p.scale[0];
    case AnimProperty::ScaleY:
        return p.scale[1];
    case AnimProperty::ScaleZ:
        return p.scale[2];
    case AnimProperty::Active:
        return p.active;
    case AnimProperty::Sprite:
        return p.sprite;
    case AnimProperty::ColorR:
        return p.color[0];
    case AnimProperty::ColorG:
        return p.color[1];
    case AnimProperty::ColorB:
        return p.color[2];
    case AnimProperty::ColorA:
        return p.color[3];
    }
    return p.active; // not reached
}

// Hands out slot numbers in order of first use, so `slots[n]` describes slot n. A second clip
// animating the same path and property gets the existing number, which lets poses of different
// clips line up.
int SlotFor(BindingLayout& layout, int path, AnimProperty prop) {
    int& s = SlotRef(layout.paths[path], prop);
    if (s < 0) {
        s = (int)layout.slots.size();
        layout.slots.push_back({path, prop});
    }
    return s;
}

bool IsEuler(AnimProperty p) {
    return p == AnimProperty::EulerX || p == AnimProperty::EulerY || p == AnimProperty::EulerZ;
}

// QuatFromEuler's rotation (z, then x, then y) in closed form, skipping the trigonometry of zero angles:
// rigs mostly turn their bones about z alone, and this runs for every bone every frame.
glm::quat RotationFromEuler(const glm::vec3& degrees) {
    float c[3], s[3];
    for (int i = 0; i < 3; ++i) {
        if (degrees[i] == 0) {
            c[i] = 1;
            s[i] = 0;
        } else {
            const float h = glm::radians(degrees[i]) * 0.5f;
            c[i] = std::cos(h);
            s[i] = std::sin(h);
        }
    }
    const float cx = c[0], sx = s[0], cy = c[1], sy = s[1], cz = c[2], sz = s[2];
    return glm::quat(cy * cx * cz + sy * sx * sz, cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz,
                     cy * cx * sz - sy * sx * cz);
}

// The colour bit comes with the renderer bit, since UsesRenderer also looks at the colour slots;
// Apply depends on this when it tests colour after renderer. A path with sprite and colour curves
// gives 8 + 16 = 24.
uint8_t GroupsOf(const BindingLayout::PathSlots& ps) {
    auto any = [](const int* slots, int n) {
        return std::any_of(slots, slots + n, [](int s) { return s >= 0; });
    };
    uint8_t g = 0;
    if (any(ps.position, 3)) g |= PoseBinding::kPositionGroup;
    if (any(ps.euler, 3)) g |= PoseBinding::kEulerGroup;
    if (any(ps.scale, 3)) g |= PoseBinding::kScaleGroup;
    if (ps.UsesRenderer()) g |= PoseBinding::kRendererGroup;
    if (any(ps.color, 4)) g |= PoseBinding::kColorGroup;
    if (ps.active >= 0) g |= PoseBinding::kActiveGroup;
    return g;
}

// Null stamps mean a full pose, where any slot that exists counts as written. The slot test comes
// first because -1 must not index the stamps.
bool Touched(const uint32_t* stamps, uint32_t stamp, int slot) {
    return slot >= 0 && (!stamps || stamps[slot] == stamp);
}

} // namespace

// The new clip's number is its position in `clips`. Slots given to earlier clips keep their
// numbers, so their curveSlot tables remain valid.
void BindingLayout::AddClip(const AnimationClip& clip) {
    ClipSlots cs;
    cs.curveSlot.reserve(clip.m_Curves.size());
    for (const ClipCurve& c : clip.m_Curves) {
        const int path = PathIndex(*this, c.path);
        // One Euler curve claims all three slots, as Apply reads the three without checking for
        // -1. In an empty layout a lone EulerZ curve creates slots 0, 1 and 2 and is itself mapped
        // to slot 2.
        if (IsEuler(c.property)) {
            SlotFor(*this, path, AnimProperty::EulerX);
            SlotFor(*this, path, AnimProperty::EulerY);
            SlotFor(*this, path, AnimProperty::EulerZ);
        }
        const int slot = SlotFor(*this, path, c.property);
        // Two curves can meet in one slot, for example localEulerAngles.z and localRotation.z on
        // the same path, as both names parse to EulerZ.
        if (std::find(cs.curveSlot.begin(), cs.curveSlot.end(), slot) != cs.curveSlot.end())
            cs.distinctSlots = false;
        cs.curveSlot.push_back(slot);
    }
    // Clips number their sprites separately, so this builds a map into the shared list. With
    // layout sprites A, B and clip sprites B, C, the list becomes A, B, C and the map 1, 2.
    for (const std::string& name : clip.m_Sprites) {
        auto it = std::find(sprites.begin(), sprites.end(), name);
        if (it == sprites.end()) it = sprites.insert(sprites.end(), name);
        cs.spriteIndex.push_back((int)(it - sprites.begin()));
    }
    clips.push_back(std::move(cs));
}

// An index outside the clip's sprite list becomes -1, which Apply turns into the object's own
// sprite. With the map 1, 2, curve value 1 gives slot value 2.
float BindingLayout::SlotValue(int clip, const ClipCurve& curve, float v) const {
    if (curve.property != AnimProperty::Sprite) return v;
    const auto& map = clips[clip].spriteIndex;
    const int i = (int)v;
    return i >= 0 && i < (int)map.size() ? (float)map[i] : -1.f;
}

// Drops the shared sprite references and the rest pose without touching the objects. Call
// RestoreRest beforehand if they should return to rest.
void PoseBinding::Clear() {
    m_Objects.clear();
    m_Renderers.clear();
    m_Rest.clear();
    m_RestSprites.clear();
    m_Sprites.clear();
    m_EulerCache.clear();
    m_Groups.clear();
    m_Bound = false;
}

// The rest pose is whatever the objects hold at this moment, so binding again while a pose is
// applied would record that pose as rest.
void PoseBinding::Bind(const BindingLayout& layout, SceneObject& root, const std::string& owner) {
    Clear();
    m_Bound = true;
    const size_t np = layout.paths.size();
    m_Objects.resize(np);
    m_Renderers.resize(np);
    m_RestSprites.resize(np);
    m_EulerCache.assign(np, EulerCache{});
    m_Groups.assign(np, 0);
    m_Rest.assign(layout.slots.size(), 0.f);
    // Loaded in layout order, so that a sprite slot's value indexes m_Sprites directly.
    for (const std::string& name : layout.sprites)
        m_Sprites.push_back(animrender::LoadSprite(name));

    for (size_t p = 0; p < np; ++p) {
        const auto& ps = layout.paths[p];
        // The empty path stands for the animated root itself.
        SceneObject* o = ps.path.empty() ? &root : root.Find(ps.path);
        if (!o) {
            LogWarning(owner + ": child \"" + ps.path + "\" of \"" + root.Path() +
                       "\" does not exist; its animation curves do nothing");
            continue;
        }
        m_Objects[p] = o->GetHandle();
        // Set once the object is found; a missing path keeps 0 and Apply passes over it.
        m_Groups[p] = GroupsOf(ps);
        const glm::vec3 pos = o->LocalPosition();
        const glm::vec3 euler = o->LocalEulerAngles();
        const glm::vec3 scale = o->LocalScale();
        for (int c = 0; c < 3; ++c) {
            if (ps.position[c] >= 0) m_Rest[ps.position[c]] = pos[c];
            if (ps.euler[c] >= 0) m_Rest[ps.euler[c]] = euler[c];
            if (ps.scale[c] >= 0) m_Rest[ps.scale[c]] = scale[c];
        }
        if (ps.active >= 0) m_Rest[ps.active] = o->ActiveSelf() ? 1.f : 0.f;
        if (!ps.UsesRenderer()) continue;
        Component* r = animrender::FindRenderer(*o);
        if (!r) {
            LogWarning(owner + ": \"" + o->Path() +
                       "\" has no SpriteRenderer; its sprite and colour curves do nothing");
            continue;
        }
        m_Renderers[p] = r->GetHandle();
        if (ps.sprite >= 0) {
            // The object's own sprite need not be among the layout's, so it has no index. -1 marks
            // it, and the shared pointer kept beside it holds it in memory until Clear.
            m_Rest[ps.sprite] = -1.f;
            m_RestSprites[p] = animrender::GetSprite(*r);
        }
        const Color col = animrender::GetColor(*r);
        const float rgba[4] = {col.r, col.g, col.b, col.a};
        for (int c = 0; c < 4; ++c)
            if (ps.color[c] >= 0) m_Rest[ps.color[c]] = rgba[c];
    }
}

void PoseBinding::Apply(const BindingLayout& layout, const float* pose, const uint32_t* stamps,
                        uint32_t stamp) {
    if (!m_Bound) return;
    // Taking the smallest size keeps paths added to the layout after Bind from indexing past the
    // bound arrays.
    const size_t np = std::min({layout.paths.size(), m_Objects.size(), m_Groups.size()});
    // Transforms and renderers first; activation runs callbacks, so it goes after all of them.
    for (size_t p = 0; p < np; ++p) {
        const uint8_t groups = m_Groups[p];
        if (!(groups & (kPositionGroup | kEulerGroup | kScaleGroup | kRendererGroup))) continue;
        auto* o = static_cast<SceneObject*>(ResolveHandle(m_Objects[p]));
        if (!o) continue;
        const auto& ps = layout.paths[p];

        if (groups & kPositionGroup) {
            bool any = false;
            // Starting from the live value lets components without a written slot pass through
            // unchanged.
            glm::vec3 v = o->LocalPosition();
            for (int c = 0; c < 3; ++c)
                if (Touched(stamps, stamp, ps.position[c])) {
                    v[c] = pose[ps.position[c]];
                    any = true;
                }
            if (any && v != o->LocalPosition()) o->SetLocalPosition(v);
        }

        if (groups & kEulerGroup) {
            // A path with any Euler curve has all three slots: a full pose sets all of them.
            glm::vec3 e(pose[ps.euler[0]], pose[ps.euler[1]], pose[ps.euler[2]]);
            // With stamps, axes not written this time take the object's live angles, read at most
            // once. If just z is stamped, the first pass fills e.x and e.y from live and the third
            // sets `any`. If none is stamped, `any` stays false and no rotation is built.
            bool any = !stamps;
            if (stamps) {
                bool haveLive = false;
                for (int c = 0; c < 3; ++c) {
                    if (Touched(stamps, stamp, ps.euler[c])) {
                        any = true;
                    } else if (!haveLive) {
                        const glm::vec3 live = o->LocalEulerAngles();
                        for (int k = 0; k < 3; ++k)
                            if (!Touched(stamps, stamp, ps.euler[k])) e[k] = live[k];
                        haveLive = true;
                    }
                }
            }
            if (any) {
                // Bones mostly hold an angle over several frames (or sit at rest): the last rotation
                // built for the same angles is reused.
                EulerCache& cache = m_EulerCache[p];
                if (e != cache.degrees) {
                    cache.degrees = e;
                    cache.rotation = RotationFromEuler(e);
                }
                // q and -q are the same rotation, hence the absolute dot product. The threshold
                // also leaves out turns below roughly 0.05 degrees.
                const glm::quat q = cache.rotation;
                // Same rotation (either sign of the quaternion): leave the cached matrices alone.
                if (std::abs(glm::dot(q, o->LocalRotation())) < 1.f - 1e-7f) o->SetLocalRotation(q);
            }
        }

        if (groups & kScaleGroup) {
            bool any = false;
            glm::vec3 v = o->LocalScale();
            for (int c = 0; c < 3; ++c)
                if (Touched(stamps, stamp, ps.scale[c])) {
                    v[c] = pose[ps.scale[c]];
                    any = true;
                }
            if (any && v != o->LocalScale()) o->SetLocalScale(v);
        }

        if (!(groups & kRendererGroup)) continue;
        Component* r = static_cast<Component*>(ResolveHandle(m_Renderers[p]));
        if (!r) continue;
        if (Touched(stamps, stamp, ps.sprite)) {
            // Rounding recovers the whole index from its float. -1 or an index past the list
            // selects the sprite recorded by Bind.
            const int i = (int)std::lround(pose[ps.sprite]);
            const std::shared_ptr<Asset>& s =
                i >= 0 && i < (int)m_Sprites.size() ? m_Sprites[i] : m_RestSprites[p];
            if (animrender::GetSprite(*r) != s) animrender::SetSprite(*r, s);
        }
        // The colour is copied, changed channel by channel and stored once, and not at all if
        // every written channel already matches.
        if (!(groups & kColorGroup)) continue;
        bool any = false;
        Color col = animrender::GetColor(*r);
        float* rgba[4] = {&col.r, &col.g, &col.b, &col.a};
        for (int c = 0; c < 4; ++c)
            if (Touched(stamps, stamp, ps.color[c]) && *rgba[c] != pose[ps.color[c]]) {
                *rgba[c] = pose[ps.color[c]];
                any = true;
            }
        if (any) animrender::SetColor(*r, col);
    }
    for (size_t p = 0; p < np; ++p) {
        if (!(m_Groups[p] & kActiveGroup)) continue;
        const int s = layout.paths[p].active;
        if (!Touched(stamps, stamp, s)) continue;
        // The handle is resolved just before the call because a callback of an earlier activation
        // may have destroyed this object. Values from 0.5 up mean active, matching the 1 and 0
        // that Bind records.
        if (auto* o = static_cast<SceneObject*>(ResolveHandle(m_Objects[p]))) o->SetActive(pose[s] >= 0.5f);
    }
}

// A call without stamps writes all slots, so sprites go back through their -1 and activation again
// comes last.
void PoseBinding::RestoreRest(const BindingLayout& layout) {
    if (m_Bound && !m_Rest.empty()) Apply(layout, m_Rest.data());
}

} // namespace engine
