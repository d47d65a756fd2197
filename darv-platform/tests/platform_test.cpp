/*
 * Checks what the program takes from the system around it: folders, languages, time offset, child
 * processes, opening links and files, and light or dark appearance. Rules that depend on variables
 * mostly run against a FakeEnvironment, and opening goes through a FakeProcessRunner that records
 * commands. The process tests start real programs, and where there is no result to wait on they
 * poll in steps of ten milliseconds up to a limit.
 */
#include <darv/platform/appearance.h>
#include <darv/platform/desktop.h>
#include <darv/platform/folders.h>
#include <darv/platform/locale.h>
#include <darv/platform/process.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace darv::platform {
namespace {

using Vars = std::map<std::string, std::string, std::less<>>;

TEST(UserFolders, FollowXdgRulesOnLinux) {
    struct Case {
        std::string_view name;
        Vars vars;
        std::optional<UserFolders> expected;
    };
    // A relative XDG_CONFIG_HOME counts as unset, so cfg falls back to .config under HOME. An
    // empty HOME is treated like a missing one: no folders at all, instead of paths built on an
    // empty string.
    const Case cases[] = {
        {"home only",
         {{"HOME", "/home/a"}},
         UserFolders{"/home/a/.config/darv", "/home/a/.local/share/darv"}},
        {"xdg set",
         {{"HOME", "/home/a"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/dat"}},
         UserFolders{"/cfg/darv", "/dat/darv"}},
        {"relative xdg ignored",
         {{"HOME", "/home/a"}, {"XDG_CONFIG_HOME", "cfg"}},
         UserFolders{"/home/a/.config/darv", "/home/a/.local/share/darv"}},
        {"no home", {}, std::nullopt},
        {"empty home", {{"HOME", ""}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(user_folders(FakeEnvironment(c.vars)), c.expected);
    }
}

TEST(UserFolders, UseRoamingAppDataOnWindows) {
    // The system family is passed in, so the Windows rule can be tested on another system. The
    // paths are compared as text, with backslashes throughout.
    auto folders = user_folders(
        FakeEnvironment(Vars{{"APPDATA", "C:\\Users\\a\\AppData\\Roaming"}}), OsFamily::Windows);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->config.string(), "C:\\Users\\a\\AppData\\Roaming\\Darv\\Darv\\config");
    EXPECT_EQ(folders->data.string(), "C:\\Users\\a\\AppData\\Roaming\\Darv\\Darv\\data");
    EXPECT_FALSE(user_folders(FakeEnvironment(), OsFamily::Windows));
}

TEST(Folders, ExecutableFolderIsTheTestBinarysFolder) {
    auto folder = executable_folder();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(std::filesystem::exists(*folder / "darv-platform-tests"));
}

TEST(Locale, PreferredLanguages) {
    struct Case {
        std::string_view name;
        Vars vars;
        std::vector<std::string> expected;
    };
    // LANGUAGE is a list split at colons and comes before LANG. Names turn into language tags:
    // ur_PK.UTF-8 loses its codeset and becomes ur-PK. The C locale names no language, so its list
    // is empty.
    const Case cases[] = {
        {"language list",
         {{"LANGUAGE", "ur_PK:en_GB"}, {"LANG", "de_DE.UTF-8"}},
         {"ur-PK", "en-GB"}},
        {"lang with codeset", {{"LANG", "ur_PK.UTF-8"}}, {"ur-PK"}},
        {"lc_all wins over lang", {{"LC_ALL", "en_US.UTF-8"}, {"LANG", "ur_PK.UTF-8"}}, {"en-US"}},
        {"posix locale", {{"LANG", "C.UTF-8"}}, {}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preferred_languages(FakeEnvironment(c.vars)), c.expected);
    }
}

TEST(Locale, UtcOffsetFollowsTimeZone) {
    const char* saved = std::getenv("TZ");
    std::string saved_value = saved ? saved : "";
    // tzset makes the C library read TZ again after each change. Karachi is five hours ahead of
    // UTC at this moment, so 18000 seconds are expected. The old value is restored at the end, as
    // TZ holds for the whole process.
    setenv("TZ", "Asia/Karachi", 1);
    tzset();
    EXPECT_EQ(local_utc_offset_at(1'700'000'000), 5 * 3600);
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(local_utc_offset_at(1'700'000'000), 0);
    if (saved)
        setenv("TZ", saved_value.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Process, RunCollectsOutputAndExitCode) {
    SystemProcessRunner runner;
    // An exit code other than 0 is still a result; the outer layer fails just when the run itself
    // does.
    auto out = runner.run({"sh", "-c", "printf 'a b'; exit 3"}, std::chrono::seconds(10));
    ASSERT_TRUE(out.has_value()) << out.error().message;
    EXPECT_EQ(out->standard_output, "a b");
    EXPECT_EQ(out->exit_code, 3);
}

TEST(Process, ArgumentsReachTheProgramUnchanged) {
    SystemProcessRunner runner;
    // No shell stands between, so the substitution and the semicolon arrive as text. printf
    // repeats its format for each argument, and the bars show where one ends: c d stays a single
    // argument.
    auto out =
        runner.run({"printf", "%s|", "$(touch /tmp/x)", "a;b", "c d"}, std::chrono::seconds(10));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->standard_output, "$(touch /tmp/x)|a;b|c d|");
}

TEST(Process, ErrorsAreValues) {
    SystemProcessRunner runner;
    EXPECT_FALSE(runner.run({}, std::chrono::seconds(1)).has_value());
    EXPECT_FALSE(runner.run({"darv-no-such-program"}, std::chrono::seconds(1)).has_value());
    EXPECT_FALSE(runner.spawn_detached({"darv-no-such-program"}).has_value());
    // The program needs five seconds and gets a tenth of one, so the time limit must end the wait
    // with an error.
    auto slow = runner.run({"sleep", "5"}, std::chrono::milliseconds(100));
    ASSERT_FALSE(slow.has_value());
    EXPECT_NE(slow.error().message.find("did not finish"), std::string::npos);
}

// A dialog program outlives nothing: when the program that waits for it is killed, it ends too
// instead of staying on screen with no one to answer. The thread that waits may block or ignore
// SIGTERM (the program's worker threads inherit what the libraries set up): the child must not
// inherit that.
TEST(Process, AWaitedProgramEndsWhenItsCallerIsKilled) {
    enum class Caller { Plain, BlocksSigterm, IgnoresSigterm };
    for (const Caller how : {Caller::Plain, Caller::BlocksSigterm, Caller::IgnoresSigterm}) {
        SCOPED_TRACE(how == Caller::Plain           ? "a plain caller"
                     : how == Caller::BlocksSigterm ? "a caller that blocks SIGTERM"
                                                    : "a caller that ignores SIGTERM");
        // The caller is a forked process, so it can be killed and its signal settings changed
        // without touching the test program. A blocked or ignored SIGTERM survives exec, which is
        // how sleep could inherit it.
        const pid_t caller = ::fork();
        ASSERT_GE(caller, 0);
        if (caller == 0) {
            if (how == Caller::BlocksSigterm) {
                sigset_t term;
                sigemptyset(&term);
                sigaddset(&term, SIGTERM);
                pthread_sigmask(SIG_BLOCK, &term, nullptr);
            } else if (how == Caller::IgnoresSigterm) {
                ::signal(SIGTERM, SIG_IGN);
            }
            // Started straight, not through a shell, which would set up signals of its own.
            SystemProcessRunner runner;
            (void)runner.run({"sleep", "60"}, std::chrono::seconds(60));
            ::_exit(0);
        }
        long child = 0;
        // Linux lists children by the thread that started them; the caller's main thread has the
        // process's own id, so that id appears twice in the path.
        const std::string children = "/proc/" + std::to_string(caller) + "/task/" +
                                     std::to_string(caller) + "/children";
        // The fork returns before sleep has been started, so the list is read again for up to
        // about five seconds.
        for (int i = 0; i < 500 && child == 0; ++i) {
            std::ifstream in(children);
            if (!(in >> child))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(child, 0) << "the program never started";
        // Running, and the caller's own child.
        ASSERT_EQ(::kill(static_cast<pid_t>(child), 0), 0);
        ::kill(caller, SIGKILL);
        ::waitpid(caller, nullptr, 0);
        // Gone, or a zombie waiting for whoever adopted it to reap it: either way no longer
        // running.
        const auto running = [&] {
            std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
            // The first three fields are the id, the name in brackets and the state. Splitting at
            // spaces works because the name here is (sleep), which has none.
            std::string pid_field, name, state;
            if (!(stat >> pid_field >> name >> state))
                return false;
            return state != "Z" && state != "X";
        };
        bool ended = false;
        for (int i = 0; i < 500 && !ended; ++i) {
            ended = !running();
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Ends a survivor, so that a failed case doesn't leave sleep running.
        if (!ended)
            ::kill(static_cast<pid_t>(child), SIGKILL);
        EXPECT_TRUE(ended) << "the program outlived the caller that waited for it";
    }
}

TEST(Process, SpawnDetachedStartsTheProgram) {
    auto marker = std::filesystem::temp_directory_path() / "darv-platform-spawn-marker";
    // A marker left by an earlier run would make the test pass without the program having started.
    std::filesystem::remove(marker);
    SystemProcessRunner runner;
    ASSERT_TRUE(runner.spawn_detached({"touch", marker.string()}).has_value());
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker));
    std::filesystem::remove(marker);
}

TEST(Desktop, OpensThroughXdgOpenWithCheckedTargets) {
    FakeProcessRunner runner;
    EXPECT_TRUE(open_web_address(runner, "https://example.org/a?b=c").has_value());
    EXPECT_FALSE(open_web_address(runner, "file:///etc/passwd").has_value());
    EXPECT_FALSE(open_web_address(runner, "--help").has_value());
    EXPECT_FALSE(open_web_address(runner, "https://a\nb").has_value());
    EXPECT_TRUE(open_file(runner, "-odd name.pdf").has_value());
    // Two commands for five calls: the refused addresses started nothing.
    ASSERT_EQ(runner.started.size(), 2u);
    EXPECT_EQ(runner.started[0],
              (std::vector<std::string>{"xdg-open", "https://example.org/a?b=c"}));
    EXPECT_EQ(runner.started[1][0], "xdg-open");
    // The relative name was made absolute, so its leading dash can't be taken for an option of
    // xdg-open.
    EXPECT_EQ(runner.started[1][1].front(), '/');
}

TEST(Appearance, OverrideAndFallback) {
    EXPECT_EQ(system_appearance(FakeEnvironment(Vars{{"DARV_APPEARANCE", "dark"}})),
              Appearance::Dark);
    EXPECT_EQ(system_appearance(FakeEnvironment(Vars{{"DARV_APPEARANCE", "light"}})),
              Appearance::Light);
    // No session bus: light.
    EXPECT_EQ(system_appearance(FakeEnvironment()), Appearance::Light);
}

} // namespace
} // namespace darv::platform
