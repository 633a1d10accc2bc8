#pragma once
// Particle emitters: a fixed pool of simple 2D particles, simulated once per frame in game time and
// drawn as sprite quads. A system with the same seed and the same frame times
// always makes the same particles.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/render/image_io.h"
#include "engine/render/renderers.h"
#include "engine/render/sprite.h"

namespace engine {

enum class ParticleSpace { Local = 0, World = 1 };
enum class ParticleShapeKind { Point = 0, Circle = 1, Cone = 2, Box = 3 };
/// The picture drawn when no sprite is set: a soft round dot, a five-pointed star, or a small
/// rounded strip twice as wide as high (confetti).
enum class ParticleTexture { Dot = 0, Star = 1, Confetti = 2 };
enum class ParticleBlend { Alpha = 0, Additive = 1 };
enum class ParticleColorMode { Constant = 0, RandomBetweenTwo = 1, RandomFromPalette = 2 };

/// A value picked uniformly between min and max for each particle.
struct ParticleRange {
    float min = 0;
    float max = 0;
    void Fields(FieldVisitor& v) {
        KIVO_FIELD(v, min);
        KIVO_FIELD(v, max);
    }
};

struct ParticleColor {
    ParticleColorMode mode = ParticleColorMode::Constant;
    Color color = Color::White();
    /// The second end when mode is RandomBetweenTwo.
    Color color2 = Color::White();
    /// One of these, picked per particle, when mode is RandomFromPalette (`color` when empty).
    std::vector<Color> palette;
    void Fields(FieldVisitor& v) {
        KIVO_FIELD(v, mode);
        KIVO_FIELD(v, color);
        KIVO_FIELD(v, color2);
        KIVO_FIELD(v, palette);
    }
};

struct ParticleMain {
    /// Seconds of one emission cycle.
    float duration = 5;
    bool looping = true;
    /// Starts playing whenever the component becomes enabled and active.
    bool playOnAwake = true;
    ParticleRange startLifetime{5, 5};
    /// World units per second along the shape's direction.
    ParticleRange startSpeed{5, 5};
    /// Width in world units.
    ParticleRange startSize{1, 1};
    /// Degrees, counter-clockwise.
    ParticleRange startRotation{0, 0};
    ParticleColor startColor;
    /// Multiplies 9.81 units/s^2 downwards (world -y).
    float gravityModifier = 0;
    /// Air resistance: speed falls by this fraction per second (confetti flutters down slowly).
    float drag = 0;
    /// Local: particles move with the emitter. World: they stay where they were born.
    ParticleSpace simulationSpace = ParticleSpace::Local;
    int maxParticles = 1000;
    /// Seeds the random picks; restarting replays the same particles.
    int randomSeed = 0;
    void Fields(FieldVisitor& v);
};

struct ParticleBurst {
    /// Seconds into each cycle.
    float time = 0;
    int count = 10;
    void Fields(FieldVisitor& v) {
        KIVO_FIELD(v, time);
        KIVO_FIELD(v, count);
    }
};

struct ParticleEmission {
    bool enabled = true;
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    void Fields(FieldVisitor& v) {
        KIVO_FIELD(v, enabled);
        KIVO_FIELD(v, rateOverTime);
        KIVO_FIELD(v, bursts);
    }
};

/// Where particles start and which way they go, in the emitter's own space (x right, y up).
/// Point: at the centre, along `direction`. Circle: anywhere in the disc, outwards. Cone: across a
/// base of half-width `radius` perpendicular to `direction`, fanning out up to `angle` degrees at the
/// edges. Box: anywhere in `boxSize`, along `direction`. `randomDirection` sends each one any way.
struct ParticleShape {
    ParticleShapeKind kind = ParticleShapeKind::Cone;
    float radius = 1;
    float angle = 25;
    glm::vec3 boxSize{1, 1, 0};
    glm::vec3 direction{0, 1, 0};
    bool randomDirection = false;
    void Fields(FieldVisitor& v);
};

/// Multiplies the start colour, from `startColor` at birth to `endColor` at death. Alpha also rises
/// from zero over the first `fadeIn` and falls to zero over the last `fadeOut` of the life
/// (fractions 0..1), so a particle can pop in softly and stay solid until it goes.
struct ParticleColorOverLifetime {
    bool enabled = false;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float fadeIn = 0;
    float fadeOut = 0;
    void Fields(FieldVisitor& v) {
        KIVO_FIELD(v, enabled);
        KIVO_FIELD(v, startColor);
        KIVO_FIELD(v, endColor);
        KIVO_FIELD(v, fadeIn);
        KIVO_FIELD(v, fadeOut);
    }
};

/// Multiplies the start size, from `start` at birth to `end` at death.
struct ParticleSizeOverLifetime {
    bool enabled = false;
    float start = 1;
    float end = 0;
    void Fields(FieldVisitor& v) {
        KIVO_FIELD(v, enabled);
        KIVO_FIELD(v, start);
        KIVO_FIELD(v, end);
    }
};

/// Spin in degrees per second, picked per particle.
struct ParticleRotationOverLifetime {
    bool enabled = false;
    ParticleRange angularVelocity{45, 45};
    void Fields(FieldVisitor& v) {
        KIVO_FIELD(v, enabled);
        KIVO_FIELD(v, angularVelocity);
    }
};

struct ParticleRendering {
    /// The picture of each particle; when empty a soft dot or a star made in code.
    AssetRef<Sprite> sprite;
    ParticleTexture texture = ParticleTexture::Dot;
    /// Additive brightens what is behind (glows); Alpha takes the material's blend.
    ParticleBlend blend = ParticleBlend::Alpha;
    void Fields(FieldVisitor& v);
};

/// One live particle. Position and velocity are in the emitter's space for Local simulation, in
/// world space otherwise.
struct Particle {
    glm::vec3 position{0};
    glm::vec3 velocity{0};
    Color color;
    float size = 1;
    float rotation = 0;        // degrees
    float angularVelocity = 0; // degrees per second
    float age = 0;
    float lifetime = 1;
};

/// An emitter that draws its own particles. As a Renderer it sorts with the sprites by the depth of
/// its object, then m_SortingOrder; its material's colour and _Alpha tint every particle.
class ParticleSystem : public Renderer {
public:
    ParticleMain main;
    ParticleEmission emission;
    ParticleShape shape;
    ParticleColorOverLifetime colorOverLifetime;
    ParticleSizeOverLifetime sizeOverLifetime;
    ParticleRotationOverLifetime rotationOverLifetime;
    ParticleRendering rendering;

