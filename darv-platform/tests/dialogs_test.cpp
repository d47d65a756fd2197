/*
 * Checks how file and message dialogs are asked for and how their answers are read, once through
 * the zenity program and once through the desktop portal on D-Bus. The zenity tests compare
 * argument lists, then feed scripted exit codes and output through a FakeProcessRunner, so no
 * window opens. The portal test starts a private bus with a FakePortal served by its own thread,
 * which must be up before the dialogs look for it. In both, a path answer has two layers: the
 * outer one fails on an error, the inner one is empty when the user cancelled.
 */
#include <darv/platform/dialogs.h>
#include <darv/platform/process.h>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace darv::platform {
namespace {

using Args = std::vector<std::string>;

const std::vector<FileFilter> script_filters{{"Darv", {"darv"}}, {"Fountain", {"fountain"}}};

// Whole lists are compared, so the order of the options counts as well as their text. A value is
// glued to its option with an equals sign, which is why a file name such as --help.darv can't be
// read as an option of its own.
TEST(ZenityDialogs, ArgumentsCarryEveryValueJoinedToItsOption) {
    struct Case {
        std::string_view name;
        FileDialogRequest request;
        Args expected;
    };
    // A start folder ends in exactly one slash before a name is added: /home/zara/scripts becomes
    // --filename=/home/zara/scripts/, which makes zenity open inside it, and /home/zara/scripts/
    // with Rain.darv gets no second slash.
    const Case cases[] = {
        {"open with filters",
         {FileDialogKind::OpenFile, {{"Darv / Fountain", {"darv", "fountain", "txt"}}}, "", {}},
         {"zenity", "--file-selection", "--file-filter=Darv / Fountain | *.darv *.fountain *.txt"}},
        {"save with a name that looks like an option",
         {FileDialogKind::SaveFile, script_filters, "--help.darv", {}},
         {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--filename=--help.darv",
          "--file-filter=Darv | *.darv", "--file-filter=Fountain | *.fountain"}},
        {"folder",
         {FileDialogKind::ChooseFolder, {}, "", {}},
         {"zenity", "--file-selection", "--directory"}},
        {"open in the document's folder",
         {FileDialogKind::OpenFile, {}, "", std::filesystem::path("/home/zara/scripts")},
         {"zenity", "--file-selection", "--filename=/home/zara/scripts/"}},
        {"save in the document's folder, with the suggested name",
         {FileDialogKind::SaveFile, {}, "Rain.darv", std::filesystem::path("/home/zara/scripts/")},
         {"zenity", "--file-selection", "--save", "--confirm-overwrite",
          "--filename=/home/zara/scripts/Rain.darv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZenityDialogs::file_arguments(c.request), c.expected);
    }

    // The text starts with a dash and holds a shell substitution; both must come through as plain
    // text. The last number is the index of the button that closing the dialog stands for: 2 makes
    // Cancel the --cancel-label, button 0 is the --ok-label, and the one left over becomes an
    // --extra-button.
    MessageDialogRequest prompt{
        "Darv", "-rf $(reboot)", MessageLevel::Warning, {"Save", "Don't Save", "Cancel"}, 2};
    EXPECT_EQ(ZenityDialogs::message_arguments(prompt),
              (Args{"zenity", "--question", "--no-markup", "--width=460",
                    "--icon-name=dialog-warning", "--title=Darv", "--text=-rf $(reboot)",
                    "--ok-label=Save", "--cancel-label=Cancel", "--extra-button=Don't Save",
                    "--default-cancel"}));
    // Where the first button is the one closing answers, it is zenity's default already.
    const Args only_ok = ZenityDialogs::message_arguments(
        {"Darv", "Saved.", MessageLevel::Info, {"OK", "Show"}, 0});
    EXPECT_EQ(std::count(only_ok.begin(), only_ok.end(), "--default-cancel"), 0);
    EXPECT_EQ(std::count(only_ok.begin(), only_ok.end(), "--no-wrap"), 0);
}

// zenity's width is only the least the dialog takes: a label wraps at the width its text asks
// for, so a long question came out as wide as the screen (and past it without a window
// manager). The text is broken into short lines, at spaces, so the dialog stays narrow.
// zenity is started with the program's own fonts: the variable goes to zenity alone, beside
// the locale where one is set.
TEST(ZenityDialogs, TheFontConfigGoesToZenityAlone) {
    const std::filesystem::path config = "/opt/darv fonts/dialog-fonts.conf";
    EXPECT_EQ(ZenityDialogs::with_font_config({"zenity", "--question"}, config),
              (Args{"env", "FONTCONFIG_FILE=/opt/darv fonts/dialog-fonts.conf", "zenity",
                    "--question"}));
    // Where the command already starts with env, the variable goes in right after it and the
    // locale stays behind it, so there is one env and not two nested ones.
    EXPECT_EQ(ZenityDialogs::with_font_config({"env", "LC_ALL=C.UTF-8", "zenity"}, config),
              (Args{"env", "FONTCONFIG_FILE=/opt/darv fonts/dialog-fonts.conf", "LC_ALL=C.UTF-8",
                    "zenity"}));
}

// The file shipped beside the fonts gives a dialog the system's faces and the program's Urdu
// ones, wherever the folder stands.
TEST(ZenityDialogs, TheShippedFontConfigHasUrduFaces) {
    if (std::system("command -v fc-list >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "fc-list is not installed";
    const std::filesystem::path config =
        std::filesystem::path(DARV_FONTS_DIR) / "dialog-fonts.conf";
    ASSERT_TRUE(std::filesystem::is_regular_file(config)) << config;
    // The variable is set for fc-list alone, so the list comes from the shipped file and not from
    // the user's own font configuration. The pattern keeps fonts that cover Urdu, and the quotes
    // let the folder's path contain spaces.
    const std::string command = "env FONTCONFIG_FILE='" + config.string() +
                                "' fc-list :lang=ur family 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string families;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        families += buffer;
    ::pclose(pipe);
    EXPECT_NE(families.find("Gulzar"), std::string::npos) << families;
}

// Wraps four texts, then undoes the wrapping to show that the words survived it.
TEST(ZenityDialogs, LongQuestionsAreBrokenIntoShortLines) {
    const std::string english =
        "Darv can’t write these back into this file: Final Draft's element settings (fonts, "
        "margins, spacing), page layout (margins, header, footer), scene properties, scene "
        "numbers, other settings, paragraph types Darv has no kind for, text styles. Save as "
        ".darv to keep the file as it is, or overwrite it without them.";
    const std::string urdu =
        "دارف یہ چیزیں اس فائل میں واپس نہیں لکھ سکتا: فائنل ڈرافٹ کی عناصر کی ترتیبات، صفحے کی "
        "ترتیب، منظر کی خصوصیات، منظر نمبر، دوسری ترتیبات۔ فائل کو جوں کا توں رکھنے کے لیے "
        "\u200E.darv کے طور پر محفوظ کریں، یا ان کے بغیر اس پر لکھ دیں۔";
    // Ninety letters without a space can't fit a line of 64, so this name forces a cut inside a
    // word, while the other texts can be broken at spaces.
    const std::string name(90, 'q');
    for (const std::string& text :
         std::vector<std::string>{english, urdu, "Short.",
                                  "Saving over “" + name + ".fdx” would lose part of it"}) {
        SCOPED_TRACE(text);
        const Args args =
            ZenityDialogs::message_arguments({"Darv", text, MessageLevel::Warning, {"OK"}, 0});
        const auto given = std::find_if(args.begin(), args.end(), [](const std::string& a) {
            return a.starts_with("--text=");
        });
        ASSERT_NE(given, args.end());
        // Seven is the length of --text=, so what is left is the text as zenity gets it.
        const std::string shown = given->substr(7);
        std::string joined;
        std::size_t longest = 0;
        std::size_t from = 0;
        while (true) {
            const std::size_t lf = shown.find('\n', from);
            // On the last line lf is npos, and npos - from is still more than what is left, so
            // substr takes the rest.
            const std::string line = shown.substr(from, lf - from);
            // Counts characters, not bytes: in UTF-8 the bytes after a character's first have 10
            // as their top bits and are skipped. An Urdu letter of two bytes counts once; counted
            // in bytes, the Urdu lines would seem far too long.
            const auto characters = static_cast<std::size_t>(std::count_if(
                line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
            longest = std::max(longest, characters);
            joined += (joined.empty() || line.empty() ? "" : " ") + line;
            if (lf == std::string::npos)
                break;
            from = lf + 1;
        }
        EXPECT_LE(longest, 64u) << shown;
        // Nothing is lost: only spaces became line ends, but where one word is longer than a
        // line, which is cut.
        if (text.find(name) == std::string::npos)
            EXPECT_EQ(joined, text);
        else
            EXPECT_EQ(std::count(shown.begin(), shown.end(), 'q'), 90);
    }
}

// The second argument is the name of the locale in force, or null for none. A working UTF-8 locale
// leaves the command alone; otherwise LC_ALL is set, which overrides LANG and the other LC_
// variables, so that zenity can read the Urdu title.
TEST(ZenityDialogs, StartsInAUtf8LocaleWhereTheEnvironmentNamesNone) {
    const Args zenity{"zenity", "--question", "--title=محفوظ کریں؟"};
    const Args in_c_utf8{"env", "LC_ALL=C.UTF-8", "zenity", "--question", "--title=محفوظ کریں؟"};
    EXPECT_EQ(ZenityDialogs::in_utf8_locale(zenity, "C.UTF-8"), zenity);
    EXPECT_EQ(ZenityDialogs::in_utf8_locale(zenity, nullptr), in_c_utf8);
    EXPECT_EQ(ZenityDialogs::in_utf8_locale(zenity, "C"), in_c_utf8);
    // Named but not installed: glibc falls back to "C", whose encoding is ASCII.
    EXPECT_EQ(ZenityDialogs::in_utf8_locale(zenity, "xx_YY.UTF-8"), in_c_utf8);
}

TEST(ZenityDialogs, AnswersFollowItsExitStatusAndOutput) {
    FakeProcessRunner runner;
    ZenityDialogs dialogs(runner);
    FileDialogRequest open{FileDialogKind::OpenFile, script_filters, "", {}};

    runner.next_output = ProcessOutput{0, "/home/a/My Film.darv\n"};
    auto chosen = dialogs.choose_path(open);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, std::filesystem::path("/home/a/My Film.darv"));

    // A name ending in a line feed keeps it: only zenity's own terminator is dropped.
    runner.next_output = ProcessOutput{0, "/tmp/odd\n\n"};
    EXPECT_EQ(*dialogs.choose_path(open), std::filesystem::path("/tmp/odd\n"));

    // Exit code 1 without output is the user's cancel: a successful call with an empty choice,
    // unlike the 255 below, which is an error.
    runner.next_output = ProcessOutput{1, ""};
    auto cancelled = dialogs.choose_path(open);
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_FALSE(cancelled->has_value());

    runner.next_output = ProcessOutput{255, ""};
    EXPECT_FALSE(dialogs.choose_path(open).has_value());

    // A failure to start the program is passed on with its message unchanged.
    runner.next_output = unexpected(Error{"couldn't start zenity: No such file or directory"});
    auto missing = dialogs.choose_path(open);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, "couldn't start zenity: No such file or directory");

    MessageDialogRequest prompt{
        "Darv", "Save changes?", MessageLevel::Warning, {"Save", "Don't Save", "Cancel"}, 2};
    struct Answer {
        ProcessOutput output;
        std::size_t button;
    };
    // Code 0 is the first button. Code 1 covers both closing and the extra button, so the printed
    // label tells them apart: Don't Save is found as button 1, while no output or an unknown label
    // falls back to the closing button, 2.
    const Answer answers[] = {
        {{0, ""}, 0}, {{1, "Don't Save\n"}, 1}, {{1, ""}, 2}, {{1, "Something else\n"}, 2}};
    for (const auto& a : answers) {
        runner.next_output = a.output;
        auto button = dialogs.ask(prompt);
        ASSERT_TRUE(button.has_value());
        EXPECT_EQ(*button, a.button) << a.output.standard_output;
    }
    EXPECT_FALSE(dialogs.ask(MessageDialogRequest{}).has_value());
}

// With one scripted path, the first call gets it and the second counts as cancelled; both requests
// are recorded all the same. A question without a scripted button gets the request's own closing
// index, here 2.
TEST(FakeDialogs, RecordsRequestsAndCancelsWhenAnswersRunOut) {
    FakeDialogs dialogs;
    dialogs.path_answers.push_back(std::optional<std::filesystem::path>{"/x/a.darv"});
    FileDialogRequest save{FileDialogKind::SaveFile, script_filters, "Untitled.darv", {}};
    EXPECT_EQ(**dialogs.choose_path(save), std::filesystem::path("/x/a.darv"));
    EXPECT_FALSE(dialogs.choose_path(save)->has_value());
    EXPECT_EQ(dialogs.file_requests, (std::vector<FileDialogRequest>{save, save}));

    MessageDialogRequest prompt{"t", "m", MessageLevel::Warning, {"a", "b", "c"}, 2};
    dialogs.button_answers.push_back(std::size_t{1});
    EXPECT_EQ(*dialogs.ask(prompt), 1u);
    EXPECT_EQ(*dialogs.ask(prompt), 2u);
}

// A stand-in for the desktop's portal on a private session bus: it records the options of each
// call and answers on the request object with a scripted response.
class FakePortal {
public:
    // g_test_dbus_up starts a daemon and points DBUS_SESSION_BUS_ADDRESS at it, so it comes before
    // the thread that connects there. Waiting for m_ready keeps a test from looking for the portal
    // before serve() has asked for its name.
    FakePortal() {
        m_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(m_bus);
        m_thread = std::thread([this] { serve(); });
        std::unique_lock lock(m_mutex);
        m_ready_cv.wait(lock, [this] { return m_ready; });
    }
    // The thread is joined before the bus goes down, because serve() still unregisters its object
    // and closes its connection after the loop ends. m_loop can be read without the lock: it was
    // set before the constructor saw m_ready.
    ~FakePortal() {
        g_main_loop_quit(m_loop);
        m_thread.join();
        g_test_dbus_down(m_bus);
        g_object_unref(m_bus);
    }
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    // Sets the answer for the calls that follow, until it is set again. An empty uri leaves the
    // uris entry out of the results. The lock is needed because on_method reads both values on the
    // serving thread.
    void answer_with(guint32 code, std::string uri) {
        std::lock_guard lock(m_mutex);
        m_code = code;
        m_uri = std::move(uri);
    }
    std::string last_call() {
        std::lock_guard lock(m_mutex);
        return m_last_call;
    }

private:
    // Handles OpenFile and SaveFile alike, on the serving thread. A portal call is answered in two
    // steps: the method returns the path of a request object, and a Response signal from that path
    // then carries the user's answer.
    static void on_method(GDBusConnection* connection, const gchar* sender, const gchar*,
                          const gchar*, const gchar* method, GVariant* parameters,
                          GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakePortal*>(data);
        GVariant* options = g_variant_get_child_value(parameters, 2);
        const char* token = "t";
        // The & in the format lends a pointer into options, so token must be used before options
        // is released; handle copies it in time. Without a handle_token in the call, the default t
        // stays.
        g_variant_lookup(options, "handle_token", "&s", &token);
        // The portal derives the path from the caller's bus name, without its colon and with dots
        // as underscores: sender :1.7 with token abc gives a path ending in request/1_7/abc. The
        // caller can thus work it out and listen before it calls.
        std::string name = sender + 1;
        for (char& c : name) {
            if (c == '.')
                c = '_';
        }
        std::string handle =
            std::string("/org/freedesktop/portal/desktop/request/") + name + "/" + token;
        gchar* printed = g_variant_print(options, FALSE);
        guint32 code;
        std::string uri;
        {
            // Copies are taken under the lock, so that it isn't held during the D-Bus calls below.
            std::lock_guard lock(self->m_mutex);
            self->m_last_call = std::string(method) + " " + printed;
            code = self->m_code;
            uri = self->m_uri;
        }
        g_free(printed);
        g_variant_unref(options);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));

        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        if (!uri.empty()) {
            const char* uris[] = {uri.c_str(), nullptr};
            g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, 1));
        }
        // Addressed to the caller alone by its unique name. g_variant_new uses up the builder, so
        // results needs no clearing.
        g_dbus_connection_emit_signal(connection, sender, handle.c_str(),
                                      "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(ua{sv})", code, &results), nullptr);
    }

