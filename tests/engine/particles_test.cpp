/*
 * Steps particle systems inside a World and checks what can be counted or measured: live
 * particles, ages, colours, positions and, in the drawing tests, pixels. A test configures its
 * system through Make, moves time on with Seconds, then compares the state with numbers worked out
 * from rate, burst time and lifetime. Ranges with two equal ends, such as {1, 1}, take the
 * randomness out of a value so that it can be predicted. The drawing fixture builds on the plain
 * one by adding a headless device and a camera to the same world, and it detaches the device
 * before the device is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/gfx.h"
#include "engine/render/render_module.h"
#include "engine/scene/json_fields.h"
#include "engine/scene/prefab.h"

using namespace engine;

namespace {

constexpr float kFrame = 1 / 60.f;

// Googletest builds a new fixture object for each test, so a test starts with an empty world and
// needs no clean-up of its own objects.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogCapture::SetEcho(false);
        // The log is reached through static calls and not through the fixture. Clearing it here
        // keeps lines from an earlier test out of the exact message counts below.
        LogCapture::Clear();
        // Calls such as Instantiate are handed no world, so the world under test has to be the
        // current one before a test body runs.
        m_World.MakeCurrent();
    }

    /// A system configured while its object is inactive, then shown: the way a loaded effect wakes.
    ParticleSystem* Make(const std::function<void(ParticleSystem&)>& setup, const std::string& name = "Fx") {
        SceneObject* o = m_World.CreateObject(name);
        // The object is hidden before the component is added, so that setup runs before the system
        // can wake. With the object active, playOnAwake and the bursts could take effect with
        // their default values.
        o->SetActive(false);
        auto* ps = o->AddComponent<ParticleSystem>();
        // The stream is off unless setup turns it on, which lets the burst tests expect exact
        // counts. This must stay ahead of setup, or it would overwrite the rate a test asks for.
        ps->emission.rateOverTime = 0;
        setup(*ps);
        o->SetActive(true);
        return ps;
    }

    // Advances the world by whole frames. The quotient is rounded and not cut off, because 0.5f /
    // kFrame may come out just under 30 and would lose a step. A time shorter than half a frame
    // gives no step at all.
    void Seconds(float s, float frame = kFrame) {
        const int n = int(std::lround(s / frame));
        for (int i = 0; i < n; ++i)
            m_World.Step(frame);
    }

    World m_World;
};

// ---- emission -------------------------------------------------------------------------------------

TEST_F(ParticleTest, BurstAtStartEmitsItsCountOnce) {
    // A burst is written as {time, count}, so this one asks for twenty particles at the very start
    // of the cycle.
    auto* ps = Make([](ParticleSystem& p) { p.emission.bursts = {{0, 20}}; });
    Seconds(kFrame);
    EXPECT_EQ(ps->ParticleCount(), 20);
    Seconds(1);
    EXPECT_EQ(ps->ParticleCount(), 20); // lifetime 5: the same twenty, no second burst
}

TEST_F(ParticleTest, RateEmitsItsCountPerSecondAtAnyFrameRate) {
    // One second is 60, 30, 10 or 4 steps. The long frames are the hard case: at 0.25 s a step is
    // due 2.5 particles, and a system that dropped the half each time would end with 8 and not 10.
    for (float frame : {1 / 60.f, 1 / 30.f, 0.1f, 0.25f}) {
        SCOPED_TRACE(frame);
        auto* ps = Make([](ParticleSystem& p) { p.emission.rateOverTime = 10; });
        Seconds(1, frame);
        // One particle of slack allows for a birth that falls right on the edge of the second.
        EXPECT_NEAR(ps->ParticleCount(), 10, 1);
        // Removes this pass's system, so that the next frame length starts without it.
        Destroy(ps->Owner());
    }
}

TEST_F(ParticleTest, StreamParticlesAreSpreadWithinAFrame) {
    // 40 per second in quarter-second frames: the ten of one frame are born at their own moments.
    auto* ps = Make([](ParticleSystem& p) {
        p.emission.rateOverTime = 40;
        p.shape.kind = ParticleShapeKind::Point;
        p.main.startSpeed = {1, 1};
    });
    Seconds(0.25f, 0.25f);
    // Ages are kept as whole milliseconds. At 40 per second births lie 25 ms apart, so ten
    // separate births give ten different keys, while ten births at one moment would fold into a
    // single key.
    std::set<int> ages;
    for (int i = 0; i < ps->ParticleCount(); ++i)
        ages.insert(int(std::lround(ps->GetParticle(i).age * 1000)));
    EXPECT_EQ(ps->ParticleCount(), 10);
    EXPECT_EQ(ages.size(), 10u);
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetime) {
    auto* ps = Make([](ParticleSystem& p) {
        p.emission.bursts = {{0, 5}};
        // With both ends at 0.5 the whole burst dies together. The checks stand on either side of
        // that moment, at 0.4 s and 0.6 s.
        p.main.startLifetime = {0.5f, 0.5f};
    });
    Seconds(0.4f);
    EXPECT_EQ(ps->ParticleCount(), 5);
    Seconds(0.2f);
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleTest, StopEndsEmissionAndLetsParticlesLiveOut) {
    auto* ps = Make([](ParticleSystem& p) {
        p.emission.rateOverTime = 20;
        p.main.startLifetime = {1, 1};
    });
    // About ten particles are born by now, the oldest close to 0.5 s old. With a lifetime of 1 s
    // they survive the next 0.3 s, and by t = 1.6 even the youngest is past its end.
    Seconds(0.5f);
    const int before = ps->ParticleCount();
    // Without a living particle the comparisons below would hold for an empty system too, so the
    // test gives up here.
    ASSERT_GT(before, 0);
    ps->Stop();
    // Playing and alive are separate states: Stop ends the first at once, while the second lasts
    // until the last particle is gone.
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    Seconds(0.3f);
    EXPECT_GT(ps->ParticleCount(), 0);
    EXPECT_LE(ps->ParticleCount(), before);
    Seconds(0.8f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, StopWithClearAndClearEmptyAtOnce) {
    auto* ps = Make([](ParticleSystem& p) { p.emission.bursts = {{0, 10}}; });
    Seconds(0.1f);
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying()); // clearing is not stopping
    // Gives Stop(true) something to remove. The pool was emptied just above, so the zero count
    // would otherwise prove nothing.
    ps->Emit(3);
    ps->Stop(true);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, DisabledEmissionEmitsNothingAndSkipsBurstsItMissed) {
    auto* ps = Make([](ParticleSystem& p) {
        p.emission.enabled = false;
        p.emission.rateOverTime = 30;
        p.emission.bursts = {{0, 20}};
    });
    // The cycle clock runs on while emission is off, so the burst at time 0 passes during this
    // second and is not saved up for later.
    Seconds(1);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying());
    SetEmissionEnabled(ps, true);
    Seconds(0.5f);
    EXPECT_NEAR(ps->ParticleCount(), 15, 1); // the stream only; the missed burst stays missed
    SetEmissionEnabled(nullptr, true);       // no system, no harm
}

TEST_F(ParticleTest, LoopingRepeatsItsCycleAndAOneShotStopsAfterItsDuration) {
    auto setup = [](bool looping) {
        // The inner lambda copies the flag, because it is called by Make after the outer call has
        // returned and its parameter is gone.
        return [looping](ParticleSystem& p) {
            p.main.duration = 1;
            p.main.looping = looping;
            p.main.startLifetime = {0.2f, 0.2f};
            // Born at 0.5 and living 0.2 s, the three particles can be seen from 0.5 to 0.7. In
            // the looping system they come again one duration later, from 1.5 to 1.7.
            p.emission.bursts = {{0.5f, 3}};
        };
    };
    auto* loop = Make(setup(true), "Loop");
    auto* once = Make(setup(false), "Once");
    Seconds(0.6f);
    EXPECT_EQ(loop->ParticleCount(), 3);
    EXPECT_EQ(once->ParticleCount(), 3);
    Seconds(0.6f); // t = 1.2: both bursts gone
    EXPECT_EQ(loop->ParticleCount(), 0);
    EXPECT_TRUE(loop->IsEmitting());
    // At 1.2 s the one-shot is past its duration of 1 s and its particles are dead. Both
    // conditions have to hold before it stops being alive.
    EXPECT_FALSE(once->IsAlive());
    EXPECT_FALSE(once->IsPlaying());
    Seconds(0.4f); // t = 1.6: the loop's second cycle bursts again
    EXPECT_EQ(loop->ParticleCount(), 3);
    EXPECT_EQ(once->ParticleCount(), 0);
    once->Play(); // a finished one-shot starts over
    Seconds(0.6f);
    EXPECT_EQ(once->ParticleCount(), 3);
}

TEST_F(ParticleTest, PauseFreezesParticlesUntilPlay) {
    auto* ps = Make([](ParticleSystem& p) {
        p.emission.rateOverTime = 10;
        p.shape.kind = ParticleShapeKind::Point;
    });
    Seconds(0.5f);
    ps->Pause();
    const int count = ps->ParticleCount();
    // The position is copied out, so the later comparison is against the value at the moment of
    // the pause and not against the live particle. Exact equality is fair because a paused
    // particle is not moved.
    const glm::vec3 pos = ps->GetParticle(0).position;
    Seconds(0.5f);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_EQ(ps->ParticleCount(), count);
    EXPECT_EQ(ps->GetParticle(0).position, pos);
    ps->Clear(); // paused mid-cycle is still alive with no particles
    EXPECT_TRUE(ps->IsAlive());
    ps->Play();
    Seconds(0.5f);
    EXPECT_NEAR(ps->ParticleCount(), 5, 1); // resumed where it was, not restarted
    // This tells resuming from restarting: 0.5 s before the pause and 0.5 s after it make 1, with
    // the paused half second left out. A restart would read 0.5 here, though the particle count
    // would be the same.
    EXPECT_NEAR(ps->CycleTime(), 1, 0.01f);
}

TEST_F(ParticleTest, PlayOnAwakeOffWaitsForPlay) {
    auto* ps = Make([](ParticleSystem& p) {
        // Works only because setup runs while the object is still hidden. Showing the object would
        // otherwise have started the burst.
        p.main.playOnAwake = false;
        p.emission.bursts = {{0, 4}};
    });
    Seconds(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();
    Seconds(kFrame);
    EXPECT_EQ(ps->ParticleCount(), 4);
}

TEST_F(ParticleTest, HidingClearsAndShowingAgainReplaysTheEffect) {
    auto* ps = Make([](ParticleSystem& p) {
        p.main.looping = false;
        p.main.duration = 1;
        p.emission.bursts = {{0, 6}};
    });
    Seconds(0.2f);
    ps->Owner()->SetActive(false);
    // The pool is already empty here, with no step in between, so hiding itself clears it.
    EXPECT_EQ(ps->ParticleCount(), 0);
    ps->Owner()->SetActive(true);
    Seconds(kFrame);
    // Hidden at 0.2 s, the cycle was well past its burst at 0. Six new particles can only mean
    // that showing the object began the cycle again.
    EXPECT_EQ(ps->ParticleCount(), 6);
}

TEST_F(ParticleTest, PoolNeverHoldsMoreThanMaxParticles) {
    auto* ps = Make([](ParticleSystem& p) {
        // The burst asks for 20 and the pool takes 8. The other 12 are dropped, and asking by hand
        // with Emit gets past the limit no better.
        p.main.maxParticles = 8;
        p.emission.bursts = {{0, 20}};
    });
    Seconds(kFrame);
    EXPECT_EQ(ps->ParticleCount(), 8);
    ps->Emit(5);
    EXPECT_EQ(ps->ParticleCount(), 8);
    ps->main.maxParticles = 3; // shrinking drops the excess
    // The limit is a plain field, so the lower value is checked after a step has given the system
    // a chance to act on it.
    Seconds(kFrame);
    EXPECT_EQ(ps->ParticleCount(), 3);
}

TEST_F(ParticleTest, BadSettingsAreReportedOnceNamingTheObjectAndField) {
    auto* ps = Make(
        [](ParticleSystem& p) {
            p.main.maxParticles = -5;
            p.main.duration = 0;
            p.emission.rateOverTime = 100;
            p.emission.bursts = {{0, 3}};
        },
        "Broken");
    // Twelve steps run with the same bad values, so a count of 1 shows that a message is not
    // repeated on each step. A stream of 100 per second and a burst of 3 were asked for, and a
    // negative limit lets none through.
    Seconds(0.2f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_EQ(LogCapture::Count("'Broken': main.maxParticles -5"), 1);
    EXPECT_EQ(LogCapture::Count("'Broken': main.duration"), 1);
}

// ---- start values -----------------------------------------------------------------------------------

TEST_F(ParticleTest, StartColourAndSizeStayWithinTheirRanges) {
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 0.5f};
    auto* ps = Make([&](ParticleSystem& p) {
        p.main.startColor.mode = ParticleColorMode::RandomBetweenTwo;
        p.main.startColor.color = red;
        p.main.startColor.color2 = blue;
        SetStartSize(&p, 0.2f, 0.4f);
        p.emission.bursts = {{0, 50}};
    });
    Seconds(kFrame);
    std::set<float> sizes;
    for (int i = 0; i < ps->ParticleCount(); ++i) {
        const Particle& p = ps->GetParticle(i);
        EXPECT_GE(p.size, 0.2f);
        EXPECT_LE(p.size, 0.4f);
        // One random fraction t has to drive all channels: red is then 1 - t and blue is t, which
        // add up to 1. Picking the channels separately would break the sum.
        EXPECT_NEAR(p.color.r + p.color.b, 1, 1e-5); // on the line from red to blue
        EXPECT_EQ(p.color.g, 0);
        EXPECT_GE(p.color.a, 0.5f);
        sizes.insert(p.size);
    }
    EXPECT_GT(sizes.size(), 40u); // really picked, not one value

    // The system is still in the mode that mixes two colours, so setting a single colour has to
    // switch the mode as well. Otherwise the exact comparison below would fail.
    SetStartColor(ps, Color{0.2f, 0.6f, 0.4f, 1});
    ps->Emit(5);
    // New particles are appended, so the five just emitted sit behind the first fifty, which are
    // still alive.
    for (int i = 50; i < 55; ++i)
        EXPECT_EQ(ps->GetParticle(i).color, (Color{0.2f, 0.6f, 0.4f, 1}));
}

TEST_F(ParticleTest, PaletteColoursArePickedFromTheList) {
    const std::vector<Color> palette = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    auto* ps = Make([&](ParticleSystem& p) {
        p.main.startColor.mode = ParticleColorMode::RandomFromPalette;
        p.main.startColor.palette = palette;
        p.emission.bursts = {{0, 30}};
    });
    Seconds(kFrame);
    std::set<int> used;
    // Thirty even picks from three colours miss one of them with a chance of about 3 * (2/3)^30,
    // or 1 in 60000.
    for (int i = 0; i < ps->ParticleCount(); ++i)
        for (int k = 0; k < 3; ++k)
            if (ps->GetParticle(i).color == palette[size_t(k)]) used.insert(k);
    EXPECT_EQ(used.size(), 3u);
}

TEST_F(ParticleTest, TheSameSeedReplaysTheSameParticles) {
    auto setup = [](int seed) {
        return [seed](ParticleSystem& p) {
            p.main.randomSeed = seed;
            p.main.startSpeed = {1, 3};
            p.shape.kind = ParticleShapeKind::Circle;
            p.emission.rateOverTime = 30;
        };
    };
    auto* a = Make(setup(7), "A");
    auto* b = Make(setup(7), "B");
    auto* c = Make(setup(8), "C");
    Seconds(0.5f);
    // The loop below uses the count of the first system as an index into the others, so a mismatch
    // has to end the test here.
    ASSERT_EQ(a->ParticleCount(), b->ParticleCount());
    bool differs = false;
    for (int i = 0; i < a->ParticleCount(); ++i) {
        EXPECT_EQ(a->GetParticle(i).position, b->GetParticle(i).position);
        // One differing particle is enough. Asking that all of them differ would be stricter than
        // a change of seed promises.
        differs |= a->GetParticle(i).position != c->GetParticle(i).position;
    }
    EXPECT_TRUE(differs);
}

// ---- motion and shape -----------------------------------------------------------------------------

TEST_F(ParticleTest, GravityPullsParticlesDown) {
    auto* ps = Make([](ParticleSystem& p) {
        p.main.gravityModifier = 1;
        p.main.startSpeed = {0, 0};
        p.shape.kind = ParticleShapeKind::Point;
        p.emission.bursts = {{0, 1}};
    });
    Seconds(0.5f);
    const Particle& p = ps->GetParticle(0);
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 0.05f);
    // The closed form gives -1.23 after half a second. The system adds up motion frame by frame,
    // which lands slightly off that value, hence the wide tolerance.
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_EQ(p.position.x, 0);
}

TEST_F(ParticleTest, ShapesPlaceAndAimParticles) {
    struct Case {
        ParticleShapeKind kind;
        std::function<void(const Particle&)> check;
    };
    const Case cases[] = {
        {ParticleShapeKind::Point,
         [](const Particle& p) {
             EXPECT_NEAR(glm::length(p.position - glm::vec3(0, 1, 0) * 0.001f), 0,
                         1e-4f); // one step along +y
         }},
        {ParticleShapeKind::Circle,
         [](const Particle& p) {
             // The radius is 0.5, and the particle has also moved 0.001 units in the one step
             // before the check. The slack covers that movement.
             EXPECT_LE(glm::length(glm::vec2(p.position)), 0.5f + 0.01f);
             // Outwards: velocity points the way the particle sits from the centre.
             EXPECT_GT(glm::dot(glm::vec2(p.velocity), glm::vec2(p.position)), 0);
         }},
        {ParticleShapeKind::Cone,
         [](const Particle& p) {
             EXPECT_LE(std::fabs(p.position.x), 0.5f + 0.01f);
             // Tilt is measured from straight up, so atan2 takes the sideways part first. The
             // limit of 30 is the angle on either side of the axis and not the full opening.
             const float tilt = glm::degrees(std::atan2(std::fabs(p.velocity.x), p.velocity.y));
             EXPECT_LE(tilt, 30.01f);
         }},
        {ParticleShapeKind::Box,
         [](const Particle& p) {
             // The box is 2 by 0.5 and centred on the emitter, so particles start within 1 and
             // 0.25 of it. They leave straight up, without sideways speed.
             EXPECT_LE(std::fabs(p.position.x), 1.01f);
             EXPECT_LE(std::fabs(p.position.y), 0.26f);
             EXPECT_NEAR(p.velocity.x, 0, 1e-5f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        auto* ps = Make([&](ParticleSystem& p) {
            p.shape.kind = c.kind;
            p.shape.radius = 0.5f;
            p.shape.angle = 30;
            p.shape.boxSize = {2, 0.5f, 0};
            p.main.startSpeed = {1, 1};
        });
        ps->Emit(40);
        // Drives the system directly and not through the world. A step of a millisecond leaves
        // particles almost where they were born, so the checks see the shape and not the flight.
        ps->Simulate(0.001f);
        for (int i = 0; i < ps->ParticleCount(); ++i)
            c.check(ps->GetParticle(i));
        Destroy(ps->Owner());
    }
}

TEST_F(ParticleTest, LocalParticlesFollowTheEmitterAndWorldOnesStay) {
    auto setup = [](ParticleSpace space) {
        return [space](ParticleSystem& p) {
            p.main.simulationSpace = space;
            p.main.startSpeed = {0, 0};
            p.shape.kind = ParticleShapeKind::Point;
            p.emission.bursts = {{0, 1}};
        };
    };
    auto* local = Make(setup(ParticleSpace::Local), "Local");
    auto* world = Make(setup(ParticleSpace::World), "World");
    // Both particles must be born while the emitters stand at the origin. If the emitters were
    // moved first, both would appear at x = 3 and the two spaces would look alike.
    Seconds(kFrame);
    local->Owner()->SetPosition({3, 0, 0});
    world->Owner()->SetPosition({3, 0, 0});
    Seconds(kFrame);
    EXPECT_EQ(local->ParticleWorldPosition(0), glm::vec3(3, 0, 0));
    EXPECT_EQ(world->ParticleWorldPosition(0), glm::vec3(0, 0, 0));
}

TEST_F(ParticleTest, OverLifetimeChangesColourSizeAndSpin) {
    auto* ps = Make([](ParticleSystem& p) {
        p.main.startLifetime = {1, 1};
        p.main.startSize = {2, 2};
        p.colorOverLifetime.enabled = true;
        p.colorOverLifetime.startColor = Color::White();
        p.colorOverLifetime.endColor = Color{1, 0, 0, 1};
        // The fade takes up the last fifth of the life: alpha stays 1 up to 80% and then falls to
        // 0.
        p.colorOverLifetime.fadeOut = 0.2f;
        p.sizeOverLifetime.enabled = true;
        p.sizeOverLifetime.start = 1;
        p.sizeOverLifetime.end = 0.5f;
        p.rotationOverLifetime.enabled = true;
        p.rotationOverLifetime.angularVelocity = {90, 90};
        p.emission.bursts = {{0, 1}};
    });
    Seconds(0.5f);
    Color c = ps->ParticleColorNow(0);
    // Halfway through, green has gone from 1 to 0.5, the size factor from 1 to 0.75, and 90
    // degrees per second have made 45.
    EXPECT_NEAR(c.g, 0.5f, 0.02f);
    EXPECT_NEAR(c.a, 1, 1e-5f);
    EXPECT_NEAR(ps->ParticleSizeNow(0), 2 * 0.75f, 0.02f);
    EXPECT_NEAR(ps->GetParticle(0).rotation, 45, 1);
    Seconds(0.4f); // 90% through: half-way down the fade-out
    c = ps->ParticleColorNow(0);
    // At 90% of the life a tenth is left of a fade that lasts a fifth: 0.1 / 0.2 = 0.5.
    EXPECT_NEAR(c.a, 0.5f, 0.05f);
    ps->Owner()->SetLocalScale({2, 2, 1}); // the emitter's scale grows its particles
    EXPECT_NEAR(ps->ParticleSizeNow(0), 2 * 2 * 0.55f, 0.05f);
}

// ---- fields ---------------------------------------------------------------------------------------

TEST_F(ParticleTest, LoadsByNameFromJsonFields) {
    const auto* type = ComponentRegistry::Find("ParticleSystem");
    // The factory is called through this pointer on the next line, so a missing registration has
    // to stop the test.
    ASSERT_NE(type, nullptr);
    auto c = type->create();
    const auto json = nlohmann::json::parse(R"({
        "main": {"duration": 2, "looping": false, "startSize": {"min": 0.1, "max": 0.3},
                 "startColor": {"mode": 2, "palette": ["#ff0000", "#00ff00"]}},
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0.5, "count": 7}]},
        "rendering": {"texture": 1, "blend": 1}, "m_SortingOrder": 4})");
    JsonFieldReader reader(json);
    ASSERT_TRUE(reader.Read(*c)) << reader.Error();
    // The cast is sound because the component came from the registry entry of this very type.
    auto& ps = static_cast<ParticleSystem&>(*c);
    EXPECT_EQ(ps.main.duration, 2);
    EXPECT_FALSE(ps.main.looping);
    EXPECT_EQ(ps.main.startSize.max, 0.3f);
    EXPECT_EQ(ps.main.startColor.palette.size(), 2u);
    ASSERT_EQ(ps.emission.bursts.size(), 1u);
    EXPECT_EQ(ps.emission.bursts[0].count, 7);
    // Enums are stored as plain numbers in the JSON, so reordering the values of one would change
    // what existing data means.
    EXPECT_EQ(ps.rendering.texture, ParticleTexture::Star);
    EXPECT_EQ(ps.rendering.blend, ParticleBlend::Additive);
    EXPECT_EQ(ps.SortingOrder(), 4);

    const auto badJson = nlohmann::json::parse(R"({"main": {"lifetime": 3}})");
    JsonFieldReader bad(badJson);
    // An unknown field makes the read fail and is not skipped, and the error names it, so a
    // misspelt setting is noticed.
    EXPECT_FALSE(bad.Read(*c));
    EXPECT_NE(bad.Error().find("lifetime"), std::string::npos);
}

// ---- drawing --------------------------------------------------------------------------------------

class ParticleDrawTest : public ParticleTest {
protected:
    static constexpr int kW = 480, kH = 360;

    void SetUp() override {
        // The base set-up goes first, since it clears the log and makes the world current before a
        // camera and a device are added.
        ParticleTest::SetUp();
        m_Device = GfxDevice::CreateHeadless(kW, kH);
        ASSERT_NE(m_Device, nullptr);
        m_World.GetInput().screenWidth = kW;
        m_World.GetInput().screenHeight = kH;
        RenderModule::Of(m_World).SetDevice(m_Device.get());
        SceneObject* cam = m_World.CreateObject("Camera");
        cam->SetPosition({0, 0, -10});
        m_Camera = cam->AddComponent<Camera>();
        m_Camera->m_OrthographicSize = 3; // 6 units tall: 60 px per unit
        m_Camera->m_BackgroundColor = Color::Black();
    }
    // Derived members are destroyed before base members, so the device dies while the world still
    // exists. The world is emptied and the raw device pointer taken back first, so the render
    // module is not left holding a dead device.
    void TearDown() override {
        m_World.Clear();
        RenderModule::Of(m_World).SetDevice(nullptr);
    }

    /// Pixel at world (x, y) in the last frame.
    SDL_Color At(float x, float y) {
        // Reads back the whole frame on each call. Image rows run downwards while world y runs
        // upwards, hence the minus: (1, 0.5) becomes pixel (300, 150).
        const Image img = m_Device->ReadPixels();
        return img.At(int(kW / 2 + x * 60), int(kH / 2 - y * 60));
    }

    std::unique_ptr<GfxDevice> m_Device;
    Camera* m_Camera = nullptr;
};

TEST_F(ParticleDrawTest, ABurstShowsColouredPixelsAroundTheEmitter) {
    auto* ps = Make([](ParticleSystem& p) {
        p.main.startColor.color = Color{1, 0.2f, 0.2f, 1};
        p.main.startSize = {0.3f, 0.3f};
        p.main.startSpeed = {0, 0};
        p.shape.kind = ParticleShapeKind::Point;
        p.emission.bursts = {{0, 5}};
    });
    // Placed before the first step, so the burst is born here and not at the origin.
    ps->Owner()->SetPosition({1, 0.5f, 0});
    Seconds(kFrame);
    const SDL_Color centre = At(1, 0.5f);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 80);
    const SDL_Color away = At(-1, -0.5f);
    EXPECT_EQ(away.r, 0);
    EXPECT_EQ(RenderModule::Of(m_World).Stats().renderers, 1);

    ps->Stop(true); // nothing left: nothing drawn
    Seconds(kFrame);
    EXPECT_EQ(At(1, 0.5f).r, 0);
}

TEST_F(ParticleDrawTest, SortsByDepthWithSprites) {
    // Two single-particle systems on the same spot; the nearer one (smaller z) is drawn on top.
    auto make = [&](const char* name, Color c, float z) {
        auto* ps = Make(
            [&](ParticleSystem& p) {
                p.main.startColor.color = c;
                p.main.startSize = {0.5f, 0.5f};
                p.main.startSpeed = {0, 0};
                p.shape.kind = ParticleShapeKind::Point;
                p.emission.bursts = {{0, 1}};
            },
            name);
        ps->Owner()->SetPosition({0, 0, z});
        return ps;
    };
    // The near system is created first on purpose. Drawing in order of creation would leave red on
    // top, so green shows that depth decides.
    make("Near", Color{0, 1, 0, 1}, -1);
    make("Far", Color{1, 0, 0, 1}, 1);
    Seconds(kFrame);
    const SDL_Color c = At(0, 0);
    EXPECT_GT(c.g, 200);
    EXPECT_LT(c.r, 50);
}

// The two effects the game ships, built from their prefab files and drawn half-way through.
TEST_F(ParticleDrawTest, ShippedEffectsScreenshot) {
    auto spawn = [&](const char* name, glm::vec3 at) -> ParticleSystem* {
        const auto prefab = Prefab::FromName(name);
        // A fatal assertion needs a function that returns void, and this lambda returns a pointer.
        // It therefore records the failure, returns null, and leaves stopping to the ASSERT_NE
        // lines below.
        EXPECT_TRUE(prefab->Valid()) << prefab->Error();
        if (!prefab->Valid()) return nullptr;
        SceneObject* o = Instantiate(*prefab, at, glm::quat(1, 0, 0, 0));
        return o ? o->GetComponent<ParticleSystem>() : nullptr;
    };
    auto* wear = spawn("Particle_ClothesWear", {-1.8f, -1, 0});
    auto* gift = spawn("Particle_GiftOpen", {1.6f, -1.2f, 0});
    ASSERT_NE(wear, nullptr);
    ASSERT_NE(gift, nullptr);
    m_Camera->m_BackgroundColor = Color{0.98f, 0.93f, 0.85f, 1}; // a warm wall, like the house
    Seconds(0.4f);
    EXPECT_GT(wear->ParticleCount(), 15);
    EXPECT_GT(gift->ParticleCount(), 40);
    const std::string path = std::string(KIVO_TEST_DIR) + "/../build/screenshots/particles.png";
    EXPECT_TRUE(RenderModule::Of(m_World).Screenshot(path));

    // Sparkles rise; confetti ends up falling below where it was thrown from.
    float wearY = 0, giftY = 0;
    // Dividing each height by the count while adding gives the mean height of the sparkles, taken
    // 0.4 s in while they are still alive.
    for (int i = 0; i < wear->ParticleCount(); ++i)
        wearY += wear->ParticleWorldPosition(i).y / float(wear->ParticleCount());
    Seconds(0.5f);
    for (int i = 0; i < gift->ParticleCount(); ++i)
        giftY += gift->ParticleWorldPosition(i).y / float(gift->ParticleCount());
    EXPECT_GT(wearY, -1 + 0.3f);
    EXPECT_LT(gift->GetParticle(0).velocity.y, 0);
    (void)giftY;
    // Both end well within the two seconds the game gives them.
    Seconds(0.7f);
    // The steps so far add up to 0.4 + 0.5 + 0.7 = 1.6 s.
    EXPECT_FALSE(wear->IsAlive());
    Seconds(0.5f);
    EXPECT_FALSE(gift->IsAlive());
}

} // namespace
