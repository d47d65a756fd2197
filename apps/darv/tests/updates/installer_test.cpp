/*
 * Checks the installer helpers without any network: how a copy's install scope is decided, which
 * file name an address yields, how a file is hashed and which addresses reach the browser. Where a
 * helper would ask the machine, the test fills an UpdaterEnvironment with its own executable path,
 * variables and spawn function. Files are made in scratch folders, and the rows of a table are
 * told apart in a failure by SCOPED_TRACE.
 */
#include "darv/platform/environment.h"
#include "updates/installer.h"
#include "updates/support/updater_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace darv::app::updates {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using Vars = std::map<std::string, std::string, std::less<>>;

TEST(InstallScope, FollowsTheUninstallerAndTheProgramFolders) {
    fs::path root = scratch_folder("scope");
    // Differs from the real root in letter case only, so a row that matches through it shows that
    // folders are compared without regard to case.
    std::string upper_root = root.string();
    for (char& c : upper_root)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fs::path all_users = installed_copy(root / "program files" / "Darv");
    fs::path x86 = installed_copy(root / "Program Files (x86)" / "Darv");
    fs::path profile = installed_copy(root / "Users" / "a" / "Darv");
    // This program has no uninstaller beside it. Its row sets ProgramFiles to a folder that does
    // contain it, so the missing uninstaller must outweigh the folder match.
    fs::path bare = root / "bare" / "darv";
    fs::create_directories(bare.parent_path());
    write_file(bare, "program");

    struct Case {
        std::string_view name;
        std::optional<fs::path> exe;
        Vars vars;
        InstallScope expected;
    };
    // In the (x86) row, "<root>/Program Files" is a text prefix of "<root>/Program Files
    // (x86)/Darv", so a match needs no separator behind the prefix. In the ProgramW6432 row the
    // first variable points elsewhere and the second one decides.
    const Case cases[] = {
        {"program files in other letters",
         all_users,
         {{"ProgramFiles", upper_root + "/Program Files"}},
         InstallScope::AllUsers},
        {"a plain text prefix also takes (x86)",
         x86,
         {{"ProgramFiles", upper_root + "/Program Files"}},
         InstallScope::AllUsers},
        {"ProgramW6432 is asked too",
         all_users,
         {{"ProgramFiles", "/elsewhere"}, {"ProgramW6432", root.string() + "/PROGRAM FILES"}},
         InstallScope::AllUsers},
        {"the user's profile",
         profile,
         {{"ProgramFiles", upper_root + "/Program Files"}},
         InstallScope::CurrentUser},
        {"no variables", all_users, {}, InstallScope::CurrentUser},
        {"no uninstaller beside it",
         bare,
         {{"ProgramFiles", root.string()}},
         InstallScope::CannotUpdate},
        {"executable unknown", std::nullopt, {}, InstallScope::CannotUpdate},
        {"no parent folder", fs::path("darv"), {}, InstallScope::CannotUpdate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdaterEnvironment env;
        env.executable_path = c.exe;
        env.environment = std::make_shared<platform::FakeEnvironment>(c.vars);
        EXPECT_EQ(install_scope(env), c.expected);
    }
}

TEST(InstallerFileName, TakesTheLastSegmentOfAPlainName) {
    struct Case {
        std::string_view address;
        std::optional<std::string> expected;
    };
    // The first row has slashes in its query and fragment, so both must be cut off before the last
    // slash is sought; otherwise the name would be "3". The refused rows cover an empty segment,
    // no extension, a leading dot and characters outside a plain name.
    const Case cases[] = {
        {"https://d.test/files/setup-0.3.0.exe?sig=1/2#part/3", "setup-0.3.0.exe"},
        {"https://d.test/Darv_Setup.2.msi", "Darv_Setup.2.msi"},
        {"https://d.test/files/", std::nullopt},
        {"https://d.test/files/setup", std::nullopt},
        {"https://d.test/files/.setup.exe", std::nullopt},
        {"https://d.test/files/set%20up.exe", std::nullopt},
        {"https://d.test/files/set up.exe", std::nullopt},
        {"https://d.test/files/..", std::nullopt},
        {"https://d.test/files/s\xC3\xA9tup.exe", std::nullopt},
        {"https://d.test/files/setup.exe\\..\\x.exe", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(installer_file_name(c.address), c.expected);
    }
}

TEST(InstallerFileName, EachDownloadHasItsOwnPartialFile) {
    std::string pid = std::to_string(::getpid());
    // The process id keeps two running programs apart, and the number keeps downloads within one
    // program apart.
    EXPECT_EQ(partial_file_name("setup-0.3.0.exe", 7), ".setup-0.3.0.exe." + pid + "-7.part");
    EXPECT_NE(partial_file_name("setup.exe", 1), partial_file_name("setup.exe", 2));
}

TEST(FileSha256, HashesTheWholeFileInChunks) {
    fs::path folder = scratch_folder("sha");
    write_file(folder / "abc", "abc");
    EXPECT_EQ(
        file_sha256(folder / "abc"),
        Result<std::string>("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // 24593 bytes are three blocks of 8192 and a rest of 17, so the last read is short. The odd
    // byte at 9000 lies in the second block, which makes a skipped or repeated block change the
    // digest.
    std::string big(3 * 8192 + 17, 'q');
    big[9000] = 'z';
    write_file(folder / "big", big);
    EXPECT_EQ(file_sha256(folder / "big"), Result<std::string>(sha256_hex(big)));

    fs::create_symlink(folder / "abc", folder / "link");
    EXPECT_FALSE(file_sha256(folder / "link")) << "a planted link is not followed";
    auto missing = file_sha256(folder / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "No such file or directory");
}

TEST(OpenInBrowser, HandsOnlyHttpsAddressesToTheOpener) {
    // The lambda holds its own share of this list, so calls are recorded here even through a copy
    // of the environment.
    auto started = std::make_shared<std::vector<std::vector<std::string>>>();
    UpdaterEnvironment env;
    env.browser_opener = {"opener", "--new-tab"};
    env.launch.spawn = [started](const std::vector<std::string>& args) -> Result<void> {
        started->push_back(args);
        return {};
    };
    for (std::string_view refused :
         {"http://d.test/", "HTTPS://d.test/", "file:///etc/passwd", "https:/d.test",
          "-https://d.test/", "https://d.test/\nx", "", "javascript:alert(1)"})
        open_in_browser(env, refused);
    EXPECT_TRUE(started->empty());

    // The address travels as one argument behind the opener's own words. No shell splits it, so
    // the blank, the semicolon and "$(x)" arrive unchanged.
    open_in_browser(env, "https://d.test/a b;$(x)");
    ASSERT_EQ(started->size(), 1u);
    EXPECT_EQ(started->front(),
              (std::vector<std::string>{"opener", "--new-tab", "https://d.test/a b;$(x)"}));

    env.launch.spawn = [](const std::vector<std::string>&) -> Result<void> {
        return unexpected(Error{"No such file or directory"});
    };
    open_in_browser(env, "https://d.test/"); // logged, never thrown
}

} // namespace
} // namespace darv::app::updates
