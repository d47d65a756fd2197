/*
 * Tests deciding whether an update manifest leads to an offer, no offer or an error, and running
 * the download program that fetches it. The manifest tests call check_manifest directly and
 * flatten its answer through answer_text, so one string comparison covers all three outcomes. The
 * run tests replace the process launch with RecordingLaunch, which starts nothing: it stores the
 * requested run and hands back a prepared output. That output is copied when environment() is
 * called, so a test must set it first.
 */
#include "updates/release_check.h"

#include <gtest/gtest.h>

namespace darv::app::updates {
namespace {

constexpr std::string_view manifest_url = "https://darv.test/downloads/darv/latest.json";
constexpr std::string_view digest =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// What a check answered, as one comparable text: "none", "error: <text>", or
// "offer <version> <url> <digest or ->".
std::string answer_text(const CheckAnswer& answer) {
    // Two layers are unwrapped in order: the outer one holds an error or a value, and only a value
    // may be dereferenced to see whether it contains an offer.
    if (!answer)
        return "error: " + answer.error().message;
    if (!*answer)
        return "none";
    const UpdateOffer& offer = **answer;
    return "offer " + offer.version + " " + offer.url + " " + offer.sha256.value_or("-");
}

// Joins the pieces without escaping, so a quote or backslash in an argument would change the JSON
// around it. The digest sits under its own "windows" key, inside "sha256".
std::string manifest(std::string_view version, std::string_view address = "https://darv.test/s.exe",
                     std::string_view sum = digest) {
    return R"({"version": ")" + std::string(version) + R"(", "windows": ")" + std::string(address) +
           R"(", "sha256": {"windows": ")" + std::string(sum) + R"("}})";
}

TEST(CheckManifest, DecidesWhatIsOffered) {
    const std::string offer_022 = "offer 0.2.2 https://darv.test/s.exe " + std::string(digest);
    const std::string upper("0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF");
    struct Case {
        std::string_view name;
        std::string body;
        std::string expected;
    };
    // Without a third argument the manifest is measured against the running version, 0.2.1, so
    // 0.2.2 is offered and 0.1.9 is not. Flaws have three outcomes. A malformed digest costs only
    // the digest, and the offer stands with a dash; no usable download address means no offer; an
    // address off the site, broken JSON or an unreadable version is an error. The indexes in the
    // UTF-8 messages count bytes from the start of the body: {"version": " takes 13 and 0.3.0 five
    // more, which puts the invalid byte at 18.
    const Case cases[] = {
        {"the running version", manifest("v0.2.1"), "none"},
        {"an older version", manifest("0.1.9"), "none"},
        {"a newer patch", manifest("0.2.2"), offer_022},
        {"a capital V is dropped", manifest("V0.2.2"), offer_022},
        {"the version text is otherwise kept as written", manifest("vv0.3.0+b7"),
         "offer 0.3.0+b7 https://darv.test/s.exe " + std::string(digest)},
        {"a pre-release for a release build", manifest("0.3.0-beta.1"), "none"},
        {"windows as a number does not fall back to url",
         R"({"version": "0.3.0", "windows": 7, "url": "https://darv.test/s.exe"})", "none"},
        {"no address at all", R"({"version": "0.3.0"})", "none"},
        {"url only never carries a digest",
         R"({"version": "0.3.0", "url": "https://darv.test/u.exe", "sha256": {"windows": ")" +
             std::string(digest) + R"("}})",
         "offer 0.3.0 https://darv.test/u.exe -"},
        {"63 digits", manifest("0.3.0", "https://darv.test/s.exe", digest.substr(1)),
         "offer 0.3.0 https://darv.test/s.exe -"},
        {"65 digits", manifest("0.3.0", "https://darv.test/s.exe", std::string(digest) + "0"),
         "offer 0.3.0 https://darv.test/s.exe -"},
        {"a g among the digits",
         manifest("0.3.0", "https://darv.test/s.exe", "g" + std::string(digest.substr(1))),
         "offer 0.3.0 https://darv.test/s.exe -"},
        {"capitals are lower-cased", manifest("0.3.0", "https://darv.test/s.exe", upper),
         "offer 0.3.0 https://darv.test/s.exe " + std::string(digest)},
        {"a digest that is not a string",
         R"({"version": "0.3.0", "windows": "https://darv.test/s.exe", "sha256": {"windows": 1}})",
         "offer 0.3.0 https://darv.test/s.exe -"},
        {"the manifest host in other letters", manifest("0.3.0", "https://DARV.test/s.exe"),
         "offer 0.3.0 https://DARV.test/s.exe " + std::string(digest)},
        {"plain http", manifest("0.3.0", "http://darv.test/s.exe"),
         "error: http://darv.test/s.exe is not on the site"},
        {"the scheme in capitals", manifest("0.3.0", "HTTPS://darv.test/s.exe"),
         "error: HTTPS://darv.test/s.exe is not on the site"},
        {"user information", manifest("0.3.0", "https://darv.test@evil.test/s.exe"),
         "error: https://darv.test@evil.test/s.exe is not on the site"},
        {"another port", manifest("0.3.0", "https://darv.test:8443/s.exe"),
         "error: https://darv.test:8443/s.exe is not on the site"},
        {"another host", manifest("0.3.0", "https://evil.test/s.exe"),
         "error: https://evil.test/s.exe is not on the site"},
        {"white space after the manifest", manifest("0.2.2") + " \r\n\t", offer_022},
        {"a second value", manifest("0.2.2") + " {}", "error: not JSON"},
        {"a form feed after the manifest", manifest("0.2.2") + "\f", "error: not JSON"},
        {"a byte-order mark", "\xEF\xBB\xBF" + manifest("0.2.2"), "error: not JSON"},
        {"an empty body", "", "error: not JSON"},
        {"a trailing comma", R"({"version": "0.3.0",})", "error: not JSON"},
        {"not an object", R"(["0.3.0"])", "error: not a release"},
        {"no version", R"({"windows": "https://darv.test/s.exe"})", "error: no version"},
        {"a version that is a number", R"({"version": 3})", "error: no version"},
        {"only the first version counts", R"({"version": 3, "version": "0.3.0"})",
         "error: no version"},
        {"four numbers", manifest("1.2.3.4"), "error: not a version"},
        {"an empty piece", manifest("1..2"), "error: not a version"},
        {"a letter", manifest("1.x"), "error: not a version"},
        {"an empty version", manifest(""), "error: not a version"},
        {"an invalid byte", "{\"version\": \"0.3.0\xFF\"}",
         "error: invalid utf-8 sequence of 1 bytes from index 18"},
        {"a surrogate encoded in UTF-8", "{\"\xED\xA0\x80\"}",
         "error: invalid utf-8 sequence of 1 bytes from index 2"},
        {"a cut-off sequence", "{\"version\": \"\xE2\x82",
         "error: incomplete utf-8 byte sequence from index 13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answer_text(check_manifest(c.body, manifest_url)), c.expected);
    }
}

