/*
 * Emits, moves and draws pooled 2D particles. LateUpdate hands the frame time to Simulate, which
 * first ages and moves the live particles, then runs the cycle clock through RunEmission and
 * EmitOne, so a newcomer is not advanced twice in one frame. Live particles fill the first m_Count
 * slots of m_Pool, and a dead one is overwritten by the last live one, so an index does not keep
 * naming the same particle. EnsurePool and m_Gravity must be up to date before EmitOne runs;
 * Simulate and Emit see to both. Draw and GetBounds share the position, size and aspect helpers,
 * so the box follows what is drawn.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

#include <glm/gtc/quaternion.hpp>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kGravity = 9.81f;
// A cycle of no length would loop forever within one frame.
constexpr float kShortestDuration = 0.01f;
// Must stay above zero: ColorOf and SizeOf divide the age by the lifetime.
constexpr float kShortestLifetime = 1e-4f;
// Far beyond any effect of the game; a typo of a few zeros must not eat memory.
constexpr int kMostParticles = 100000;
// One frame never runs more cycles than this (a 0.01 s loop in a 1/3 s frame is 34).
constexpr int kMostCyclesPerFrame = 1000;

// Bits of m_Warned, so each needs its own power of two, within the eight bits of that field.
enum WarnBit : int { kWarnMax = 1, kWarnDuration = 2 };

uint32_t SeedState(int seed) {
    // splitmix32: neighbouring seeds give unrelated sequences; never zero for xorshift.
    uint32_t z = uint32_t(seed) + 0x9E3779B9u;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    z ^= z >> 16;
    // A zero state would stay zero through the shifts and xors of Random01, and each range would
    // then yield its min for good.
    return z ? z : 0x6D2B79F5u;
}

// Counter-clockwise with x right and y up, z kept: (0, 1, 0) turned by 90 degrees gives (-1, 0,
// 0).
glm::vec3 RotateZ(const glm::vec3& d, float degrees) {
    const float a = glm::radians(degrees);
    const float c = std::cos(a), s = std::sin(a);
    return {d.x * c - d.y * s, d.x * s + d.y * c, d.z};
}

Color Mul(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

} // namespace

// ---- fields -------------------------------------------------------------------------------------------

void ParticleMain::Fields(FieldVisitor& v) {
    v.Field("duration", duration);
    v.Field("looping", looping);
    v.Field("playOnAwake", playOnAwake);
    v.Field("startLifetime", startLifetime);
    v.Field("startSpeed", startSpeed);
    v.Field("startSize", startSize);
    v.Field("startRotation", startRotation);
    v.Field("startColor", startColor);
    v.Field("gravityModifier", gravityModifier);
    v.Field("drag", drag);
    v.Field("simulationSpace", simulationSpace);
    v.Field("maxParticles", maxParticles);
    v.Field("randomSeed", randomSeed);
}

void ParticleShape::Fields(FieldVisitor& v) {
    v.Field("kind", kind);
    v.Field("radius", radius);
    v.Field("angle", angle);
    v.Field("boxSize", boxSize);
    v.Field("direction", direction);
    v.Field("randomDirection", randomDirection);
}

void ParticleRendering::Fields(FieldVisitor& v) {
    v.Field("sprite", sprite);
    v.Field("texture", texture);
    v.Field("blend", blend);
}

// Visits the settings only; the pool, the cycle clock and the random state are left out.
void ParticleSystem::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    v.Field("main", main);
    v.Field("emission", emission);
    v.Field("shape", shape);
    v.Field("colorOverLifetime", colorOverLifetime);
    v.Field("sizeOverLifetime", sizeOverLifetime);
    v.Field("rotationOverLifetime", rotationOverLifetime);
    v.Field("rendering", rendering);
}

// ---- playback -----------------------------------------------------------------------------------------

void ParticleSystem::Play() {
    // A system paused in mid-play resumes with its clock and random state untouched. One paused
    // while stopped falls through and starts a new cycle.
    if (m_Paused) {
        m_Paused = false;
        if (m_Playing) return;
    }
    // A one-shot past its duration no longer counts as emitting, even with particles still in
    // flight, so Play() restarts it and those particles live on beside the new ones.
    if (IsEmitting()) return;
    Restart();
}

void ParticleSystem::Restart() {
    m_Playing = true;
    m_Paused = false;
    m_Time = 0;
    m_RateCarry = 0;
    // main.randomSeed is read only here, so a changed seed takes effect at the next start, not in
    // the middle of a cycle.
    m_Rng = SeedState(int(StreamSeed("particles", uint32_t(main.randomSeed))));
    m_BurstFired.assign(emission.bursts.size(), 0);
}

void ParticleSystem::Stop(bool clear) {
    m_Playing = false;
    // Simulate returns early while paused, so without this the particles left by a stop would hang
    // in place instead of finishing their lives.
    m_Paused = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    m_Count = 0;
}

void ParticleSystem::Pause() {
    m_Paused = true;
}

bool ParticleSystem::InCycle() const {
    // Applies the same floor as Duration() but without its warning, which this const method could
    // not record in m_Warned.
    return m_Playing && (main.looping || m_Time < double(std::max(main.duration, kShortestDuration)));
}

// These start with age 0 exactly on the shape. The next Simulate ages them by its whole dt, even
// when it comes later in the same frame. A zero or negative count emits nothing.
void ParticleSystem::Emit(int count) {
    EnsurePool();
    m_Gravity = LocalGravity();
    for (int i = 0; i < count && m_Count < int(m_Pool.size()); ++i)
        EmitOne(0);
}

// Affects births from now on; live particles keep the colour stored in them when they were
// emitted.
void ParticleSystem::SetStartColor(const Color& c) {
    main.startColor.mode = ParticleColorMode::Constant;
    main.startColor.color = c;
    main.startColor.color2 = c;
}

void ParticleSystem::SetStartSize(float min, float max) {
    main.startSize = {min, max};
}

void SetEmissionEnabled(ParticleSystem* ps, bool enabled) {
    if (ps) ps->SetEmissionEnabled(enabled);
}
void SetStartColor(ParticleSystem* ps, const Color& c) {
    if (ps) ps->SetStartColor(c);
}
void SetStartSize(ParticleSystem* ps, float min, float max) {
    if (ps) ps->SetStartSize(min, max);
}

// ---- lifecycle ----------------------------------------------------------------------------------------

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    // Shown again, an effect starts afresh rather than resuming a half-finished burst.
    Stop(true);
}

void ParticleSystem::LateUpdate() {
    if (World* w = GetWorld()) Simulate(w->GetTime().deltaTime);
}

// ---- simulation ---------------------------------------------------------------------------------------

void ParticleSystem::Warn(int bit, const std::string& text) {
    // Simulate reaches the callers each frame, so without the bit one bad setting would fill the
    // log.
    if (m_Warned & bit) return;
    m_Warned |= uint8_t(bit);
    LogWarning("ParticleSystem on '" + (Owner() ? Owner()->Path() : std::string("?")) + "': " + text);
}

float ParticleSystem::Duration() {
    if (!(main.duration >= kShortestDuration)) { // NaN too
        Warn(kWarnDuration, "main.duration " + std::to_string(main.duration) + " is too short; using " +
                                std::to_string(kShortestDuration) + " s");
        return kShortestDuration;
    }
    return main.duration;
}

void ParticleSystem::EnsurePool() {
    int want = main.maxParticles;
    if (want < 0 || want > kMostParticles) {
        Warn(kWarnMax, "main.maxParticles " + std::to_string(want) + " is outside 0.." +
                           std::to_string(kMostParticles) + "; clamped");
        want = std::clamp(want, 0, kMostParticles);
    }
    // Runs only when the limit changes, so an ordinary frame does not allocate here. Lowering it
    // from 80 to 50 with 80 alive drops the last 30 slots, and m_Count must follow or later loops
    // would read past the end.
    if (int(m_Pool.size()) != want) {
        m_Pool.resize(size_t(want));
        m_Pool.shrink_to_fit();
        m_Count = std::min(m_Count, want);
    }
    // Follows a burst list edited during play. An added burst starts unfired, and if its time has
    // already passed it fires at the next step.
    if (m_BurstFired.size() != emission.bursts.size()) m_BurstFired.resize(emission.bursts.size(), 0);
}

// A xorshift step whose top 24 bits are divided by 2^24. A float holds 24 bits exactly, so the
// result is in 0..1 with 1 itself never reached.
float ParticleSystem::Random01() {
    m_Rng ^= m_Rng << 13;
    m_Rng ^= m_Rng >> 17;
    m_Rng ^= m_Rng << 5;
    return float(m_Rng >> 8) * (1.0f / 16777216.0f);
}

// Takes one draw even when min equals max, so widening a fixed value into a range does not shift
// the picks that follow. A min above max still gives values between the two.
float ParticleSystem::RandomRange(const ParticleRange& r) {
    return r.min + (r.max - r.min) * Random01();
}

glm::vec3 ParticleSystem::LocalGravity() const {
    const glm::vec3 g{0, -kGravity * main.gravityModifier, 0};
    if (main.simulationSpace == ParticleSpace::World || !Owner() || g.y == 0) return g;
    // Local positions pass through LocalToWorld when read, so gravity goes through the inverse
    // first and still pulls along world -y. With the emitter turned 90 degrees counter-clockwise,
    // (0, -9.81, 0) becomes (-9.81, 0, 0). The 3x3 part leaves out translation, which must not
    // affect a direction.
    const glm::mat3 m(Owner()->LocalToWorld());
    const float det = glm::determinant(m);
    // An emitter scaled to nothing on some axis has no inverse; dividing by its determinant would
    // put infinities or NaN into the velocities.
    if (std::fabs(det) < 1e-12f) return glm::vec3(0);
    return glm::inverse(m) * g;
}

void ParticleSystem::Advance(Particle& p, float dt, const glm::vec3& gravity) const {
    // Velocity changes before position, so the move already uses this step's gravity and drag.
    p.velocity += gravity * dt;
    // The exponential gives the same slowdown for one long step as for two half steps and cannot
    // reverse the motion: drag 2 over 0.5 s keeps exp(-1), about 37% of the speed.
    if (main.drag > 0) p.velocity *= std::exp(-main.drag * dt);
    p.position += p.velocity * dt;
    if (rotationOverLifetime.enabled) p.rotation += p.angularVelocity * dt;
}

void ParticleSystem::EmitOne(float preAge) {
    if (m_Count >= int(m_Pool.size())) return;
    // Every pick is drawn, used or not, so a particle's randomness does not depend on its pre-age.
    float lifetime = RandomRange(main.startLifetime);
    if (!(lifetime >= kShortestLifetime)) lifetime = kShortestLifetime; // NaN too: it must end
    const float speed = RandomRange(main.startSpeed);
    const float size = RandomRange(main.startSize);
    const float rotation = RandomRange(main.startRotation);
    const float spin = RandomRange(rotationOverLifetime.angularVelocity);
    const float colorPick = Random01();
    // Separate variables fix the order of the draws; as arguments of one call their order would be
    // unspecified. Moving or inserting a draw changes the particles a given seed produces.
    const float s1 = Random01(), s2 = Random01(), s3 = Random01();
    const float dirPick = Random01();
    // Born and dead within the same frame: it has used its draws but takes no slot.
    if (preAge >= lifetime) return;

    glm::vec3 axis = shape.direction;
    const float len = glm::length(axis);
    // A zero direction has no length to divide by, so it falls back to straight up.
    axis = len > 1e-6f ? axis / len : glm::vec3(0, 1, 0);

    glm::vec3 pos(0), dir = axis;
    switch (shape.kind) {
    case ParticleShapeKind::Point:
        break;
    case ParticleShapeKind::Circle: {
        const float a = 2 * kPi * s1;
        const glm::vec3 out{std::cos(a), std::sin(a), 0};
        // The root evens out the density: a quarter of the disc's area lies within half the
        // radius, and s2 = 0.25 gives just that half.
        pos = out * (shape.radius * std::sqrt(s2)); // uniform over the disc
        dir = out;
        break;
    }
    case ParticleShapeKind::Cone: {
        // Perpendicular to the axis in the xy plane; an upward axis gives (-1, 0, 0). An axis
        // along z leaves nothing to normalise and takes x instead.
        glm::vec3 across{-axis.y, axis.x, 0};
        const float al = glm::length(across);
        across = al > 1e-6f ? across / al : glm::vec3(1, 0, 0);
        // One pick sets both place and tilt, so paths fan out without crossing. With an upward
        // axis, radius 1 and angle 25, s1 = 0.75 gives u = 0.5: half a unit to the left, leaning
        // 12.5 degrees left. Flipping the sign of `across` alone would make them converge.
        const float u = s1 * 2 - 1;
        pos = across * (u * shape.radius);
        dir = RotateZ(axis, u * shape.angle);
        break;
    }
    case ParticleShapeKind::Box:
        pos = glm::vec3(s1 - 0.5f, s2 - 0.5f, s3 - 0.5f) * shape.boxSize;
        break;
    }
    // Replaces only the direction; the starting place from the shape stays.
    if (shape.randomDirection) {
        const float a = 2 * kPi * dirPick;
        dir = {std::cos(a), std::sin(a), 0};
    }
    // Position and direction must be in the space m_Gravity is given in before Advance combines
    // them.
    if (main.simulationSpace == ParticleSpace::World && Owner()) {
        pos = Owner()->TransformPoint(pos);
        dir = Owner()->TransformDirection(dir);
    }

    // The check at the top guarantees room. The slot may hold a dead particle's values, so each
    // field of Particle has to be written below.
    Particle& p = m_Pool[size_t(m_Count++)];
    p.position = pos;
    p.velocity = dir * speed;
    p.size = size;
    p.rotation = rotation;
    p.angularVelocity = spin;
    p.lifetime = lifetime;
    const ParticleColor& sc = main.startColor;
    switch (sc.mode) {
    case ParticleColorMode::RandomBetweenTwo:
        // One pick serves all the channels, so the result lies on the line between the two
        // colours.
        p.color = Color::Lerp(sc.color, sc.color2, colorPick);
        break;
    case ParticleColorMode::RandomFromPalette:
        // A pick of 0.7 from three colours gives 2.1, so index 2; the min caps the index at the
        // last entry.
        p.color = sc.palette.empty()
                      ? sc.color
                      : sc.palette[std::min(sc.palette.size() - 1, size_t(colorPick * sc.palette.size()))];
        break;
    default:
        p.color = sc.color;
        break;
    }
    // Moves the newcomer in one step to where its age puts it. Simulate has already moved the
    // older particles, so nothing else advances it this frame.
    Advance(p, preAge, m_Gravity);
    p.age = preAge;
}

// Covers the part `from`..`to` of one cycle; `after` is the frame time still left beyond `to`,
// which newcomers must have lived through as well.
void ParticleSystem::RunEmission(double from, double to, double after) {
    // Bursts passed while emission is off are skipped, not saved up.
    const bool on = emission.enabled;
    for (size_t i = 0; i < emission.bursts.size(); ++i) {
        const ParticleBurst& b = emission.bursts[i];
        // The flag, not a comparison with `from`, prevents repeats, so a burst exactly on the
        // border of two steps fires once. The test includes `to`, which lets a burst at time 0
        // fire in a step of no length.
        if (m_BurstFired[i] || double(b.time) > to) continue;
        m_BurstFired[i] = 1;
        if (!on) continue;
        // In a 1 s loop at 0.9 with a 0.3 s frame, a burst at 0.95 gets 1.0 - 0.95 + 0.2 = 0.25 s.
        // The max keeps a burst whose time lies before this step from starting older than the
        // step.
        const float preAge = float(to - std::max(double(b.time), from) + after);
        for (int k = 0; k < b.count && m_Count < int(m_Pool.size()); ++k)
            EmitOne(preAge);
    }
    const double rate = emission.rateOverTime;
    if (!on || !(rate > 0)) return;
    // At 10 per second a 0.25 s step makes 2.5: two are emitted and 0.5 is carried. The next such
    // step reaches 3.0 and emits three, the first 0.05 s in, since half of it was already owed.
    const double a0 = m_RateCarry;
    const double a1 = a0 + rate * (to - from);
    // The small addition counts a sum such as 2.9999999 as 3. The carry may then come out just
    // below zero, hence the max.
    const int n = int(std::floor(a1 + 1e-6));
    m_RateCarry = std::max(0.0, a1 - n);
    // Births refused by a full pool are lost, not owed, as the carry is already settled. The clamp
    // on `born` stops the rounding allowance above from giving a birth after `to` and so a
    // negative age.
    for (int j = 1; j <= n && m_Count < int(m_Pool.size()); ++j) {
        // Spread over the segment as if emitted at its own moment, so streams do not clump per frame.
        const double born = std::clamp(from + (j - a0) / rate, from, to);
        EmitOne(float(to - born + after));
    }
}

void ParticleSystem::Simulate(float dt) {
    // Refuses negative and NaN times but lets zero through, so bursts due at the current moment
    // can still fire.
    if (m_Paused || !(dt >= 0)) return;
    EnsurePool();

    m_Gravity = LocalGravity();
    const glm::vec3 gravity = m_Gravity;
    for (int i = 0; i < m_Count;) {
        Particle& p = m_Pool[size_t(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last live particle moves into this slot and has not been aged yet, so `i` stays
            // put for the next pass.
            p = m_Pool[size_t(--m_Count)];
            continue;
        }
        Advance(p, dt, gravity);
        ++i;
    }

    // Comes after the ageing loop so that a stopped system's remaining particles still run out.
    if (!m_Playing) return;
    const double duration = Duration();
    double remaining = dt;
    // Cuts the frame at cycle ends so each cycle fires its own bursts: a 0.1 s loop in a 0.25 s
    // frame runs steps of 0.1, 0.1 and 0.05.
    for (int cycles = 0; cycles < kMostCyclesPerFrame; ++cycles) {
        if (!main.looping && m_Time >= duration) break;
        const double end = std::min(m_Time + remaining, duration);
        const double step = end - m_Time;
        remaining -= step;
        RunEmission(m_Time, end, std::max(0.0, remaining));
        m_Time = end;
        if (main.looping && m_Time >= duration) {
            // m_RateCarry survives the wrap, so 3 per second over 0.5 s cycles gives one particle,
            // then two, and keeps its average.
            m_Time = 0;
            std::fill(m_BurstFired.begin(), m_BurstFired.end(), uint8_t(0));
        }
        // A tolerance rather than zero, since subtracting the steps can leave a rounding remainder
        // not worth another pass.
        if (remaining <= 1e-9) break;
    }
    // A one-shot counts as playing until its last particle is gone, including those added through
    // Emit().
    if (!main.looping && m_Time >= duration && m_Count == 0) m_Playing = false;
}

// ---- reading particles --------------------------------------------------------------------------------

glm::vec3 ParticleSystem::ParticleWorldPosition(int i) const {
    // `i` must be below m_Count; slots beyond it hold leftovers. A local particle is placed by the
    // emitter's transform at the moment of the call.
    const glm::vec3& p = m_Pool[size_t(i)].position;
    if (main.simulationSpace == ParticleSpace::Local && Owner()) return Owner()->TransformPoint(p);
    return p;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    Color c = p.color;
    const ParticleColorOverLifetime& col = colorOverLifetime;
    if (col.enabled) {
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        c = Mul(c, Color::Lerp(col.startColor, col.endColor, t));
        // With fadeIn 0.2, t = 0.1 halves the alpha; with fadeOut 0.25, t = 0.9 leaves 0.4 of it.
        // Overlapping fades multiply. The tests for > 0 also keep a zero fade from dividing by
        // zero.
        if (col.fadeIn > 0 && t < col.fadeIn) c.a *= t / col.fadeIn;
        if (col.fadeOut > 0 && t > 1 - col.fadeOut) c.a *= std::max(0.0f, (1 - t) / col.fadeOut);
    }
    return c;
}

float ParticleSystem::SizeOf(const Particle& p, float emitterScale) const {
    // The emitter's current scale applies in both simulation spaces, so resizing the emitter
    // resizes particles already alive.
    float s = p.size * emitterScale;
    if (sizeOverLifetime.enabled) {
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        s *= sizeOverLifetime.start + (sizeOverLifetime.end - sizeOverLifetime.start) * t;
    }
    return s;
}

float ParticleSystem::EmitterScale() const {
    if (!Owner()) return 1;
    const glm::vec3 scale = Owner()->LossyScale();
    // The mean of both axes keeps pictures undistorted under uneven scale: (2, 4) gives 3.
    // Absolute values keep a mirrored emitter from cancelling to zero.
    return (std::fabs(scale.x) + std::fabs(scale.y)) * 0.5f;
}

Color ParticleSystem::ParticleColorNow(int i) const {
    return ColorOf(m_Pool[size_t(i)]);
}

float ParticleSystem::ParticleSizeNow(int i) const {
    return SizeOf(m_Pool[size_t(i)], EmitterScale());
}

// ---- drawing ------------------------------------------------------------------------------------------

namespace {

// The pictures made in code, shared by every system; a device texture is made on first draw.
Sprite& BuiltinSprite(ParticleTexture kind) {
    // The first call creates all three pictures, whichever is asked for; later calls return the
    // same objects.
    static const std::shared_ptr<Sprite> dot =
        Sprite::Create("particles/dot", MakeParticleDot(), {0.5f, 0.5f}, 64);
    static const std::shared_ptr<Sprite> star =
        Sprite::Create("particles/star", MakeParticleStar(), {0.5f, 0.5f}, 64);
    static const std::shared_ptr<Sprite> confetti =
        Sprite::Create("particles/confetti", MakeParticleConfetti(), {0.5f, 0.5f}, 64);
    switch (kind) {
    case ParticleTexture::Star:
        return *star;
    case ParticleTexture::Confetti:
        return *confetti;
    default:
        return *dot;
    }
}

// Height over width of the picture, so a non-square sprite keeps its shape.
float Aspect(const Sprite& s) {
    const glm::vec2 size = s.Size();
    return size.x > 0 && size.y > 0 ? size.y / size.x : 1.0f;
}

} // namespace

Bounds ParticleSystem::GetBounds() const {
    const glm::vec3 origin = Owner() ? Owner()->Position() : glm::vec3(0);
    // With no particles the loop below would leave the box inside out, with `lo` above `hi`.
    if (m_Count == 0) return Bounds(origin, glm::vec3(0));
    const Sprite* sprite = rendering.sprite.Get();
    const float aspect = Aspect(sprite ? *sprite : BuiltinSprite(rendering.texture));
    const float scale = EmitterScale();
    // Starting from the opposite extremes lets the first particle set both corners. For size 2 and
    // aspect 0.5 its reach is 1 * sqrt(1.25), about 1.12, on each side.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (int i = 0; i < m_Count; ++i) {
        const glm::vec3 c = ParticleWorldPosition(i);
        // Half the diagonal covers any rotation of the quad.
        const float r = std::fabs(SizeOf(m_Pool[size_t(i)], scale)) * 0.5f * std::sqrt(1 + aspect * aspect);
        lo = glm::min(lo, c - glm::vec3(r, r, 0));
        hi = glm::max(hi, c + glm::vec3(r, r, 0));
    }
    return Bounds::FromMinMax(lo, hi);
}

void ParticleSystem::Draw(DrawContext& ctx) {
    if (m_Count == 0 || !ctx.device) return;
    Sprite* sprite = rendering.sprite.Get();
    if (!sprite) sprite = &BuiltinSprite(rendering.texture);
    Texture* tex = sprite->GetTexture() ? sprite->GetTexture()->Bind(*ctx.device) : nullptr;
    const glm::vec4 uv = sprite->UvBox();
    const float aspect = Aspect(*sprite);

    const Material& mat = DrawMaterial();
    Color tint = mat.GetColor();
    tint.a *= mat.Alpha();
    const BlendMode blend = rendering.blend == ParticleBlend::Additive ? BlendMode::Additive : mat.Blend();
    // Particles that move with the emitter also turn with it.
    const float baseRotation =
        main.simulationSpace == ParticleSpace::Local && Owner() ? Owner()->EulerAngles().z : 0.0f;

    const float scale = EmitterScale();
    glm::vec2 px[4];
    for (int i = 0; i < m_Count; ++i) {
        const Particle& p = m_Pool[size_t(i)];
        const Color c = Mul(ColorOf(p), tint);
        if (c.a <= 0) continue;
        const float size = SizeOf(p, scale);
        if (size == 0) continue;
        const glm::vec3 centre = ParticleWorldPosition(i);
        const float a = glm::radians(p.rotation + baseRotation);
        const float cs = std::cos(a), sn = std::sin(a);
        // Half-width and half-height vectors of the turned quad; the size is already in world
        // units.
        const glm::vec3 ex = glm::vec3(cs, sn, 0) * (size * 0.5f);
        const glm::vec3 ey = glm::vec3(-sn, cs, 0) * (size * aspect * 0.5f);
        // Corners run top-left, top-right, bottom-right, bottom-left before rotation, and both the
        // visibility test and the quad call take them in this order.
        px[0] = ctx.proj.Project(centre - ex + ey);
        px[1] = ctx.proj.Project(centre + ex + ey);
        px[2] = ctx.proj.Project(centre + ex - ey);
        px[3] = ctx.proj.Project(centre - ex - ey);
        if (!ctx.QuadVisible(px)) continue;
        ctx.Quad(tex, px, uv, nullptr, ToSdlColor(c), blend);
    }
}

// ---- built-in pictures ------------------------------------------------------------------------------

Image MakeParticleDot(int size) {
    // White even where alpha is 0, so smoothed sampling near the rim mixes in no dark colour.
    Image img = Image::Filled(size, size, {255, 255, 255, 0});
    // Pixel indices are centred on (size - 1) / 2, which is 31.5 for 64, so the picture is
    // symmetric.
    const float c = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x - c, y - c) / (size * 0.5f);
            // Solid core, soft smooth edge reaching zero at the rim.
            float a = std::clamp((1.0f - d) / 0.6f, 0.0f, 1.0f);
            // Smoothstep flattens both ends of the ramp. Alpha is full up to d = 0.4, one half at
            // d = 0.7 and zero from d = 1.
            a = a * a * (3 - 2 * a);
            img.Set(x, y, {255, 255, 255, uint8_t(std::lround(a * 255))});
        }
    return img;
}

Image MakeParticleStar(int size) {
    Image img = Image::Filled(size, size, {255, 255, 255, 0});
    const float c = (size - 1) * 0.5f;
    const float outer = size * 0.5f, inner = size * 0.2f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Image rows run downwards, so y is flipped to make up positive; otherwise the star
            // would point down.
            const float dx = x - c, dy = c - y;
            const float r = std::hypot(dx, dy);
            // Five points, one straight up: the edge radius swings between inner and outer.
            const float a = std::atan2(dx, dy);
            const float seg = 2 * kPi / 5;
            // The angle can be as low as -pi, and fmod keeps the sign of its input, so a full turn
            // is added first. The half segment puts straight up at 0.5, a tip.
            float f = std::fmod(a + kPi * 2 + seg * 0.5f, seg) / seg; // 0..1 across one point, 0.5 at its tip
            f = std::fabs(f - 0.5f) * 2;                              // 0 at the tip, 1 between points
            // For size 64 the edge is at 32 on a tip, 12.8 between points and 22.4 halfway.
            const float edge = outer - (outer - inner) * f;
            float alpha = std::clamp((edge - r) / 1.5f, 0.0f, 1.0f);
            // A soft glow around the body keeps small stars from looking hard-cut.
            const float glow = std::clamp(1.0f - r / outer, 0.0f, 1.0f);
            // The larger of the two, not the sum, so the glow shows only where the body is
            // fainter. At half the outer radius it is 0.25 * 0.35, about 0.09.
            alpha = std::max(alpha, glow * glow * 0.35f);
            img.Set(x, y, {255, 255, 255, uint8_t(std::lround(alpha * 255))});
        }
    return img;
}

Image MakeParticleConfetti(int size) {
    // A size of 1 would halve to zero rows, so at least one is kept.
    const int h = std::max(1, size / 2);
    Image img = Image::Filled(size, h, {255, 255, 255, 0});
    // A rounded box with a one-pixel soft rim; a slight shade down one side reads as a paper fold.
    const float hx = size * 0.5f, hy = h * 0.5f, round = h * 0.3f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < size; ++x) {
            // How far the pixel's centre lies beyond the box shrunk by `round`, zero within it.
            // Taking `round` off the combined distance below then yields rounded corners.
            const float dx = std::max(std::fabs(x + 0.5f - hx) - (hx - round), 0.0f);
            const float dy = std::max(std::fabs(y + 0.5f - hy) - (hy - round), 0.0f);
            const float d = std::hypot(dx, dy) - round; // < 0 inside
            // Alpha is one half exactly on the outline, full half a pixel inside and zero half a
            // pixel outside.
            const float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            const uint8_t shade = uint8_t(y < h / 2 ? 255 : 225);
            img.Set(x, y, {shade, shade, shade, uint8_t(std::lround(a * 255))});
        }
    return img;
}

KIVO_COMPONENT(ParticleSystem);

} // namespace engine
