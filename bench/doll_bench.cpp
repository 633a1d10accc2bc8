// The family of dolls as their prefabs stand (every assets/prefabs/Doll_*.json, loaded by name):
//  - the animation pass over all of them at once (each its own idle variant, blinking at its own speed,
//    one dragged with its 2D blend tree driven by changing drag powers) against a bare loop that samples
//    the same curves into the same transforms with no controller in between;
//  - the same dolls at rest with their body controllers switched off (eyes and mouths still run),
//    against the bare loop of just those curves;
//  - a floor with four dolls drawn through the scene renderer against bare SDL_RenderGeometry of the
//    same quads (software renderer; a window when a display exists: xvfb-run -a -s
//    "-screen 0 1280x720x24" build/kivo_bench --benchmark_filter=Doll).
#include "bench_support.h"

#include "engine/animation/animation_module.h"
#include "engine/animation/animator.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/prefab.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;
/// The body controller's drag layer and its four idle variants (the doll draws one at start).
constexpr int kDragLayer = 3;
constexpr int kIdleVariants = 4;
/// Blink speeds are spread over 0.85..1.1 so the dolls close their eyes at different moments.
constexpr float kBlinkSpeedLow = 0.85f, kBlinkSpeedStep = 0.03f;
constexpr const char* kEyesPath = "Body1/Spine1/Spine2/Spine3/Head 1/Eyes";
constexpr const char* kMouthPath = "Body1/Spine1/Spine2/Spine3/Head 1/Mouth";

/// Every doll prefab of the asset roots, by name, sorted.
std::vector<std::string> DollPrefabNames() {
    std::set<std::string> names;
    for (const std::string& root : AssetDatabase::Roots()) {
        std::error_code ec;
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::path(root) / "prefabs", ec)) {
            const std::string file = e.path().filename().string();
            if (file.starts_with("Doll_") && file.ends_with(".json"))
                names.insert(file.substr(0, file.size() - 5));
        }
    }
    return {names.begin(), names.end()};
}

/// Drag powers as a finger moving a doll about gives them: both sweep -1..1, out of step.
glm::vec2 DragPower(int64_t frame) {
    const float t = float(frame) * kFrame;
    return {std::sin(t * 2.3f), 0.8f * std::cos(t * 1.7f)};
}

struct Doll {
    SceneObject* root = nullptr;
    Animator* body = nullptr;
    Animator* eyes = nullptr;
    Animator* mouth = nullptr;
    int idle = 0;
    float blinkSpeed = 1;
};

/// The dolls in a world of their own, each with its idle variant and blink speed; doll 0 is held (its
/// drag layer at weight 1).
struct Family {
    std::unique_ptr<World> world;
    std::vector<Doll> dolls;
    std::string error;

    explicit Family(World* into = nullptr, int count = -1, glm::vec3 first = {0, 0, 0},
                    float spacing = 1.8f) {
        LogCapture::SetEcho(false);
        if (!into) {
            world = std::make_unique<World>();
            into = world.get();
        }
        into->MakeCurrent();
        std::vector<std::string> names = DollPrefabNames();
        if (count >= 0 && int(names.size()) > count) names.resize(size_t(count));
        if (names.empty()) error = "no Doll_*.json under the asset roots' prefabs";
        for (size_t i = 0; i < names.size() && error.empty(); ++i) {
            auto prefab =
                std::dynamic_pointer_cast<Prefab>(AssetDatabase::Load(Prefab::kAssetKind, names[i]));
            SceneObject* o = prefab && prefab->Valid() ? Instantiate(*prefab) : nullptr;
            if (!o) {
                error = "cannot build prefab " + names[i];
                break;
            }
            o->SetPosition(first + glm::vec3(spacing * float(i), 0, 0));
            Doll d;
            d.root = o;
            d.body = o->GetComponent<Animator>();
            SceneObject* eyes = o->Find(kEyesPath);
            SceneObject* mouth = o->Find(kMouthPath);
            d.eyes = eyes ? eyes->GetComponent<Animator>() : nullptr;
            d.mouth = mouth ? mouth->GetComponent<Animator>() : nullptr;
            if (!d.body || !d.eyes) {
                error = names[i] + " has no body or eyes controller";
                break;
            }
            d.idle = int(i) % kIdleVariants;
            d.blinkSpeed = kBlinkSpeedLow + kBlinkSpeedStep * float(i);
            d.body->SetInteger("IdleIndex", d.idle);
            d.eyes->SetPlaybackSpeed(d.blinkSpeed);
            dolls.push_back(d);
        }
        if (!error.empty()) return;
        dolls[0].body->SetLayerWeight(kDragLayer, 1);
        into->Step(kFrame); // wakes, binds, first pose
    }

