/*
 * Tests the two decisions an update check rests on: how version texts are read and ordered, and
 * whether an address belongs to the manifest's site. parse_version yields nothing for text it
 * rejects, and compare_versions takes parsed values, so parsing comes first. url_site likewise
 * yields nothing for an address it does not accept, and same_site must then be false.
 */
#include "updates/release_version.h"
#include "updates/site.h"

#include <gtest/gtest.h>

namespace darv::app::updates {
namespace {

TEST(ReleaseVersion, Parses) {
    struct Case {
        std::string_view text;
        std::optional<ReleaseVersion> expected;
    };
    // The expected values list the pre-release pieces first, then the three numbers. Missing
    // numbers count as 0, leading zeros are accepted and build text after the plus sign is
    // dropped, while "1.0.0-" keeps one empty piece and so remains a pre-release.
    // 18446744073709551615 is the largest unsigned 64-bit value; one more is rejected, not wrapped
    // round.
    const Case cases[] = {
        {"1.2.3", ReleaseVersion{{}, 1, 2, 3}},
        {" \u00a0vV0.3\n", ReleaseVersion{{}, 0, 3, 0}},
        {"1", ReleaseVersion{{}, 1, 0, 0}},
        {"01.002.3", ReleaseVersion{{}, 1, 2, 3}},
        {"1.0.0-rc.1+build.7-x", ReleaseVersion{{"rc", "1"}, 1, 0, 0}},
        {"1.0.0-", ReleaseVersion{{""}, 1, 0, 0}},
        {"18446744073709551615.0.0", ReleaseVersion{{}, 18446744073709551615u, 0, 0}},
        {"18446744073709551616.0.0", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1..2", std::nullopt},
        {"1.x", std::nullopt},
        {"", std::nullopt},
        {"v", std::nullopt},
        {"1.2.", std::nullopt},
        {"+1.2.3", std::nullopt},
        {"1.-2", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_version(c.text), c.expected);
    }
}

TEST(ReleaseVersion, PrecedenceFollowsSemanticVersioning) {
    // Each text must rank above the ones before it. Numeric pieces compare as numbers (beta.2
    // before beta.10) and rank below words (1.0.0-1 before 1.0.0-alpha), and a pre-release comes
    // before its release.
    const std::string_view ascending[] = {
        "0.2.1",         "0.2.2",        "0.3.0-alpha", "0.3.0-alpha.1", "0.3.0-beta.2",
        "0.3.0-beta.10", "0.3.0-rc.1",   "0.3.0",       "0.10.0",        "1.0.0-1",
        "1.0.0-alpha",   "1.0.0-alpha0", "1.0.0",
    };
    for (std::size_t i = 0; i < std::size(ascending); ++i)
        for (std::size_t j = 0; j < std::size(ascending); ++j) {
            SCOPED_TRACE(std::string(ascending[i]) + " vs " + std::string(ascending[j]));
            auto a = parse_version(ascending[i]);
            auto b = parse_version(ascending[j]);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(compare_versions(*a, *b), i <=> j);
        }
    for (auto same : {"v0.3", "0.3.0", "0.3.0+build.7"})
        EXPECT_EQ(compare_versions(*parse_version(same), *parse_version("0.3.0")),
                  std::strong_ordering::equal)
            << same;
}

TEST(SameSite, OnlyHttpsOnTheSameAuthority) {
    constexpr std::string_view manifest = "https://Releases.Example.org/downloads/darv/latest.json";
    struct Case {
        std::string_view address;
        std::optional<std::string> site;
        bool same;
    };
    // Host letters are compared without case, but a port counts as written: an explicit :443 makes
    // a different site although it is the https default.
    const Case cases[] = {
        {"https://releases.example.org/setup.exe", "releases.example.org", true},
        {"https://RELEASES.example.org?x", "releases.example.org", true},
        {"https://releases.example.org#f", "releases.example.org", true},
        {"https://releases.example.org:443/setup.exe", "releases.example.org:443", false},
        {"https://other.example.org/setup.exe", "other.example.org", false},
        {"https://releases.example.org.evil.test/", "releases.example.org.evil.test", false},
        {"http://releases.example.org/setup.exe", std::nullopt, false},
        {"HTTPS://releases.example.org/setup.exe", std::nullopt, false},
        {"https://user@releases.example.org/setup.exe", std::nullopt, false},
        {"https://releases.example.org@evil.test/setup.exe", std::nullopt, false},
        {"https:///setup.exe", std::nullopt, false},
        {"https://", std::nullopt, false},
        {"releases.example.org/setup.exe", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(url_site(c.address), c.site);
        EXPECT_EQ(same_site(c.address, manifest), c.same);
    }
    // Neither address has a site, and two missing sites must not pass as equal ones.
    EXPECT_FALSE(same_site("http://a/", "http://a/")) << "two addresses without a site";
}

} // namespace
} // namespace darv::app::updates