    void serve() {
        GMainContext* context = g_main_context_new();
        // GDBus delivers method calls to the context that was the thread's default when the object
        // was registered. Pushed any later, on_method would not be run by this loop.
        g_main_context_push_thread_default(context);
        m_loop = g_main_loop_new(context, FALSE);
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            g_test_dbus_get_bus_address(m_bus),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        const char* xml = "<node><interface name='org.freedesktop.portal.FileChooser'>"
                          "<method name='OpenFile'><arg type='s' direction='in'/>"
                          "<arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
                          "<arg type='o' direction='out'/></method>"
                          "<method name='SaveFile'><arg type='s' direction='in'/>"
                          "<arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
                          "<arg type='o' direction='out'/></method></interface></node>";
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
        static const GDBusInterfaceVTable vtable{on_method, nullptr, nullptr, {}};
        guint object =
            g_dbus_connection_register_object(connection, "/org/freedesktop/portal/desktop",
                                              info->interfaces[0], &vtable, this, nullptr, nullptr);
        // The name is requested after the object is registered, so a client that finds the name
        // also finds the object. Calls that come before the loop runs wait in the context.
        GVariant* owned = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        g_variant_unref(owned);
        {
            std::lock_guard lock(m_mutex);
            m_ready = true;
        }
        m_ready_cv.notify_all();
        g_main_loop_run(m_loop);
        g_dbus_connection_unregister_object(connection, object);
        g_dbus_node_info_unref(info);
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    GTestDBus* m_bus = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ready_cv;
    // Guarded by m_mutex. It keeps the constructor from missing a notification sent before it
    // began to wait.
    bool m_ready = false;
    guint32 m_code = 0;
    std::string m_uri;
    std::string m_last_call;
};

TEST(PortalDialogs, AsksThePortalAndReadsItsAnswer) {
    // GTestDBus runs this program, so the check has to come before a FakePortal is made.
    gchar* daemon = g_find_program_in_path("dbus-daemon");
    bool has_daemon = daemon != nullptr;
    g_free(daemon);
    if (!has_daemon)
        GTEST_SKIP() << "dbus-daemon is not installed";
    FakePortal portal;
    ASSERT_TRUE(PortalDialogs::is_available());
    PortalDialogs dialogs;

    portal.answer_with(0, "file:///home/a/My%20Film.fountain");
    // The portal's answer wins over the suggested name: My Film.darv is offered, the Fountain file
    // comes back, and %20 in the URI becomes a space in the path.
    auto saved = dialogs.choose_path({FileDialogKind::SaveFile, script_filters, "My Film.darv", {}});
    ASSERT_TRUE(saved.has_value()) << saved.error().message;
    EXPECT_EQ(*saved, std::filesystem::path("/home/a/My Film.fountain"));
    std::string call = portal.last_call();
    EXPECT_EQ(call.rfind("SaveFile ", 0), 0u) << call;
    EXPECT_NE(call.find("'current_name': <'My Film.darv'>"), std::string::npos) << call;
    // GVariant prints the type with just the first element of an array, hence uint32 in the Darv
    // filter and a bare 0 in the Fountain one. The 0 marks a glob pattern.
    EXPECT_NE(call.find("[('Darv', [(uint32 0, '*.darv')]), ('Fountain', [(0, '*.fountain')])]"),
              std::string::npos)
        << call;

    portal.answer_with(1, "");
    auto cancelled = dialogs.choose_path({FileDialogKind::OpenFile, script_filters, "", {}});
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_FALSE(cancelled->has_value());

    portal.answer_with(0, "file:///home/a/episodes");
    auto folder = dialogs.choose_path({FileDialogKind::ChooseFolder, {}, "", {}});
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, std::filesystem::path("/home/a/episodes"));
    EXPECT_NE(portal.last_call().find("'directory': <true>"), std::string::npos);

    // Code 2 is neither a choice nor a cancel, so it must come back as an error and not as an
    // empty choice.
    portal.answer_with(2, "");
    EXPECT_FALSE(dialogs.choose_path({FileDialogKind::OpenFile, {}, "", {}}).has_value());
}

TEST(PortalDialogs, UnavailableWithoutASessionBus) {
    // The value is copied because setenv may invalidate getenv's pointer; saved then just tells
    // set from unset. The variable belongs to the whole process, so it is put back for later
    // tests.
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string previous = saved ? saved : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/darv-bus", 1);
    EXPECT_FALSE(PortalDialogs::is_available());
    EXPECT_FALSE(PortalDialogs().choose_path({}).has_value());
    if (saved)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
} // namespace darv::platform