    void Drive(int64_t frame) {
        const glm::vec2 p = DragPower(frame);
        dolls[0].body->SetFloat("DragPowerHorizontal", p.x);
        dolls[0].body->SetFloat("DragPowerVertical", p.y);
    }
};

// ---- the bare loop -------------------------------------------------------------------------------

/// One animated property of one object, with the value it had before any animation.
struct BareTarget {
    SceneObject* object = nullptr;
    AnimProperty property{};
    glm::vec3 restPosition{0}, restEuler{0}, restScale{1};
    std::vector<std::shared_ptr<Asset>> sprites; // by sprite key, for sprite curves
};

/// The curves of one clip, each with the target it writes (an index into BareDoll::targets).
struct BareClip {
    const AnimationClip* clip = nullptr;
    std::vector<std::pair<const ClipCurve*, int>> curves;
};

/// What a hand-written doll animation would do: its clips resolved to objects once, sampled at their
/// times, blended by fixed rules (the held doll's drag clips by the 2D weights over the same
/// positions), written straight to the transforms.
struct BareDoll {
    std::vector<BareTarget> targets;
    std::vector<float> value, sum;
    BareClip idle, eyes, mouth;
    std::vector<BareClip> drag;
    std::vector<glm::vec2> dragAt;
    std::vector<float> dragWeight;
    double bodyTime = 0, eyesTime = 0, mouthTime = 0;
    float blinkSpeed = 1;

    int Target(SceneObject& root, const ClipCurve& c) {
        SceneObject* o = c.path.empty() ? &root : root.Find(c.path);
        for (size_t i = 0; i < targets.size(); ++i)
            if (targets[i].object == o && targets[i].property == c.property) return int(i);
        BareTarget t;
        t.object = o;
        t.property = c.property;
        if (o) {
            t.restPosition = o->LocalPosition();
            t.restEuler = o->LocalEulerAngles();
            t.restScale = o->LocalScale();
        }
        targets.push_back(std::move(t));
        value.push_back(0);
        sum.push_back(0);
        return int(targets.size()) - 1;
    }

    BareClip Resolve(SceneObject& root, const AnimationClip& clip) {
        BareClip b;
        b.clip = &clip;
        for (const ClipCurve& c : clip.m_Curves) {
            const int t = Target(root, c);
            if (c.property == AnimProperty::Sprite && targets[size_t(t)].sprites.empty())
                for (const std::string& name : clip.m_Sprites)
                    targets[size_t(t)].sprites.push_back(AssetDatabase::Load(Sprite::kAssetKind, name));
            b.curves.push_back({&c, t});
        }
        return b;
    }

    void Sample(const BareClip& c, double time, float weight) {
        const float local = c.clip->LocalTime(time * c.clip->m_Length);
        for (const auto& [curve, t] : c.curves) {
            value[size_t(t)] += weight * curve->Evaluate(local);
            sum[size_t(t)] += weight;
        }
    }

    void Write() {
        for (size_t i = 0; i < targets.size(); ++i) {
            const BareTarget& t = targets[i];
            if (!t.object || sum[i] <= 0) continue;
            const float v = value[i];
            switch (t.property) {
            case AnimProperty::EulerZ:
                t.object->SetLocalRotation(glm::angleAxis(glm::radians(v), glm::vec3(0, 0, 1)));
                break;
            case AnimProperty::ScaleY:
                t.object->SetLocalScale({t.restScale.x, v, t.restScale.z});
                break;
            case AnimProperty::PositionX:
                t.object->SetLocalPosition({v, t.restPosition.y, t.restPosition.z});
                break;
            case AnimProperty::PositionY:
                t.object->SetLocalPosition({t.restPosition.x, v, t.restPosition.z});
                break;
            case AnimProperty::Active:
                t.object->SetActive(v >= 0.5f);
                break;
            case AnimProperty::Sprite:
                if (auto* r = t.object->GetComponent<SpriteRenderer>()) {
                    const size_t k = size_t(std::lround(v));
                    if (k < t.sprites.size() && r->m_Sprite.Shared() != t.sprites[k])
                        r->SetSprite(std::dynamic_pointer_cast<Sprite>(t.sprites[k]));
                }
                break;
            default:
                break;
            }
        }
    }
};

/// The motion of the default state of `layer`.
int StateMotion(const AnimatorController& c, int layer) {
    const AnimatorLayer& l = c.m_Layers.at(size_t(layer));
    return l.states.at(size_t(l.defaultState)).motion;
}

