// The release check and the installer download against a real HTTPS server on 127.0.0.1, with
// the real download program. Nothing here reaches beyond the loopback address.

#include "darv/platform/environment.h"
#include "updates/installer.h"
#include "updates/release_check.h"
#include "updates/support/loopback_https.h"
#include "updates/support/updater_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace darv::app::updates {
namespace {

namespace fs = std::filesystem;
using namespace testing;

constexpr std::string_view manifest_path = "/downloads/darv/latest.json";
// 20021 bytes in all: 21 for the first line and 20000 of filling. The size limit tests below use
// this length and half of it.
const std::string installer_bytes = "MZ pretend installer\n" + std::string(20000, 'x');

// Gives each test its own scratch folder, named after the running test, and its own server, so the
// routes and the recorded requests of one test never show up in another.
class Loopback : public ::testing::Test {
protected:
    Loopback()
        : folder(scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name())),
          server(folder) {}

    // A fatal assertion needs a void function, so it cannot stand in the constructor. Failing here
    // also keeps the test body from running against a dead server.
    void SetUp() override { ASSERT_TRUE(server.is_running()); }

    // Builds a fresh environment that passes the updater's checks, which tests then copy and spoil
    // in one place. installed_copy supplies the uninstaller, and the empty variables make the
    // scope CurrentUser. The download folder is only named here, so download_update has to create
    // it.
    UpdaterEnvironment environment() const {
        UpdaterEnvironment env;
        env.manifest_url = server.url(manifest_path);
        env.download_program = "curl";
        env.download_folder = folder / "private" / "downloads";
        env.executable_path = installed_copy(folder / "app");
        env.environment = std::make_shared<platform::FakeEnvironment>();
        env.browser_opener = {"xdg-open"};
        env.launch = loopback_launch(server, folder);
        return env;
    }

    // Also registers the installer's route, so calling this is enough to make the download work.
    // The query and fragment make sure the saved name comes from the path alone:
    // "/files/setup-0.3.0.exe?from=manifest#top" is stored as "setup-0.3.0.exe".
    UpdateOffer offer(std::string name, std::string digest) const {
        std::string path = "/files/" + name;
        server_routes_installer(path);
        return UpdateOffer{"0.3.0", server.url(path + "?from=manifest#top"), std::move(digest)};
    }

    // The cast lets the const helper above add a route. It is well defined because the fixture
    // object, and so its server, is not itself const.
    void server_routes_installer(const std::string& path) const {
        const_cast<LoopbackHttps&>(server).route(path, {200, installer_bytes});
    }

    // Hidden names are listed too, so a leftover ".part" file would show. Sorting is needed
    // because a directory is read in no fixed order.
    std::vector<std::string> folder_entries(const fs::path& where) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must stay declared before the server: members are built in this order, and the server is
    // constructed from the folder.
    fs::path folder;
    LoopbackHttps server;
};

TEST_F(Loopback, CheckReadsTheServedManifest) {
    std::string digest = sha256_hex(installer_bytes);
    // The manifest says "v0.3.0" while the offer below says "0.3.0", so the leading "v" is dropped
    // on the way.
    server.route(std::string(manifest_path),
                 {200, R"({"version": "v0.3.0", "windows": ")" + server.url("/files/setup.exe") +
                           R"(", "sha256": {"windows": ")" + digest + R"("}})"});
    auto answer = check_for_update(environment());
    ASSERT_TRUE(answer) << answer.error().message;
    ASSERT_TRUE(*answer);
    EXPECT_EQ(**answer, (UpdateOffer{"0.3.0", server.url("/files/setup.exe"), digest}));

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, manifest_path);
    EXPECT_EQ(seen[0].header("User-Agent"), "Darv/0.2.1");
    EXPECT_EQ(seen[0].header("Cache-Control"), "no-cache");
}

