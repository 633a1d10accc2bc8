#include <gtest/gtest.h>

#include "engine/net/url.h"

using namespace engine;

namespace {

struct Parsed {
    const char* name;
    std::string text;
    Url want; // only the fields a case sets are looked at beyond scheme and host
};

Url Parts(std::string scheme, std::string host, int port = -1, std::string path = "", std::string query = "",
          std::string fragment = "", std::string userinfo = "") {
    Url u;
    u.scheme = std::move(scheme);
    u.host = std::move(host);
    u.port = port;
    u.path = std::move(path);
    u.query = std::move(query);
    u.hasQuery = !u.query.empty();
    u.fragment = std::move(fragment);
    u.hasFragment = !u.fragment.empty();
    u.userinfo = std::move(userinfo);
    u.hasUserinfo = !u.userinfo.empty();
    return u;
}

const Parsed kGood[] = {
    {"Plain", "http://example.com", Parts("http", "example.com")},
    {"Everything", "HTTPS://kid:pw@Shop.Example.com:444/buy/it?card=4111&x=%2F#pay",
     Parts("https", "shop.example.com", 444, "/buy/it", "card=4111&x=%2F", "pay", "kid:pw")},
    {"Ipv6", "https://[2001:DB8::1]:8443/x", Parts("https", "[2001:db8::1]", 8443, "/x")},
    {"Ipv6Loopback", "http://[::1]/", Parts("http", "[::1]", -1, "/")},
    {"Ipv6WithIpv4Tail", "http://[::ffff:192.0.2.1]/", Parts("http", "[::ffff:192.0.2.1]", -1, "/")},
    {"Ipv6Full", "http://[1:2:3:4:5:6:7:8]/", Parts("http", "[1:2:3:4:5:6:7:8]", -1, "/")},
    {"Ipv6WrittenLongIsCanonical", "http://[0:0::01]/", Parts("http", "[::1]", -1, "/")},
    {"Ipv6MappedIpv4IsCanonical", "http://[::FFFF:7f00:1]/", Parts("http", "[::ffff:127.0.0.1]", -1, "/")},
    {"NameEndingInLetters", "http://1.2.3.4.nip.example/", Parts("http", "1.2.3.4.nip.example", -1, "/")},
    {"Ipv4AndHighestPort", "http://127.0.0.1:65535/a", Parts("http", "127.0.0.1", 65535, "/a")},
    {"EmptyPortIsTheDefault", "http://example.com:/a", Parts("http", "example.com", -1, "/a")},
    {"QueryWithoutPath", "https://example.com?q=1", Parts("https", "example.com", -1, "", "q=1")},
    {"QuestionMarkAndSlashInFragment", "https://e.com/#a/b?c", Parts("https", "e.com", -1, "/", "", "a/b?c")},
    {"Utf8HostAndPath", "https://例子.测试/页面", Parts("https", "例子.测试", -1, "/页面")},
    {"TrailingDotHost", "http://example.com./", Parts("http", "example.com.", -1, "/")},
    {"OtherScheme", "git+ssh://host/repo", Parts("git+ssh", "host", -1, "/repo")},
};

class UrlParseTest : public ::testing::TestWithParam<Parsed> {};

TEST_P(UrlParseTest, ReadsEveryPart) {
    const Parsed& c = GetParam();
    std::string error;
    const std::optional<Url> u = ParseUrl(c.text, &error);
    ASSERT_TRUE(u.has_value()) << error;
    EXPECT_EQ(u->scheme, c.want.scheme);
    EXPECT_EQ(u->host, c.want.host);
    EXPECT_EQ(u->port, c.want.port);
    EXPECT_EQ(u->path, c.want.path);
    EXPECT_EQ(u->query, c.want.query);
    EXPECT_EQ(u->hasQuery, c.want.hasQuery);
    EXPECT_EQ(u->fragment, c.want.fragment);
    EXPECT_EQ(u->hasFragment, c.want.hasFragment);
    EXPECT_EQ(u->userinfo, c.want.userinfo);
    EXPECT_EQ(u->hasUserinfo, c.want.hasUserinfo);
    EXPECT_EQ(u->ForLog(), c.want.scheme + "://" + c.want.host);
}

INSTANTIATE_TEST_SUITE_P(Links, UrlParseTest, ::testing::ValuesIn(kGood),
                         [](const auto& info) { return std::string(info.param.name); });

struct Bad {
    const char* name;
    std::string text;
    const char* reason;
};

const Bad kBad[] = {
    {"BackslashBeforeTheAt", "https://evil.example\\@good.example/", "a backslash at byte 20"},
    {"BackslashAsSlash", "https://good.example\\evil/", "a backslash"},
    {"TwoAts", "https://a@evil.example@good.example/", "more than one '@' at byte 22"},
    {"EmptyIpv6", "http://[]/", "a malformed IPv6 address"},
    {"EmptyHost", "https:///path", "an empty host"},
    {"EmptyHostAfterUser", "https://user:pw@/", "an empty host"},
    {"EmptyHostBeforePort", "http://:80/", "an empty host"},
    {"PortTooLarge", "http://example.com:99999999/", "not 1 to 65535"},
    {"PortJustTooLarge", "http://example.com:65536/", "not 1 to 65535"},
    {"PortZero", "http://example.com:0/", "not 1 to 65535"},
    {"PortNotANumber", "http://example.com:8o/", "not a number"},
    {"TwoColons", "http://example.com:80:80/", "not a number"},
    {"UnclosedIpv6", "http://[::1/", "a malformed IPv6 address"},
    {"Ipv6TwoGaps", "http://[1::2::3]/", "a malformed IPv6 address"},
    {"Ipv6TooManyGroups", "http://[1:2:3:4:5:6:7:8:9]/", "a malformed IPv6 address"},
    {"Ipv6BadIpv4Tail", "http://[::ffff:300.0.0.1]/", "a malformed IPv6 address"},
    {"Ipv6Zone", "http://[fe80::1%25eth0]/", "a malformed IPv6 address"},
    {"Ipv6Future", "http://[v1.x]/", "a malformed IPv6 address"},
    {"TextAfterIpv6", "http://[::1]x/", "text after the IPv6 address"},
    // A browser visits 127.0.0.1 for each of these.
    {"ShortIpv4", "http://127.1/", "a numeric host that is not a plain IPv4 address"},
    {"OctalIpv4", "http://0177.0.0.1/", "a numeric host"},
    {"OneNumberIpv4", "http://2130706433/", "a numeric host"},
    {"HexIpv4", "http://0x7f.0.0.1/", "a numeric host"},
    {"HexLastLabel", "http://a.0x7f/", "a numeric host"},
    {"Ipv4WithTrailingDot", "http://127.0.0.1./", "a numeric host"},
    {"Ipv4PartPast255", "http://127.0.0.256/", "a numeric host"},
    {"Space", "https://exa mple.com", "a space or control character at byte 11"},
    {"LineBreak", "https://example.com/\r\nSet-Cookie: a", "a space or control character"},
    {"Nul", std::string("https://example.com/\0x", 21), "a space or control character"},
    {"Pipe", "https://example.com/a|b", "a '|'"},
    {"BadPercent", "https://example.com/%zz", "a bad percent escape"},
    {"PercentAtTheEnd", "https://example.com/%4", "a bad percent escape"},
    {"PercentInHost", "https://ex%61mple.com/", "a percent escape in the host"},
    {"SubDelimInHost", "https://exa!mple.com/", "a '!' in the host"},
    {"EmptyLabel", "https://example..com/", "an empty label"},
    {"BrokenUtf8", "https://example.com/\xC3(", "broken UTF-8"},
    {"OverlongUtf8", "https://example.com/\xC0\xAF", "broken UTF-8"},
    {"BracketInPath", "https://example.com/[x]", "a '[' in the path"},
    {"HashInFragment", "https://example.com/#a#b", "a '#' in the fragment"},
    {"NoSlashes", "http:example.com", "no \"//\""},
    {"NoScheme", "www.example.com/page", "no scheme"},
    {"SchemeStartsWithDigit", "1http://x", "no scheme"},
    {"NothingAtAll", "", "no scheme"},
    {"TooLong", "https://example.com/" + std::string(kMaxUrlLength, 'a'), "longer than 8192 bytes"},
};

class UrlRefuseTest : public ::testing::TestWithParam<Bad> {};

TEST_P(UrlRefuseTest, NamesTheFaultWithoutRepeatingTheLink) {
    const Bad& c = GetParam();
    std::string error;
    EXPECT_FALSE(ParseUrl(c.text, &error).has_value());
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find("example"), std::string::npos) << error;
    EXPECT_FALSE(ParseUrl(c.text).has_value()) << "no error text wanted";
}