    void Fields(FieldVisitor& v) override;

    // ---- playback ------------------------------------------------------------------------------
    /// Starts a new cycle from time 0 (resumes when paused; does nothing while already emitting).
    void Play();
    /// Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    /// Removes every live particle.
    void Clear();
    /// Freezes emission and particles until Play().
    void Pause();
    /// Emits `count` particles now, whatever the playback state (up to maxParticles).
    void Emit(int count);

    /// Started and not stopped (a finished one-shot stops by itself once its particles are gone).
    bool IsPlaying() const { return m_Playing && !m_Paused; }
    bool IsPaused() const { return m_Paused; }
    /// Playing, not paused and inside its duration (or looping), whether or not emission is on.
    bool IsEmitting() const { return InCycle() && !m_Paused; }
    /// Particles left, or a cycle under way (paused or not).
    bool IsAlive() const { return InCycle() || m_Count > 0; }
    int ParticleCount() const { return m_Count; }
    /// Seconds into the current cycle.
    float CycleTime() const { return float(m_Time); }

    // ---- the setters the game uses --------------------------------------------------------------
    void SetEmissionEnabled(bool enabled) { emission.enabled = enabled; }
    bool EmissionEnabled() const { return emission.enabled; }
    /// A constant start colour.
    void SetStartColor(const Color& c);
    /// A start size picked between the two.
    void SetStartSize(float min, float max);

    // ---- for drawing and tests ------------------------------------------------------------------
    const Particle& GetParticle(int i) const { return m_Pool[size_t(i)]; }
    /// World position of particle `i`.
    glm::vec3 ParticleWorldPosition(int i) const;
    /// Colour of particle `i` now, over-lifetime changes applied.
    Color ParticleColorNow(int i) const;
    /// Size in world units of particle `i` now, over-lifetime changes and the emitter's scale applied.
    float ParticleSizeNow(int i) const;
    /// Advances by `dt` seconds; LateUpdate calls it once per frame with the game frame time.
    void Simulate(float dt);
    /// Box around the live particles (the emitter's position when there are none).
    Bounds GetBounds() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Draw(DrawContext& ctx) override;
    // After the game's Update and routines, so a Play() this frame already emits this frame.
    void LateUpdate() override;

private:
    bool InCycle() const;
    void Restart();
    void EnsurePool();
    void RunEmission(double from, double to, double after);
    void EmitOne(float preAge);
    void Warn(int bit, const std::string& text);
    float Duration();
    void Advance(Particle& p, float dt, const glm::vec3& gravity) const;
    float Random01();
    float RandomRange(const ParticleRange& r);
    glm::vec3 LocalGravity() const;
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p, float emitterScale) const;
    float EmitterScale() const;

    std::vector<Particle> m_Pool; // sized to maxParticles; the first m_Count are alive
    int m_Count = 0;
    std::vector<uint8_t> m_BurstFired; // per burst, in the current cycle
    double m_Time = 0;                 // seconds into the cycle
    double m_RateCarry = 0;            // fraction of a particle owed by rateOverTime
    glm::vec3 m_Gravity{0};            // in the simulation space, for this step
    uint32_t m_Rng = 1;
    bool m_Playing = false;
    bool m_Paused = false;
    uint8_t m_Warned = 0; // bit per bad setting already reported
};

/// The free-function form of the game's particle helpers (null does nothing).
void SetEmissionEnabled(ParticleSystem* ps, bool enabled);
void SetStartColor(ParticleSystem* ps, const Color& c);
void SetStartSize(ParticleSystem* ps, float min, float max);

/// The built-in pictures: white with soft alpha edges (tinted per particle), `size` pixels wide.
Image MakeParticleDot(int size = 64);
Image MakeParticleStar(int size = 64);
/// Half as high as wide.
Image MakeParticleConfetti(int size = 64);

} // namespace engine