TEST_F(Loopback, TransportFailuresAreErrors) {
    // The redirect leads to the same host and port and changes only the scheme, so the scheme is
    // the one reason left to refuse it.
    server.route("/redirect", {302, "", {{"Location", "http://" + server.authority() + "/plain"}}});
    server.route("/plain", {200, R"({"version": "9.0.0"})"});
    UpdaterEnvironment env = environment();

    auto missing = run_curl(env, server.url("/nothing-here"), 20, 1000);
    ASSERT_FALSE(missing);
    // An HTTP error status must become an error with the code in its text, not a successful answer
    // holding the server's error page.
    EXPECT_NE(missing.error().message.find("404"), std::string::npos) << missing.error().message;

    auto redirected = run_curl(env, server.url("/redirect"), 20, 1000);
    ASSERT_FALSE(redirected);
    EXPECT_NE(redirected.error().message.find("Protocol \"http\""), std::string::npos)
        << redirected.error().message;

    // Here the first address is itself plain http, so the protocol limit must hold for the initial
    // request as well as for redirects.
    UpdaterEnvironment plain = env;
    plain.manifest_url = "http://" + server.authority() + "/plain";
    auto plain_answer = check_for_update(plain);
    ASSERT_FALSE(plain_answer);
    EXPECT_NE(plain_answer.error().message.find("Protocol \"http\""), std::string::npos)
        << plain_answer.error().message;

    UpdaterEnvironment untrusted = env;
    // Replaces the loopback run function with the ordinary one, which leaves curl with the
    // system's own certificates. The manifest served below is a good one, so only the failed
    // certificate check can turn the answer into an error.
    untrusted.launch.run = [](const platform::CapturedRun& run) {
        return platform::run_captured(run);
    };
    server.route(std::string(manifest_path), {200, R"({"version": "9.0.0"})"});
    auto refused = check_for_update(untrusted);
    ASSERT_FALSE(refused) << "a certificate the system does not trust is refused";
    EXPECT_NE(refused.error().message.find("certificate"), std::string::npos)
        << refused.error().message;

    for (const auto& request : server.requests())
        EXPECT_NE(request.path, "/plain") << "plain http was never fetched";

    UpdaterEnvironment no_program = env;
    // When the download program cannot be started, the system's own message is passed on
    // unchanged.
    no_program.download_program = (folder / "no-such-curl").string();
    auto absent = check_for_update(no_program);
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error().message, "No such file or directory");
}

// A user's curl configuration that turns certificate checks off is never read: the manifest,
// which carries the installer's checksum, is fetched only from a server the system trusts.
TEST_F(Loopback, TheUsersCurlConfigurationIsNotRead) {
    // A valid manifest is in place, so if curl obeyed "insecure" the check would succeed and the
    // test would fail.
    server.route(std::string(manifest_path), {200, R"({"version": "9.0.0"})"});
    const fs::path home = folder / "home";
    fs::create_directories(home / "curl");
    // Curl tries several folders and file names for its configuration, so the setting is planted
    // in more than one of them.
    for (const fs::path& config : {home / ".curlrc", home / "curl" / ".curlrc", home / "curlrc"})
        write_file(config, "insecure\n");
    UpdaterEnvironment env = environment();
    // The run is taken by value so that its environment can be replaced before it starts. All
    // three folder variables lead to the planted files, and the "*" entries make curl go straight
    // to the loopback server even where a proxy is configured.
    env.launch.run = [home](platform::CapturedRun run) {
        run.environment = {{"HOME", home.string()},
                           {"CURL_HOME", home.string()},
                           {"XDG_CONFIG_HOME", home.string()},
                           {"no_proxy", "*"},
                           {"NO_PROXY", "*"}};
        return platform::run_captured(run);
    };
    auto refused = check_for_update(env);
    ASSERT_FALSE(refused) << "the configuration's \"insecure\" was obeyed";
    EXPECT_NE(refused.error().message.find("certificate"), std::string::npos)
        << refused.error().message;
}