TEST(CheckManifest, ReadsSixtyFourOpenLevelsAndNoMore) {
    // The manifest's own object counts as a level too: 63 arrays plus the object make 64 and are
    // read, while 64 arrays make 65 and the whole document is rejected, although the version and
    // address come before the nesting.
    auto nested = [](int arrays) {
        return R"({"version": "0.3.0", "windows": "https://darv.test/s.exe", "deep": )" +
               std::string(static_cast<std::size_t>(arrays), '[') +
               std::string(static_cast<std::size_t>(arrays), ']') + "}";
    };
    EXPECT_EQ(answer_text(check_manifest(nested(63), manifest_url)),
              "offer 0.3.0 https://darv.test/s.exe -");
    EXPECT_EQ(answer_text(check_manifest(nested(64), manifest_url)), "error: not JSON");
}

TEST(CheckManifest, AManifestPastItsSizeLimitIsNotRead) {
    std::string padded = manifest("0.3.0");
    // The spaces go in just before the closing brace, so the text stays valid JSON and only its
    // size can cause the refusal. As many spaces as the limit allows, plus the manifest itself,
    // puts the total past it.
    padded.insert(padded.size() - 1, std::string(manifest_size_limit, ' '));
    EXPECT_EQ(answer_text(check_manifest(padded, manifest_url)),
              "error: the manifest is larger than 1048576 bytes");
}

TEST(CheckManifest, APreReleaseBuildIsOfferedPreReleases) {
    // The third argument takes the place of the running version. A build at 0.3.0-beta.1 is
    // offered 0.3.0-beta.2, whereas the release build in the table above is offered no beta.
    EXPECT_EQ(answer_text(check_manifest(manifest("0.3.0-beta.2"), manifest_url, "0.3.0-beta.1")),
              "offer 0.3.0-beta.2 https://darv.test/s.exe " + std::string(digest));
    // A build version that cannot be parsed is an error of its own, even with a sound manifest; it
    // does not count as older than the release.
    EXPECT_EQ(answer_text(check_manifest(manifest("0.3.0"), manifest_url, "not-a-version")),
              "error: this build's version");
}

// Records the run it was asked for and answers with a fixed result.
struct RecordingLaunch {
    // The launch function keeps a copy of this pointer, so runs recorded through an environment
    // show up here, and the list stays alive for as long as either side needs it.
    std::shared_ptr<std::vector<platform::CapturedRun>> runs =
        std::make_shared<std::vector<platform::CapturedRun>>();
    Result<platform::CapturedOutput> answer = platform::CapturedOutput{};

    UpdaterEnvironment environment() const {
        UpdaterEnvironment env;
        env.manifest_url = std::string(manifest_url);
        env.download_program = "curl";
        env.launch.run = [runs = runs, answer = answer](const platform::CapturedRun& run) {
            runs->push_back(run);
            return answer;
        };
        return env;
    }
};

