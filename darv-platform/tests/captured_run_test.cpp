/*
 * Exercises run_captured, spawn_silent and ensure_private_folder against the real system: shell
 * scripts run as child processes, and folders are made under the test temporary directory. Most
 * child tests go through shell(), which supplies /bin/sh and a generous timeout, and compare exact
 * output or error text. A change to the wording of those errors therefore has to be made here too.
 */
#include <darv/platform/captured_run.h>
#include <darv/platform/private_folder.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace darv::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fresh, empty folder for one test.
fs::path scratch_folder(std::string_view name) {
    // The process id keeps parallel test runs apart, and the name keeps tests within one run
    // apart.
    fs::path folder = fs::path(testing::TempDir()) /
                      ("darv-platform-" + std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The 20 s default is only a ceiling that turns a hang into a failure; a script that ends sooner
// returns sooner.
Result<CapturedOutput> shell(std::string script, ChildEnvironment environment = {},
                             std::chrono::milliseconds timeout = 20s) {
    return run_captured({{"/bin/sh", "-c", std::move(script)}, std::move(environment), timeout});
}

TEST(RunCaptured, KeepsBothStreamsAndTheExitCode) {
    // Three different values, so swapped streams or a lost exit code would show.
    auto output = shell("printf out; printf err >&2; exit 3");
    ASSERT_TRUE(output) << output.error().message;
    EXPECT_EQ(*output, (CapturedOutput{3, "out", "err"}));
}

TEST(RunCaptured, StandardInputIsEmpty) {
    // `read` fails at once at end of file; an inherited terminal or pipe would block here.
    auto output = shell("if read line; then echo got; else echo eof; fi");
    ASSERT_TRUE(output);
    EXPECT_EQ(output->standard_output, "eof\n");
}

TEST(RunCaptured, SetsVariablesForTheChildOnly) {
    // HOME is normally inherited, so this checks replacing a variable as well as adding one. The
    // space in "one two" must survive.
    auto output = shell(R"(printf '%s|%s' "$DARV_PROBE" "$HOME")",
                        {{"DARV_PROBE", "one two"}, {"HOME", "/nowhere"}});
    ASSERT_TRUE(output);
    EXPECT_EQ(output->standard_output, "one two|/nowhere");
    EXPECT_EQ(std::getenv("DARV_PROBE"), nullptr);
}

TEST(RunCaptured, DrainsALargeErrorStreamWhileReadingTheOutput) {
    // 300000 bytes is more than a Linux pipe holds by default (65536). If only standard output
    // were read, the child would block on the error stream and never print "done".
    auto output = shell("head -c 300000 /dev/zero >&2; printf done");
    ASSERT_TRUE(output);
    EXPECT_EQ(output->standard_error.size(), 300000u);
    EXPECT_EQ(output->standard_output, "done");
}

TEST(RunCaptured, ReportsTheSystemsTextForAMissingProgram) {
    auto output = run_captured({{"/nonexistent/darv-helper"}, {}, 5s});
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error().message, "No such file or directory");
    // An empty argument list is an error result too, not a crash.
    EXPECT_FALSE(run_captured({{}, {}, 5s}));
}

TEST(RunCaptured, KillsAProgramThatOutlivesItsTimeout) {
    // exec replaces the shell with sleep, so the kill hits the sleeping process itself and no
    // grandchild is left holding the pipes. The message still names /bin/sh, the program that was
    // asked for.
    auto output = shell("exec sleep 30", {}, 200ms);
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error().message, "/bin/sh did not finish in time");
}

TEST(SpawnSilent, StartsWithoutWaitingAndEmptyStreams) {
    fs::path folder = scratch_folder("spawn");
    // The "sh" after the script becomes $0, so "arg one" is $1 and this path is $2.
    fs::path record = folder / "record";
    // The child writes elsewhere and renames, so that the record appears whole.
    auto started = spawn_silent(
        {"/bin/sh", "-c",
         R"(sleep 0.2; if read x; then s=in; else s=eof; fi; echo "$s $1" > "$2.tmp"; mv "$2.tmp" "$2")",
         "sh", "arg one", record.string()});
    ASSERT_TRUE(started) << started.error().message;
    // Polls for up to 400 × 25 ms = 10 s, while the child needs little more than its 0.2 s sleep.
    for (int i = 0; i < 400 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(25ms);
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "eof arg one\n");
    // Not waiting for the child must not hide a failure to start it.
    EXPECT_FALSE(spawn_silent({"/nonexistent/darv-helper"}));
}

TEST(PrivateFolder, IsCreatedClosedToOthers) {
    // "a" does not exist either, so this also covers creating the parents.
    fs::path folder = scratch_folder("private") / "a" / "b";
    ASSERT_TRUE(ensure_private_folder(folder));
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(ensure_private_folder(folder)) << "an existing private folder is accepted";
}

TEST(PrivateFolder, RefusesWhatAnotherUserCouldHavePrepared) {
    fs::path base = scratch_folder("refused");
    fs::create_directory(base / "open");
    // Set explicitly so that the umask does not decide the outcome.
    fs::permissions(base / "open", fs::perms(0755));
    fs::create_directory(base / "real");
    ::chmod((base / "real").c_str(), 0700);
    // The target would be accepted under its own name, so a refusal proves that the link itself is
    // judged.
    fs::create_directory_symlink(base / "real", base / "link");
    std::ofstream(base / "file") << "x";

    auto open = ensure_private_folder(base / "open");
    ASSERT_FALSE(open);
    EXPECT_EQ(open.error().message, (base / "open").string() + " is open to other users");
    auto link = ensure_private_folder(base / "link");
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().message, (base / "link").string() + " is not a folder of its own");
    // mkdir reports EEXIST for a plain file as well; the type check is what refuses it.
    EXPECT_FALSE(ensure_private_folder(base / "file"));

    // Giving a folder to another user takes root, so other runs skip this case. Mode 0700 leaves
    // the owner as the only reason to refuse.
    if (::geteuid() == 0) {
        fs::create_directory(base / "theirs");
        ::chmod((base / "theirs").c_str(), 0700);
        ASSERT_EQ(::chown((base / "theirs").c_str(), 65534, 65534), 0);
        auto theirs = ensure_private_folder(base / "theirs");
        ASSERT_FALSE(theirs);
        EXPECT_EQ(theirs.error().message, (base / "theirs").string() + " belongs to another user");
    }
}

} // namespace
} // namespace darv::platform
