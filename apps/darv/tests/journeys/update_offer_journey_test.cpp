// A writer asks for updates against a release server on this machine: the offer shows, closing it
// skips that version until asked again, a tampered installer is refused, and the real one is
// downloaded, checked and handed over with the work already kept.

#include "journeys/support/journey.h"

#include "app/notices.h"
#include "updates/support/loopback_https.h"
#include "updates/support/updater_fixture.h"

#include <gtest/gtest.h>

namespace darv::app::journeys {
namespace {

namespace fs = std::filesystem;
using updates::UpdateStatusKind;
namespace upd = updates::testing;

std::string manifest(const upd::LoopbackHttps& server, std::string_view version,
                     std::string_view file, std::string_view digest) {
    return R"({"version": ")" + std::string(version) + R"(", "windows": ")" +
           server.url("/files/" + std::string(file)) + R"(", "sha256": {"windows": ")" +
           std::string(digest) + R"("}})";
}

fs::path made_folder(fs::path folder) {
    fs::create_directories(folder);
    return folder;
}

struct UpdateOfferJourney : ::testing::Test {
    UpdateOfferJourney() : server(made_folder(j.home() / "server")) {
        updates::UpdaterEnvironment& env = j.app().updater.environment;
        env.manifest_url = server.url("/downloads/darv/latest.json");
        env.launch = upd::loopback_launch(server, j.home());
        env.download_folder = j.home() / "downloads";
        env.executable_path = upd::installed_copy(j.home() / "app");
    }

    void check_from_the_command_bar() {
        j.press("Ctrl+K");
        j.type("Check for updates");
        j.press("Enter");
    }
    bool offers(std::string_view version) {
        const auto* offer = j.app().notice && j.app().notice->action
                                ? std::get_if<NoticeAction::UpdateOffer>(&j.app().notice->action->value)
                                : nullptr;
        return offer && offer->offer.version == version;
    }

    Journey j;
    upd::LoopbackHttps server;
};

TEST_F(UpdateOfferJourney, SkipThenRefuseATamperedInstallerThenInstall) {
    ASSERT_TRUE(server.is_running());
    const fs::path record = j.home() / "installer-arguments";
    const std::string installer = upd::recording_installer(record);
    server.route("/files/setup-0.3.0.sh", {200, installer});
    server.route("/files/tampered-0.3.0.sh", {200, installer + "\nrm -rf \"$HOME\"\n"});
    server.route("/downloads/darv/latest.json",
                 {200, manifest(server, "0.3.0", "setup-0.3.0.sh", upd::sha256_hex(installer))});

    // 1. The offer, and closing it skips the version.
    check_from_the_command_bar();
    ASSERT_TRUE(offers("0.3.0")) << j.where() << ": " << j.notice().value_or("no notice");
    ASSERT_EQ(j.app().updater.update_status.kind, UpdateStatusKind::Available);
    j.snapshot("update-offer");
    j.click("notice-close");
    EXPECT_FALSE(j.app().notice) << j.where();
    EXPECT_EQ(j.app().prefs.skipped_update, "0.3.0");
    // Asked again by hand, the skipped version is offered all the same.
    check_from_the_command_bar();
    ASSERT_TRUE(offers("0.3.0")) << j.where() << ": " << j.notice().value_or("no notice");

    // 2. A server that hands out other bytes than the manifest's digest: nothing runs.
    server.route("/downloads/darv/latest.json",
                 {200, manifest(server, "0.3.0", "tampered-0.3.0.sh", upd::sha256_hex(installer))});
    j.click("notice-close");
    check_from_the_command_bar();
    ASSERT_TRUE(offers("0.3.0")) << j.where();
    j.click_text("Update");
    ASSERT_TRUE(j.notice()) << j.where();
    EXPECT_EQ(*j.notice(), "Couldn’t install the update") << j.where();
    EXPECT_FALSE(upd::wait_for_file(record, std::chrono::seconds(2)));
    EXPECT_FALSE(fs::exists(j.home() / "downloads" / "tampered-0.3.0.sh"))
        << "bytes that fail the check are not kept";

    // 3. The real installer: downloaded, checked, handed over; the window closes for it.
    server.route("/downloads/darv/latest.json",
                 {200, manifest(server, "0.3.0", "setup-0.3.0.sh", upd::sha256_hex(installer))});
    j.click("notice-close");
    check_from_the_command_bar();
    ASSERT_TRUE(offers("0.3.0")) << j.where();
    j.click_text("Update");
    const auto arguments = upd::wait_for_file(record);
    ASSERT_TRUE(arguments) << j.where() << ": " << j.notice().value_or("no notice");
    EXPECT_NE(arguments->find("/RELAUNCH=1"), std::string::npos) << *arguments;
    EXPECT_EQ(upd::read_file(j.home() / "downloads" / "setup-0.3.0.sh"), installer);
}

} // namespace
} // namespace darv::app::journeys