TEST(RunCurl, HandsTheProgramExactlyItsArguments) {
    RecordingLaunch launch;
    launch.answer = platform::CapturedOutput{0, "body", "darv-final-address: https://darv.test/x\n"};
    auto body = run_curl(launch.environment(), "https://darv.test/x", 20, 1000);
    ASSERT_TRUE(body) << body.error().message;
    EXPECT_EQ(*body, "body");
    ASSERT_EQ(launch.runs->size(), 1u);
    // The order is compared too. curl honours -q only as its first argument, where it keeps the
    // user's curl configuration from being read. The two protocol options hold the first request
    // and its redirects to https. The write-out format sends the final address to standard error,
    // so that it does not mix with the body on standard output.
    const std::vector<std::string> expected = {"curl",
                                               "-q",
                                               "--fail",
                                               "--silent",
                                               "--show-error",
                                               "--location",
                                               "--proto",
                                               "=https",
                                               "--proto-redir",
                                               "=https",
                                               "--max-time",
                                               "20",
                                               "--max-filesize",
                                               "1000",
                                               "--header",
                                               "Cache-Control: no-cache",
                                               "--user-agent",
                                               "Darv/0.2.1",
                                               "--write-out",
                                               "%{stderr}darv-final-address: %{url_effective}\n",
                                               "https://darv.test/x"};
    const platform::CapturedRun& run = launch.runs->front();
    EXPECT_EQ(run.args, expected);
    EXPECT_TRUE(run.environment.empty());
    // The outer timeout must exceed curl's own --max-time, so that curl can stop by itself and
    // report the reason.
    EXPECT_GT(run.timeout, std::chrono::seconds(20));
    EXPECT_EQ(run.output_limit, 1000u) << "the limit holds also for answers of unknown length";
    EXPECT_FALSE(run.output_file);

    // With a path as the last argument the body is directed to that file. The prepared output
    // still names /x although /y was asked for, which passes because sites are compared, not
    // paths.
    ASSERT_TRUE(run_curl(launch.environment(), "https://darv.test/y", 900, 5000, "/d/.y.part"));
    const platform::CapturedRun& to_file = launch.runs->back();
    EXPECT_EQ(to_file.args[11], "900");
    EXPECT_EQ(to_file.args[13], "5000");
    EXPECT_EQ(to_file.args.back(), "https://darv.test/y");
    EXPECT_EQ(to_file.output_file, std::filesystem::path("/d/.y.part"));
    EXPECT_EQ(to_file.output_limit, 5000u);
}

// A redirect may move within the asked-for site, never off it; the address the program names
// after the transfer decides, and a run that names none is refused too.
TEST(RunCurl, TheAddressAfterRedirectsMustBeOnTheSite) {
    struct Case {
        std::string_view name, standard_error, expected;
    };
    // Exit code and body are the same in each row, so the named address alone decides. Host
    // letters are compared without case, while port 8443 makes another site of the same host.
    const Case cases[] = {
        {"same site, other path", "darv-final-address: https://DARV.test/elsewhere\n", "body"},
        {"another host", "darv-final-address: https://mirror.example/x\n",
         "error: https://mirror.example/x is not on the site"},
        {"another port", "darv-final-address: https://darv.test:8443/x\n",
         "error: https://darv.test:8443/x is not on the site"},
        {"no address named", "", "error: an unnamed address is not on the site"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLaunch launch;
        launch.answer = platform::CapturedOutput{0, "body", std::string(c.standard_error)};
        auto body = run_curl(launch.environment(), "https://darv.test/x", 20, 1000);
        EXPECT_EQ(body ? *body : "error: " + body.error().message, c.expected);
    }
}

TEST(RunCurl, ErrorsAreTheProgramsTextOrTheSystems) {
    RecordingLaunch failing;
    // Exit code 22 makes this a failure although a partial body and an address on the site came
    // back. The message keeps only the program's own text: outer white space and the line with the
    // final address are removed, and the invalid byte 0xFF becomes the replacement character
    // U+FFFD.
    failing.answer = platform::CapturedOutput{
        22, "partial", "\n curl: (22) bad \xFF\ndarv-final-address: https://darv.test/x\n"};
    auto failed = run_curl(failing.environment(), "https://darv.test/x", 20, 1000);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "curl: (22) bad \uFFFD");

    RecordingLaunch offline;
    UpdaterEnvironment no_server = offline.environment();
    // Without a manifest address the check must fail before it launches anything, which the empty
    // list of runs confirms.
    no_server.manifest_url.clear();
    auto refused = check_for_update(no_server);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "no release server");
    EXPECT_TRUE(offline.runs->empty());
    // Relies on DARV_UPDATES_OFFLINE, which support/offline.cpp sets while the program's static
    // objects are initialised.
    EXPECT_TRUE(system_updater_environment().manifest_url.empty())
        << "this test program is offline";

    RecordingLaunch missing;
    missing.answer = unexpected(Error{"No such file or directory"});
    auto absent = check_for_update(missing.environment());
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error().message, "No such file or directory");
}

} // namespace
} // namespace darv::app::updates
