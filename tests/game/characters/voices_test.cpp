// Every doll speaks with its own voice: its sound lists name synthesised clips of its own, the
// children sound higher than the grown-ups and the toddler highest of all, measured on the samples,
// and in the real house a smile plays the smiling doll's voice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/scene/prefab.h"
#include "game/characters/character.h"
#include "support/game_scene_fixture.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::AudioClip;

// The order matters: the pitch test compares these values with >, and a larger value has to sound
// higher.
enum class Age { GrownUp, Child, Toddler };
struct Member {
    const char* name;
    Age age;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Member;
// a failure then prints the doll's name.
void PrintTo(const Member& m, std::ostream* os) {
    *os << m.name;
}
const Member kFamily[] = {{"Otto", Age::GrownUp}, {"Rosa", Age::GrownUp}, {"Kofi", Age::GrownUp},
                          {"Mei", Age::GrownUp},  {"Lina", Age::Child},   {"Sami", Age::Child},
                          {"Ivy", Age::Child},    {"Bo", Age::Toddler}};

constexpr int kExpressions = 8;
/// Two voices an ear tells apart differ in pitch by at least this ratio (about a semitone).
constexpr double kDistinctPitch = 1.05;
/// Voices are looked for between these pitches (Hz).
constexpr double kLowestVoice = 80, kHighestVoice = 900;

/// The speaking pitch of a voice clip: the median of the frames' fundamentals (a plain YIN estimate)
/// over the frames that are clearly voiced. 0 when no frame is.
double Fundamental(const AudioClip& clip) {
    // The samples are interleaved, so frame i starts at i * ch and the copy below keeps the first
    // channel only.
    const std::vector<float>& s = clip.Samples();
    const int ch = clip.Channels();
    std::vector<float> mono(size_t(clip.Frames()));
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = s[i * size_t(ch)];
    constexpr size_t kWindow = 2048, kHop = 512;
    // Periods are counted in whole samples, and the highest pitch has the shortest one. At a mix
    // rate of 48000, for example, 900 Hz gives lag 53 and 80 Hz gives lag 600.
    const size_t minLag = size_t(engine::kMixRate / kHighestVoice),
                 maxLag = size_t(engine::kMixRate / kLowestVoice);
    double loudest = 0;
    std::vector<std::pair<double, double>> frames; // (rms, f0)
    // A window is compared with a copy shifted by up to maxLag, so both lengths must fit behind
    // its start. Adding on the left avoids an unsigned subtraction that would wrap on a short
    // clip; such a clip yields no frames and a pitch of 0.
    for (size_t at = 0; at + kWindow + maxLag < mono.size(); at += kHop) {
        double energy = 0;
        for (size_t i = 0; i < kWindow; ++i)
            energy += double(mono[at + i]) * mono[at + i];
        const double rms = std::sqrt(energy / kWindow);
        loudest = std::max(loudest, rms);
        // Cumulative mean normalised difference; the first dip under the threshold is the period.
        double running = 0, f0 = 0;
        // Lags below minLag cannot be chosen, but they are still summed because the running mean
        // needs them.
        for (size_t lag = 1; lag <= maxLag; ++lag) {
            double d = 0;
            for (size_t i = 0; i < kWindow; ++i) {
                const double x = double(mono[at + i]) - mono[at + i + lag];
                d += x * x;
            }
            running += d;
            // This is d over the mean difference of lags 1 to lag, so lag 1 gives 1. Pure silence
            // leaves the sum at 0 and is given 1 too, which avoids dividing by zero and stays
            // above the threshold.
            const double norm = running > 0 ? d * double(lag) / running : 1;
            // Stopping at the first low lag keeps the search from reaching twice the period, which
            // would match as well and read an octave too low.
            if (lag >= minLag && norm < 0.2) {
                f0 = double(engine::kMixRate) / double(lag);
                break;
            }
        }
        // Unvoiced frames go in with pitch 0. Choosing among frames waits for a second pass
        // because the loudest level is known only after the whole clip.
        frames.push_back({rms, f0});
    }
    std::vector<double> voiced;
    for (const auto& [rms, f0] : frames)
        if (f0 > 0 && rms > loudest * 0.3) voiced.push_back(f0);
    if (voiced.empty()) return 0;
    // Only the middle element needs its sorted place. An even count takes the upper of the two
    // middle values: four pitches give index 2.
    std::nth_element(voiced.begin(), voiced.begin() + long(voiced.size() / 2), voiced.end());
    return voiced[voiced.size() / 2];
}

/// The doll's prefab; its prototype's Character is the doll as the file sets it (never woken).
struct DollFile {
    // Holds the prototype that doll points into, so keep the DollFile for as long as doll is used.
    std::shared_ptr<engine::Prefab> prefab;
    const Character* doll = nullptr;
};
// An invalid prefab is recorded as a failure and leaves doll null, so callers check it before use.
DollFile Load(const char* name) {
    DollFile f{engine::Prefab::FromName(std::string("Doll_") + name)};
    EXPECT_TRUE(f.prefab->Valid()) << f.prefab->Error();
    if (f.prefab->Valid()) f.doll = f.prefab->Root()->GetComponent<Character>();
    return f;
}

/// Each doll's smiling pitch: the mean of its smile takes' fundamentals.
const std::map<std::string, double>& SmilePitches() {
    // Computed by the first test that asks and then shared, since each frame can cost 2048 squared
    // differences for each lag.
    static const std::map<std::string, double> pitches = [] {
        std::map<std::string, double> out;
        for (const Member& m : kFamily) {
            const DollFile f = Load(m.name);
            const Character* c = f.doll;
            // A doll without a smile list is left out here; its own pitch test then fails on the
            // missing entry.
            if (!c || c->m_EmotionSound.size() <= size_t(ExpressionType::Smile)) continue;
            double sum = 0;
            int n = 0;
            for (const auto& clip : c->m_EmotionSound[size_t(ExpressionType::Smile)].m_Sounds)
                if (const AudioClip* a = clip.Get()) {
                    sum += Fundamental(*a);
                    ++n;
                }
            // The mean covers only takes that gave a clip: 300 and 320 Hz make 310. With none
            // there is no entry and no division by zero.
            if (n > 0) out[m.name] = sum / n;
        }
        return out;
    }();
    return pitches;
}

class DollVoice : public HeadlessTest, public ::testing::WithParamInterface<Member> {};

TEST_P(DollVoice, EverySoundListNamesSynthesisedClipsOfItsOwn) {
    const DollFile f = Load(GetParam().name);
    const Character* doll = f.doll;
    ASSERT_NE(doll, nullptr);
    // The size is asserted, not just expected, because the loop below indexes the lists up to
    // kExpressions.
    ASSERT_EQ(doll->m_EmotionSound.size(), size_t(kExpressions)) << "one list per expression";
    const std::string own = std::string("Voice_") + GetParam().name + "_";
    for (int type = 0; type < kExpressions; ++type) {
        const std::string_view expression = ExpressionName(ExpressionType(type));
        const auto& sounds = doll->m_EmotionSound[size_t(type)].m_Sounds;
        if (type == int(ExpressionType::Neutral)) {
            EXPECT_TRUE(sounds.empty()) << "a neutral face says nothing";
            continue;
        }
        EXPECT_FALSE(sounds.empty()) << expression;
        for (const auto& clip : sounds) {
            // A backward search from position 0 can match only at the start, so a result of 0
            // means the name begins with this doll's prefix and the expression.
            EXPECT_EQ(clip.Name().rfind(own + std::string(expression), 0), 0u)
                << expression << ": " << clip.Name();
            EXPECT_NE(engine::AssetDatabase::FindFile("audio/" + clip.Name() + ".wav"), "")
                << clip.Name() << " is no synthesised preset";
            ASSERT_NE(clip.Get(), nullptr) << clip.Name();
            EXPECT_GT(clip.Get()->Length(), AudioClip::kFallbackSeconds) << clip.Name();
        }
    }
    EXPECT_NE(engine::AssetDatabase::FindFile("audio/" + doll->m_SingingVoice.Name() + ".wav"), "")
        << doll->m_SingingVoice.Name();
    ASSERT_EQ(doll->m_MouthSprites.size(), size_t(kExpressions)) << "a mouth picture per expression";
    for (const auto& mouth : doll->m_MouthSprites) {
        ASSERT_NE(mouth.Get(), nullptr) << mouth.Name();
        EXPECT_FALSE(mouth.Get()->IsPlaceholder()) << mouth.Name();
    }
}

// Each doll is held against the others. Dividing the higher pitch by the lower makes the order
// irrelevant: 300 and 280 Hz give 1.07 and pass, 290 and 280 give 1.04 and fail.
TEST_P(DollVoice, SmilesAtAPitchOfItsOwnThatFitsItsAge) {
    const auto& pitches = SmilePitches();
    ASSERT_TRUE(pitches.count(GetParam().name));
    const double mine = pitches.at(GetParam().name);
    EXPECT_GT(mine, kLowestVoice);
    for (const Member& other : kFamily) {
        // The names are compared as text, since two const char pointers would compare addresses.
        if (other.name == std::string(GetParam().name) || !pitches.count(other.name)) continue;
        const double theirs = pitches.at(other.name);
        EXPECT_GT(std::max(mine, theirs) / std::min(mine, theirs), kDistinctPitch)
            << GetParam().name << " " << mine << " Hz sounds like " << other.name << " " << theirs << " Hz";
        // Dolls of the same age need only the distinct ratio; the toddler has to be higher than
        // all seven others.
        if (GetParam().age > other.age) {
            EXPECT_GT(mine, theirs) << GetParam().name << " is younger than " << other.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Family, DollVoice, ::testing::ValuesIn(kFamily),
                         [](const auto& info) { return std::string(info.param.name); });

/// A doll of the family stood on floor 1 of the real house, the house entered from the title.
class DollInTheHouse : public GameSceneTest, public ::testing::WithParamInterface<Member> {
protected:
    void TapMenu(const std::string& path) {
        engine::SceneObject* o = W().Find("Menu/GUI/" + path);
        ASSERT_NE(o, nullptr) << path;
        Tap(o);
    }
    // Returns null when the floor or the prefab is unusable, so a test must assert on the result
    // before using it.
    Character* Place() {
        TapMenu("Play");
        R().StepSeconds(1);
        // The button named Floor2 leads to House/Floor1, where the doll reports floor 1.
        TapMenu("Levels/Floor2");
        R().StepSeconds(2);
        engine::SceneObject* floor = W().Find("House/Floor1");
        EXPECT_TRUE(floor && floor->ActiveInHierarchy());
        const auto prefab = engine::Prefab::FromName(std::string("Doll_") + GetParam().name);
        EXPECT_TRUE(prefab->Valid()) << prefab->Error();
        if (!floor || !prefab->Valid()) return nullptr;
        // Emptied here so that the warning check covers only making and starting the doll, not the
        // way through the menu.
        engine::LogCapture::Clear();
        engine::SceneObject* o = engine::Instantiate(*prefab, floor);
        o->SetPosition(floor->Position() + kStand);
        Frames(2);
        return o->GetComponent<Character>();
    }
    std::string LastStarted() {
        const auto& started = engine::AudioModule::Of(W()).Started();
        return started.empty() ? std::string() : started.back().clip;
    }

    /// On the boards of floor 1, in view and clear of the props.
    static constexpr glm::vec3 kStand{-10, 0.6f, 0};
};

TEST_P(DollInTheHouse, StandsWithoutAWarningAndSmilesInItsOwnVoiceTakeAfterTake) {
    Character* doll = Place();
    ASSERT_NE(doll, nullptr);
    for (const auto& line : engine::LogCapture::Lines())
        EXPECT_NE(line.level, engine::LogLevel::Warning) << line.text;
    ASSERT_TRUE(doll->m_EmotionsPlayer) << "the doll started";
    EXPECT_EQ(doll->GetFloor(), 1);
    const std::string smile = std::string("Voice_") + GetParam().name + "_Smile";
    const size_t takes = doll->m_EmotionSound[size_t(ExpressionType::Smile)].m_Sounds.size();
    ASSERT_GE(takes, 1u);
    // One turn more than there are takes, to see the wrap: three takes give clips ending in 1, 2,
    // 3 and 1 again.
    for (size_t take = 0; take <= takes; ++take) {
        doll->PlayFacialExpression(ExpressionType::Smile, engine::Color(0, 0, 0, 0));
        R().StepSeconds(Character::kExpressionDelay + 0.05f);
        EXPECT_EQ(doll->m_CurrentEmotion, ExpressionType::Smile);
        // The takes come in turn and start over after the last.
        EXPECT_EQ(LastStarted(), smile + std::to_string(take % takes + 1));
        EXPECT_TRUE(doll->IsPlayingSound());
        // The voice must be over before the next turn, or the next playing check could be met by
        // the old sound.
        R().StepSeconds(1.5f);
        EXPECT_FALSE(doll->IsPlayingSound()) << "the voice is short";
        EXPECT_EQ(doll->m_CurrentEmotion, ExpressionType::Neutral);
    }
}

TEST_P(DollInTheHouse, ChewsInItsOwnVoiceWithCrumbsThatFlyInTheFoodsColour) {
    Character* doll = Place();
    ASSERT_NE(doll, nullptr);
    engine::ParticleSystem* crumbs = doll->m_MouthParticle.Get();
    ASSERT_NE(crumbs, nullptr) << "Particle_eating";
    const engine::Color carrot(0.95f, 0.55f, 0.15f, 1);
    doll->PlayFacialExpression(ExpressionType::Eat, carrot);
    R().StepSeconds(Character::kExpressionDelay + 0.1f);
    EXPECT_EQ(LastStarted().rfind(std::string("Voice_") + GetParam().name + "_Eat", 0), 0u) << LastStarted();
    EXPECT_TRUE(crumbs->EmissionEnabled());
    EXPECT_EQ(crumbs->main.startColor.color, carrot);
    EXPECT_GT(crumbs->ParticleCount(), 0) << "crumbs fly while it chews";
    // The clock already stands 0.1 s past the delay, so this ends 0.1 s after the chewing time.
    // Only emission is checked, as crumbs already in the air may fly on.
    R().StepSeconds(Character::kEatParticleSeconds);
    EXPECT_FALSE(crumbs->EmissionEnabled());
}

INSTANTIATE_TEST_SUITE_P(Family, DollInTheHouse, ::testing::ValuesIn(kFamily),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kivo
