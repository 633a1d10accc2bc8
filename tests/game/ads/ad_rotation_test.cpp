/*
 * Checks how an ad source is chosen from a rotation, a list of names with counts, and what comes
 * out when the stored data is bad. PickAdSource is tested alone over a table: an entry fills as
 * many places as its count, and the index wraps around the total. The AdsInitialize tests go
 * through the settings store, writing the rotation or the index first and then asking for the
 * result.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "game/ads/ads_initialize.h"
#include "game/services/json_helper.h"
#include "support/headless_fixture.h"

using kivo::AdsInitialize;
using kivo::AdsPriority;
using kivo::AdsPriorityData;
using kivo::PickAdSource;

namespace {

AdsPriorityData Rotation(std::vector<AdsPriority> entries) {
    AdsPriorityData d;
    d.m_Data = std::move(entries);
    return d;
}

// The name becomes the test's suffix, so it must be unique and use only letters, digits and
// underscores. The index has 64 bits so that rows can go far outside the rotation, and nullopt
// means that no source can be given.
struct PickCase {
    const char* name;
    AdsPriorityData rotation;
    int64_t index;
    std::optional<std::string> expected;
};

class PickAdSourceCases : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickAdSourceCases, GivesTheSourceAtTheWrappedIndex) {
    const PickCase& c = GetParam();
    EXPECT_EQ(PickAdSource(c.rotation, c.index), c.expected);
}

const AdsPriorityData kTwoOne = Rotation({{"A", 2}, {"B", 1}});
const AdsPriorityData kStored = kivo::ReadJson<AdsPriorityData>(AdsInitialize::kDefaultPriority);

// kTwoOne has the places A, A, B. Index -1 wraps to place 2, which is B; INT64_MIN % 3 is -2,
// which wraps to place 1, an A. Two counts of INT32_MAX add up to 4294967294, too much for
// int32_t, and index 2147483647 is the first place of B.
INSTANTIATE_TEST_SUITE_P(
    Rotation, PickAdSourceCases,
    ::testing::Values(PickCase{"stored_default_index_11_is_inmobi", kStored, 11, "INMOBI"},
                      PickCase{"stored_default_index_12_is_superawesome", kStored, 12, "SUPERAWESOME"},
                      PickCase{"stored_default_index_13_is_crosspromo", kStored, 13, "CROSSPROMO"},
                      PickCase{"stored_default_index_14_wraps_to_inmobi", kStored, 14, "INMOBI"},
                      PickCase{"negative_index_counts_back_from_the_end", kTwoOne, -1, "B"},
                      PickCase{"lowest_index_stays_inside", kTwoOne, INT64_MIN, "A"},
                      PickCase{"negative_count_takes_no_place", Rotation({{"A", -3}, {"B", 2}}), 0, "B"},
                      PickCase{"zero_count_takes_no_place", Rotation({{"A", 0}, {"B", 1}, {"C", 1}}), 1, "C"},
                      PickCase{"all_counts_zero_gives_no_source", Rotation({{"A", 0}, {"B", 0}}), 3,
                               std::nullopt},
                      PickCase{"only_negative_counts_give_no_source", Rotation({{"A", -1}}), 0, std::nullopt},
                      PickCase{"empty_rotation_gives_no_source", Rotation({}), 0, std::nullopt},
                      PickCase{"huge_counts_do_not_wrap_the_total",
                               Rotation({{"A", INT32_MAX}, {"B", INT32_MAX}}), int64_t(INT32_MAX), "B"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PickAdSource, TwoToOneGivesAABRepeating) {
    std::string seen;
    for (int i = 0; i < 9; ++i)
        seen += PickAdSource(kTwoOne, i).value_or("?");
    EXPECT_EQ(seen, "AABAABAAB");
}

class AdsInitializeTest : public HeadlessTest {
protected:
    AdsInitialize* Make() { return W().CreateObject("Ads")->AddComponent<AdsInitialize>(); }
};

TEST_F(AdsInitializeTest, StoredIndex14WithTheStoredDefaultGivesInMobiAndNoNetworkCanShow) {
    // Written under the key itself instead of through SetAdIndex, so the test also pins the key
    // that is read.
    engine::SettingsStore::Instance().SetInt(AdsInitialize::kIndexKey, 14);
    AdsInitialize* ads = Make();
    EXPECT_EQ(ads->GetAdType(), "INMOBI");
    EXPECT_FALSE(ads->CanShowAd("INMOBI"));
}

TEST_F(AdsInitializeTest, AStoredRotationOfZeroCountsGivesNoSourceInsteadOfDividingByZero) {
    AdsInitialize::SetAdPriority(R"({"m_Data":[{"m_Name":"INMOBI","m_Count":0}]})");
    AdsInitialize::SetAdIndex(5);
    // With a total of zero there is no place to pick, and the component reports that as empty
    // text.
    EXPECT_EQ(Make()->GetAdType(), "");
}

TEST_F(AdsInitializeTest, AnUnreadableStoredRotationFallsBackToTheDefaultWithAWarning) {
    engine::LogCapture::Clear();
    // The JSON is cut off and has a number where the list belongs. Index 12 then gives the same
    // source as the table's row for the default rotation, which shows that the default was used.
    AdsInitialize::SetAdPriority("{\"m_Data\": 7");
    AdsInitialize::SetAdIndex(12);
    EXPECT_EQ(Make()->GetAdType(), "SUPERAWESOME");
    EXPECT_TRUE(engine::LogCapture::Contains("\"AdPriority\" does not read"));
}

TEST_F(AdsInitializeTest, SettingTheIndexLogsAndStoresIt) {
    engine::LogCapture::Clear();
    AdsInitialize::SetAdIndex(3);
    EXPECT_TRUE(engine::LogCapture::Contains("Set index 3"));
    EXPECT_EQ(AdsInitialize::GetAdIndex(), 3);
}

} // namespace
