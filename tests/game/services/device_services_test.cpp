/*
 * Checks how an install referrer is split into stored tags, how the install id is made and kept,
 * and how a permission request is answered. Tests that need a chosen answer or a failure create a
 * FakeHost, which installs itself as the host on construction and so must exist before the service
 * is asked. The permission callback is static and outlives a test, so the permission tests set it
 * to null before their locals go.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/platform/user_files.h"
#include "engine/settings/settings_store.h"
#include "game/services/device_services.h"
#include "game/services/fake_host.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

struct ReferrerCase {
    const char* name;
    const char* referrer;
    // The exact set of tags that must be taken; empty means that nothing from the referrer may be
    // kept.
    std::map<std::string, std::string> tags;
};

class ReferrerTest : public HeadlessTest, public ::testing::WithParamInterface<ReferrerCase> {};

TEST_P(ReferrerTest, KeepsOnlyKnownTagsUnderTheirOwnPrefix) {
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    // The HasKey checks below would otherwise also see keys left by an earlier case.
    store.DeleteAll();
    ReferrerManager referrer;
    referrer.SplitRefferer(GetParam().referrer);
    EXPECT_EQ(referrer.m_UTMTag, GetParam().tags);
    for (const auto& [tag, value] : GetParam().tags) {
        EXPECT_EQ(referrer.GetLocalUTMValue(tag), value);
        EXPECT_EQ(referrer.GetUTMValue(tag), value);
        EXPECT_FALSE(store.HasKey(tag)) << "never under the bare name";
    }
    // The crafted cases use these two names as tags. A referrer is text from outside and must not
    // be able to write a key of its own choosing.
    EXPECT_FALSE(store.HasKey("同意隐私"));
    EXPECT_FALSE(store.HasKey("MailChimpService"));
}

// The escaped name in CraftedAmongGood decodes to 同意隐私, so the check of names has to hold after
// decoding too. In MalformedPartsSkipped the parts fail in turn for a missing "=", a missing name,
// a broken escape and being empty, which leaves utm_term=ok.
INSTANTIATE_TEST_SUITE_P(
    Referrers, ReferrerTest,
    ::testing::Values(
        ReferrerCase{"TwoPairs",
                     "utm_source=store&utm_medium=banner",
                     {{"utm_source", "store"}, {"utm_medium", "banner"}}},
        ReferrerCase{"OnePair", "utm_campaign=winter", {{"utm_campaign", "winter"}}},
        ReferrerCase{"CraftedConsent", "同意隐私=1", {}},
        ReferrerCase{"CraftedAmongGood",
                     "MailChimpService=x&utm_term=doll&%E5%90%8C%E6%84%8F%E9%9A%90%E7%A7%81=1",
                     {{"utm_term", "doll"}}},
        ReferrerCase{"Decoded", "utm_content=%E4%BD%A0%E5%A5%BD+there", {{"utm_content", "你好 there"}}},
        ReferrerCase{
            "MalformedPartsSkipped", "utm_source&=x&utm_medium=%zz&&utm_term=ok", {{"utm_term", "ok"}}},
        ReferrerCase{"Empty", "", {}}),
    [](const ::testing::TestParamInfo<ReferrerCase>& i) { return std::string(i.param.name); });

// A percent sign needs two hex digits after it: "%" and "abc%" have none, "%2" has one, and "g" in
// "%g0" is no hex digit.
TEST(UrlDecoding, BrokenEscapesAreRefused) {
    EXPECT_EQ(UrlDecode("a%20b+c"), "a b c");
    for (const char* bad : {"%", "%2", "%g0", "abc%"})
        EXPECT_FALSE(UrlDecode(bad)) << bad;
}

class DeviceTest : public HeadlessTest {};

TEST_F(DeviceTest, TheDeviceIdIsARandomInstallIdKeptInTheDataFolder) {
    ReferrerManager referrer;
    const std::string id = referrer.GetDeviceID();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(referrer.GetDeviceID(), id) << "the same installation keeps its id";
    EXPECT_TRUE(engine::UserFileExists("", ReferrerManager::kInstallIdFile));

    m_Runtime = std::make_unique<engine::HeadlessRuntime>(); // another installation
    // The same ReferrerManager is asked again, so an id remembered in the object across
    // installations would fail here.
    EXPECT_NE(referrer.GetDeviceID(), id);
}

TEST_F(DeviceTest, ADamagedInstallIdIsReplaced) {
    const std::string path = engine::UserFilePath("", ReferrerManager::kInstallIdFile);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // GetDeviceID reads it.
    std::ofstream(path) << "../../etc/passwd";
    ReferrerManager referrer;
    const std::string id = referrer.GetDeviceID();
    EXPECT_EQ(id.size(), 32u);
    // Asking twice shows that the replacement is itself kept, not made anew on each call.
    EXPECT_EQ(referrer.GetDeviceID(), id);
}

TEST_F(DeviceTest, TheReferrerComesFromTheHostAndAFailingHostGivesNone) {
    test::FakeHost host;
    host.referrer = "utm_source=store";
    ReferrerManager referrer;
    EXPECT_EQ(referrer.GetReferrer(), "utm_source=store");
    host.throws = true;
    // The host's exception ends inside GetReferrer, and the earlier answer is not given again.
    EXPECT_EQ(referrer.GetReferrer(), "");
}

TEST_F(DeviceTest, ARefusedPermissionCallsBackFalseAndStoresNothing) {
    test::FakeHost host;
    host.permissionAnswer = RuntimePermisions::PERMISSION_DENIED;
    std::vector<bool> answers;
    RuntimePermisions::GrantPermission(RuntimePermisions::NoodleAndroidPermission::WRITE_EXTERNAL_STORAGE,
                                       [&](bool granted) { answers.push_back(granted); });
    // Comparing the whole list also checks that the callback ran exactly once. No frame is
    // stepped, so the answer has to arrive before GrantPermission returns.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(engine::SettingsStore::Instance().HasKey(RuntimePermisions::kGrantedKey));
    RuntimePermisions::PermissionRequestCallback = nullptr;
}

TEST_F(DeviceTest, AGrantedPermissionIsKeptAndCalledBack) {
    std::vector<bool> answers; // this build's host grants at once
    RuntimePermisions::GrantPermission(RuntimePermisions::NoodleAndroidPermission::WRITE_EXTERNAL_STORAGE,
                                       [&](bool granted) { answers.push_back(granted); });
    EXPECT_EQ(answers, std::vector<bool>{true});
    // A grant is kept as the text "true"; after a refusal the key is absent rather than "false".
    EXPECT_EQ(engine::SettingsStore::Instance().GetString(RuntimePermisions::kGrantedKey), "true");
    RuntimePermisions::PermissionRequestCallback = nullptr;
}

TEST_F(DeviceTest, APermissionHostThatFailsCountsAsRefused) {
    test::FakeHost host;
    host.throws = true;
    std::vector<bool> answers;
    EXPECT_NO_THROW(
        RuntimePermisions::GrantPermission(RuntimePermisions::NoodleAndroidPermission::WRITE_EXTERNAL_STORAGE,
                                           [&](bool granted) { answers.push_back(granted); }));
    // The fake throws before it sends any answer, so this false comes from the handling of the
    // failure and not from a host message.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(engine::SettingsStore::Instance().HasKey(RuntimePermisions::kGrantedKey));
    RuntimePermisions::PermissionRequestCallback = nullptr;
}

} // namespace
} // namespace kivo