// Answers past their limit stop while they arrive, whether the server names their length or
// not, and leave nothing on the disk.
TEST_F(Loopback, AnswersPastTheirSizeLimitAreStopped) {
    // Blanks behind a JSON value are legal, so the size is the only thing wrong with this answer.
    const std::string huge(3 * manifest_size_limit, ' ');
    for (bool without_length : {false, true}) {
        SCOPED_TRACE(without_length ? "no length given" : "length given");
        CannedResponse manifest{200, R"({"version": "9.0.0"})" + huge};
        manifest.without_length = without_length;
        server.route(std::string(manifest_path), manifest);
        auto refused = check_for_update(environment());
        ASSERT_FALSE(refused);
        // Two guards are at work. When the length is announced, curl gives up by itself with code
        // 63; when it is not, the bytes are counted as they arrive and the run is ended past
        // 1048576.
        EXPECT_EQ(refused.error().message, without_length
                                               ? "curl sent more than 1048576 bytes"
                                               : "curl: (63) Maximum file size exceeded");

        UpdaterEnvironment env = environment();
        CannedResponse installer{200, installer_bytes};
        installer.without_length = without_length;
        server.route("/files/big.exe", installer);
        UpdateOffer big{"0.3.0", server.url("/files/big.exe"), sha256_hex(installer_bytes)};
        // The limit is 10010 bytes for an installer of 20021, so the transfer must break off
        // partway although the digest in the offer is right.
        auto stopped = download_update(env, big, 1, 20, installer_bytes.size() / 2);
        ASSERT_FALSE(stopped);
        EXPECT_NE(stopped.error().message.find(without_length ? "sent more than" : "(63)"),
                  std::string::npos)
            << stopped.error().message;
        EXPECT_TRUE(folder_entries(env.download_folder).empty());
        // The limit is inclusive: the same 20021 bytes pass when exactly that many are allowed.
        auto taken = download_update(env, big, 2, 20, installer_bytes.size());
        ASSERT_TRUE(taken) << "a download at its limit is taken: " << taken.error().message;
        // The next round expects an empty download folder after its stopped transfer, so the
        // finished installer has to go.
        fs::remove(taken->path);
    }
}

TEST_F(Loopback, TheTimeLimitIsKept) {
    server.route("/slow", {200, "late", {}, std::chrono::seconds(30)});
    auto started = std::chrono::steady_clock::now();
    auto late = run_curl(environment(), server.url("/slow"), 1, 1000);
    ASSERT_FALSE(late);
    EXPECT_NE(late.error().message.find("timed out"), std::string::npos) << late.error().message;
    // The server holds its answer back for 30 seconds. A bound of 25 leaves a slow machine plenty
    // of room, yet still fails if the run waited for the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
}

TEST_F(Loopback, AVerifiedDownloadTakesItsNameAndLeavesNoPartialFile) {
    UpdaterEnvironment env = environment();
    auto prepared = download_update(env, offer("setup-0.3.0.exe", sha256_hex(installer_bytes)), 1);
    ASSERT_TRUE(prepared) << prepared.error().message;
    // The false is the all-users flag: without program folder variables the copy counts as
    // installed for the current user.
    EXPECT_EQ(*prepared, (PreparedInstaller{"0.3.0", env.download_folder / "setup-0.3.0.exe", false,
                                            sha256_hex(installer_bytes)}));
    EXPECT_EQ(read_file(prepared->path), installer_bytes);
    EXPECT_EQ(folder_entries(env.download_folder), std::vector<std::string>{"setup-0.3.0.exe"});
    struct stat info {};
    ASSERT_EQ(::stat(env.download_folder.c_str(), &info), 0);
    // download_update made this folder, and it must be open to its owner alone, since the
    // installer lies there until it is started.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A second download of the same name replaces the first installer.
    write_file(prepared->path, "older");
    ASSERT_TRUE(download_update(env, offer("setup-0.3.0.exe", sha256_hex(installer_bytes)), 2));
    EXPECT_EQ(read_file(prepared->path), installer_bytes);
    EXPECT_EQ(folder_entries(env.download_folder), std::vector<std::string>{"setup-0.3.0.exe"});
}

TEST_F(Loopback, AFailedDownloadLeavesNoPartialFile) {
    UpdaterEnvironment env = environment();
    std::string wrong = sha256_hex(installer_bytes);
    // Changes a single digit and keeps the digest well formed, so the refusal comes from comparing
    // it with the file and not from its shape.
    wrong[10] = wrong[10] == '0' ? '1' : '0';
    auto mismatched = download_update(env, offer("setup-0.3.0.exe", wrong), 1);
    ASSERT_FALSE(mismatched);
    EXPECT_EQ(mismatched.error().message, "setup-0.3.0.exe does not match its checksum");
    EXPECT_TRUE(folder_entries(env.download_folder).empty()) << "the folder stays, empty";

    // This path has no route, so the server answers 404. The digest is valid, and the empty folder
    // below shows that a failed transfer cleans up just as a failed comparison does.
    UpdateOffer gone{"0.3.0", server.url("/files/gone.exe"), sha256_hex(installer_bytes)};
    auto missing = download_update(env, gone, 2);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("404"), std::string::npos);
    EXPECT_TRUE(folder_entries(env.download_folder).empty());
}