/// The clip of the first layer's default state of `a`, resolved under `a`'s object.
BareClip StateClip(BareDoll& b, Animator& a) {
    const AnimatorController& c = *a.Controller();
    return b.Resolve(*a.Owner(), *c.m_Clips.at(size_t(c.m_Motions.at(size_t(StateMotion(c, 0))).clip)));
}

/// The clips the controllers of `family` play, pulled out once, and a loop that plays them.
struct BareFamily {
    std::vector<BareDoll> dolls;
    bool bodies = true;

    BareFamily(const Family& f, bool withBodies) : bodies(withBodies) {
        for (size_t i = 0; i < f.dolls.size(); ++i) {
            const Doll& d = f.dolls[i];
            BareDoll b;
            b.blinkSpeed = d.blinkSpeed;
            const AnimatorController& body = *d.body->Controller();
            // The states now playing: the idle variant of the blend tree, the open eyes, the neutral
            // mouth; and for the held doll every clip of the drag tree.
            std::vector<float> params(body.m_Parameters.size(), 0.f);
            params[size_t(body.FindParameter("IdleIndex"))] = float(d.idle);
            std::vector<WeightedClip> clips;
            body.GatherMotion(StateMotion(body, body.FindLayer("Idle")), 1, params.data(), clips);
            b.idle = b.Resolve(*d.root, *body.m_Clips[size_t(clips.at(0).clip)]);
            if (i == 0) {
                const MotionNode& tree = body.m_Motions[size_t(StateMotion(body, kDragLayer))];
                for (size_t c = 0; c < tree.children.size(); ++c) {
                    const int clip = body.m_Motions[size_t(tree.children[c])].clip;
                    b.drag.push_back(b.Resolve(*d.root, *body.m_Clips[size_t(clip)]));
                    b.dragAt.push_back(tree.positions[c]);
                }
            }
            b.dragWeight.resize(b.drag.size());
            b.eyes = StateClip(b, *d.eyes);
            if (d.mouth) b.mouth = StateClip(b, *d.mouth);
            dolls.push_back(std::move(b));
        }
    }

    // Out of line, so that a profiler can tell the bare frame apart.
    [[gnu::noinline]] void Frame(int64_t frame) {
        for (BareDoll& b : dolls) {
            std::fill(b.value.begin(), b.value.end(), 0.f);
            std::fill(b.sum.begin(), b.sum.end(), 0.f);
            b.eyesTime += kFrame * b.blinkSpeed / b.eyes.clip->m_Length;
            b.Sample(b.eyes, b.eyesTime, 1);
            if (b.mouth.clip) {
                b.mouthTime += kFrame / b.mouth.clip->m_Length;
                b.Sample(b.mouth, b.mouthTime, 1);
            }
            if (bodies) {
                b.bodyTime += kFrame / b.idle.clip->m_Length;
                b.Sample(b.idle, b.bodyTime, 1);
                if (!b.drag.empty()) {
                    // Held at full weight: the drag blend replaces the idle values it covers.
                    BlendWeights2D(b.dragAt, DragPower(frame), b.dragWeight.data());
                    for (const auto& c : b.drag)
                        for (const auto& [curve, t] : c.curves)
                            b.value[size_t(t)] = b.sum[size_t(t)] = 0;
                    for (size_t c = 0; c < b.drag.size(); ++c)
                        b.Sample(b.drag[c], b.bodyTime, b.dragWeight[c]);
                }
            }
            b.Write();
        }
    }
};

// ---- animation benchmarks ------------------------------------------------------------------------

enum class Anim { Controllers, Bare, RestingControllers, RestingBare };

void RunAnimation(benchmark::State& state, Anim mode) {
    Family f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    const bool resting = mode == Anim::RestingControllers || mode == Anim::RestingBare;
    if (resting) {
        f.dolls[0].body->SetLayerWeight(kDragLayer, 0);
        for (Doll& d : f.dolls)
            d.body->SetEnabled(false);
    }
    AnimationModule& module = AnimationModule::Of(*f.world);
    std::unique_ptr<BareFamily> bare;
    if (mode == Anim::Bare || mode == Anim::RestingBare) {
        bare = std::make_unique<BareFamily>(f, !resting);
        // The animators stop; the bare loop moves the same objects from here on.
        for (Doll& d : f.dolls)
            for (Animator* a : {d.body, d.eyes, d.mouth})
                if (a) a->SetEnabled(false);
    }
    int64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        if (bare) {
            bare->Frame(frame);
        } else {
            if (!resting) f.Drive(frame);
            module.AfterUpdate(*f.world);
        }
    }
    state.counters["dolls"] = double(f.dolls.size());
    state.counters["animators_running"] = double(module.ActiveCount());
}