INSTANTIATE_TEST_SUITE_P(Links, UrlRefuseTest, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UrlOriginTest, SchemeHostAndEffectivePortMakeTheOrigin) {
    const Url a = *ParseUrl("https://Api.Example.com/v1?key=1");
    EXPECT_TRUE(a.SameOrigin(*ParseUrl("https://api.example.com:443/other")));
    EXPECT_FALSE(a.SameOrigin(*ParseUrl("http://api.example.com/v1")));
    EXPECT_FALSE(a.SameOrigin(*ParseUrl("https://api.example.com:8443/v1")));
    EXPECT_FALSE(a.SameOrigin(*ParseUrl("https://cdn.example.com/v1")));
    EXPECT_FALSE(a.SameOrigin(*ParseUrl("https://x@api.example.com.evil/v1")));
    EXPECT_EQ(a.ForLog(), "https://api.example.com");
}

} // namespace

namespace {

TEST(UrlForLogTest, KeepsSchemeAndHostOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://kid:hunter2@Shop.Example.com:444/buy?card=4111#pay", "https://shop.example.com"},
        {"http://[::1]:8080/x?token=1", "http://[::1]"},
        {"https://evil.example\\@good.example/?token=1", "an unreadable address"},
        {"not a link ?token=1", "an unreadable address"},
    };
    for (const auto& [text, logged] : cases)
        EXPECT_EQ(UrlForLog(text), logged) << text;
}

} // namespace