TEST_F(Loopback, DownloadsAreRefusedBeforeAnyRequest) {
    UpdaterEnvironment env = environment();
    std::string digest = sha256_hex(installer_bytes);
    // Nothing is created at this path, so there is no uninstaller beside it.
    UpdaterEnvironment not_installed = env;
    not_installed.executable_path = folder / "elsewhere" / "darv";
    UpdaterEnvironment unknown_exe = env;
    unknown_exe.executable_path.reset();

    struct Case {
        std::string_view name;
        // A reference, so the environments declared above must outlive the table.
        const UpdaterEnvironment& env;
        UpdateOffer offer;
        std::string expected;
    };
    // Each row breaks one condition and keeps the others good, so the message shows which check
    // refused. The address rows carry a valid digest, and the row without a digest has an address
    // that would pass.
    const Case cases[] = {
        {"no uninstaller beside the program",
         not_installed,
         {"0.3.0", server.url("/s.exe"), digest},
         "this copy cannot update itself"},
        {"no executable path",
         unknown_exe,
         {"0.3.0", server.url("/s.exe"), digest},
         "this copy cannot update itself"},
        {"no digest", env, {"0.3.0", server.url("/s.exe"), std::nullopt}, "no checksum"},
        {"a folder address", env, {"0.3.0", server.url("/files/"), digest}, "not a download"},
        {"no extension", env, {"0.3.0", server.url("/files/setup"), digest}, "not a download"},
        {"a hidden name",
         env,
         {"0.3.0", server.url("/files/.setup.exe"), digest},
         "not a download"},
        {"an escaped space",
         env,
         {"0.3.0", server.url("/files/set%20up.exe"), digest},
         "not a download"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = download_update(c.env, c.offer, 1);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, c.expected);
    }
    // The refusals must come before curl is started: a check made after the transfer would give
    // the same messages but leave requests here.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Loopback, AFolderAnotherUserCouldReachIsRefused) {
    UpdaterEnvironment env = environment();
    // The folder exists before the download this time, so its mode must be inspected and not just
    // set on creation. The permissions are set in a separate step because the process's umask
    // would otherwise take bits away from 0777.
    fs::create_directories(env.download_folder);
    fs::permissions(env.download_folder, fs::perms(0777));
    auto result = download_update(env, offer("setup-0.3.0.exe", sha256_hex(installer_bytes)), 1);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, env.download_folder.string() + " is open to other users");
    // The offer is a working one with its route in place, so the folder alone stops the download,
    // and does so before any request.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Loopback, TheInstallerIsHashedAgainAndStartedWithItsSwitches) {
    UpdaterEnvironment env = environment();
    fs::path record = folder / "installer-arguments";
    // The installer is a script that writes its arguments to the record file, which makes the
    // switches visible without installing anything.
    std::string script = recording_installer(record);
    server.route("/files/setup-0.3.0.sh", {200, script});
    UpdateOffer script_offer{"0.3.0", server.url("/files/setup-0.3.0.sh"), sha256_hex(script)};

    auto prepared = download_update(env, script_offer, 1);
    ASSERT_TRUE(prepared) << prepared.error().message;

    // Changed after the download: refused, and nothing runs.
    write_file(prepared->path, script + "echo more\n");
    auto tampered = launch_update(env, *prepared);
    ASSERT_FALSE(tampered);
    EXPECT_EQ(tampered.error().message, "setup-0.3.0.sh does not match its checksum");

    // Downloading again puts the genuine script back over the changed one, under the same name.
    prepared = download_update(env, script_offer, 2);
    ASSERT_TRUE(prepared);
    // Set by hand because this environment yields a current user install; it is what adds
    // "/ALLUSERS" behind the fixed switches.
    prepared->all_users = true;
    auto launched = launch_update(env, *prepared);
    ASSERT_TRUE(launched) << launched.error().message;
    // The script runs as a process of its own, so the test waits for its record, which holds one
    // argument per line in the order given.
    EXPECT_EQ(wait_for_file(record), "/SILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n/CLOSEAPPLICATIONS\n"
                                     "/RELAUNCH=1\n/ALLUSERS\n");
    EXPECT_TRUE(fs::exists(prepared->path)) << "the installer stays in the folder";

    fs::remove(prepared->path);
    // A file that is gone gives the system's message, the same text file_sha256 gives for a
    // missing path, and not a checksum mismatch.
    auto vanished = launch_update(env, *prepared);
    ASSERT_FALSE(vanished);
    EXPECT_EQ(vanished.error().message, "No such file or directory");
}

} // namespace
} // namespace darv::app::updates