void BM_DollsAnimate_Controllers(benchmark::State& s) {
    RunAnimation(s, Anim::Controllers);
}
void BM_DollsAnimate_Bare(benchmark::State& s) {
    RunAnimation(s, Anim::Bare);
}
void BM_DollsResting_Controllers(benchmark::State& s) {
    RunAnimation(s, Anim::RestingControllers);
}
void BM_DollsResting_Bare(benchmark::State& s) {
    RunAnimation(s, Anim::RestingBare);
}

BENCHMARK(BM_DollsAnimate_Controllers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DollsAnimate_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DollsResting_Controllers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DollsResting_Bare)->Unit(benchmark::kMicrosecond);

// ---- drawing a floor with four dolls -------------------------------------------------------------

constexpr int kFloorDolls = 4;
/// The floor picture and the view onto it, as the doll line-up scene frames them.
constexpr const char* kFloorSprite = "house/floor1_back";
constexpr float kFloorOrtho = 4.4f;
const glm::vec2 kFloorCamera{0, 3.9f};
const glm::vec3 kFloorAt{0, 0, 5}, kFirstDoll{-2.7f, 0.6f, 0};

struct FloorDraw {
    bench::BenchDevice dev; // declared first: outlives the stage and its textures
    std::unique_ptr<bench::SpriteStage> stage;
    std::unique_ptr<Family> family;
    bench::CapturedQuads quads;

    bool Open(benchmark::State& state, bool windowed) {
        if (!dev.Open(state, windowed, "doll bench")) return false;
        if (windowed && !dev.OnDisplay()) {
            state.SkipWithError("no display (SDL stand-in video driver): run under xvfb-run");
            return false;
        }
        stage = std::make_unique<bench::SpriteStage>(*dev.device, kFloorCamera, kFloorOrtho);
        World& w = *stage->world;
        SceneObject* floor = w.CreateObject("Floor");
        floor->SetPosition(kFloorAt);
        auto* r = floor->AddComponent<SpriteRenderer>();
        r->SetSprite(
            std::dynamic_pointer_cast<Sprite>(AssetDatabase::Load(Sprite::kAssetKind, kFloorSprite)));
        if (!r->GetSprite()) {
            state.SkipWithError("no floor picture");
            return false;
        }
        family = std::make_unique<Family>(&w, kFloorDolls, kFirstDoll, 1.8f);
        if (!family->error.empty()) {
            state.SkipWithError(family->error.c_str());
            return false;
        }
        quads = bench::CaptureMainCameraQuads(*stage->render, *dev.device, dev.device->OutputSize());
        stage->render->DrawFrame(); // binds every texture, warms the caches
        state.SetLabel(dev.Label());
        return true;
    }
};

void RunFloorDraw(benchmark::State& state, bool windowed, bool bare) {
    FloorDraw d;
    if (!d.Open(state, windowed)) return;
    d.dev.device->ResetStats();
    for (auto _ : state) {
        if (bare) {
            bench::DrawBareRuns(d.dev, d.quads.runs, d.quads.verts, d.quads.indices);
        } else {
            d.stage->render->DrawFrame();
            d.dev.device->Present();
        }
    }
    const double frames = double(state.iterations());
    if (bare) {
        state.counters["draw_calls/frame"] = double(d.quads.runs.size());
        state.counters["quads/frame"] = double(d.quads.verts.size() / 4);
        state.counters["uncaptured"] = d.quads.uncaptured;
    } else {
        state.counters["draw_calls/frame"] = double(d.dev.device->Stats().drawCalls) / frames;
        state.counters["quads/frame"] = double(d.dev.device->Stats().submissions) / frames;
    }
}

void BM_DollFloorDraw(benchmark::State& s) {
    RunFloorDraw(s, false, false);
}
void BM_DollFloorDraw_Bare(benchmark::State& s) {
    RunFloorDraw(s, false, true);
}
void BM_DollFloorDrawWindow(benchmark::State& s) {
    RunFloorDraw(s, true, false);
}
void BM_DollFloorDrawWindow_Bare(benchmark::State& s) {
    RunFloorDraw(s, true, true);
}

BENCHMARK(BM_DollFloorDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DollFloorDraw_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DollFloorDrawWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DollFloorDrawWindow_Bare)->Unit(benchmark::kMicrosecond);

} // namespace
