// The file-chooser portal: a method call that returns a request object at once, then a Response
// signal on that object when the person has chosen. The signal is subscribed before the call, at
// the path the portal will use for our handle token, so an answer cannot arrive unheard.

#include "darv/platform/dialogs.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace darv::platform {

namespace {

// request_path also uses portal_path as the prefix of the request objects.
constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* chooser_interface = "org.freedesktop.portal.FileChooser";
constexpr const char* request_interface = "org.freedesktop.portal.Request";

// unique_ptr skips its deleter for a null pointer, so the result of a failed GLib call can be
// wrapped before it is checked.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct ContextUnref {
    void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
struct LoopUnref {
    void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

using Connection = std::unique_ptr<GDBusConnection, ObjectUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;
using Context = std::unique_ptr<GMainContext, ContextUnref>;
using Loop = std::unique_ptr<GMainLoop, LoopUnref>;
using GString_ = std::unique_ptr<char, GFree>;

Error gio_error(const std::string& what, const ErrorPtr& error) {
    return Error{what + ": " + (error ? error->message : "unknown error")};
}

// The context is made the thread's default while the dialog runs, so the signal is delivered to
// this thread's loop and nowhere else.
class ThreadDefaultContext {
public:
    // Push and pop must happen on the same thread and nest like a stack, so this object belongs in
    // a local variable. The destructor pops before m_context drops its reference.
    ThreadDefaultContext() : m_context(g_main_context_new()) {
        g_main_context_push_thread_default(m_context.get());
    }
    ~ThreadDefaultContext() { g_main_context_pop_thread_default(m_context.get()); }
    ThreadDefaultContext(const ThreadDefaultContext&) = delete;
    ThreadDefaultContext& operator=(const ThreadDefaultContext&) = delete;
    GMainContext* get() const { return m_context.get(); }

private:
    Context m_context;
};

Result<Connection> session_bus() {
    // GLib sets this only on failure. Handing it to an ErrorPtr straight after the call frees it
    // on every return path.
    GError* raw = nullptr;
    // A private connection: the shared one would deliver signals to whichever context made it.
    GString_ address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    ErrorPtr error(raw);
    if (!address)
        return unexpected(gio_error("no session bus", error));
    raw = nullptr;
    // The message bus flag makes GDBus register with the bus while connecting, which gives the
    // connection the unique name that request_path reads.
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    Connection bus(
        g_dbus_connection_new_for_address_sync(address.get(), flags, nullptr, nullptr, &raw));
    error.reset(raw);
    if (!bus)
        return unexpected(gio_error("couldn't reach the session bus", error));
    return bus;
}

// The portal names a request object after the caller's unique bus name and the token.
std::string request_path(GDBusConnection* bus, const std::string& token) {
    // A sender ":1.42" with token "darv900_1" gives
    // "/org/freedesktop/portal/desktop/request/1_42/darv900_1". The result must match the portal's
    // own rule exactly, or the early subscription listens at the wrong path.
    std::string sender = g_dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender.front() == ':')
        sender.erase(0, 1);
    for (char& c : sender) {
        if (c == '.')
            c = '_';
    }
    return std::string(portal_path) + "/request/" + sender + "/" + token;
}

// The process id separates programs and the atomic counter separates calls, also across threads.
// Letters, digits and underscores are all that an object path element may hold, so a hyphen would
// not do here.
std::string next_token() {
    static std::atomic<unsigned> counter{0};
    return "darv" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

// The result is a floating reference, which the options builder takes over in choose_path; a
// caller that does not pass it on must sink and release it.
GVariant* filters_variant(const std::vector<FileFilter>& filters) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa(us))"));
    for (const auto& filter : filters) {
        GVariantBuilder patterns;
        g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
        for (const auto& extension : filter.extensions) {
            std::string glob = "*." + extension;
            // Type 0 marks a glob pattern, as opposed to a MIME type. Extensions come without
            // their dot: "png" becomes "*.png".
            g_variant_builder_add(&patterns, "(us)", 0u, glob.c_str());
        }
        // Passing the inner builder for "a(us)" ends it and consumes its contents, so it needs no
        // g_variant_builder_end of its own.
        g_variant_builder_add(&list, "(sa(us))", filter.label.c_str(), &patterns);
    }
    return g_variant_builder_end(&list);
}

// Shared by choose_path, which owns it on its stack, and the two callbacks, which fill it or stop
// the loop. The loop pointer is borrowed. A zero code would mean success, so the initial value is
// a failure.
struct Answer {
    bool arrived = false;
    guint32 code = 2;
    Variant results;
    GMainLoop* loop = nullptr;
};

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                 GVariant* parameters, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    GVariant* results = nullptr;
    // "@a{sv}" hands out a reference of its own, so the results outlive the signal's parameters,
    // which belong to GDBus.
    g_variant_get(parameters, "(u@a{sv})", &answer->code, &results);
    answer->results.reset(results);
    answer->arrived = true;
    g_main_loop_quit(answer->loop);
}

// Leaves arrived false, so a lost connection ends the wait and choose_path reports an error
// instead of waiting for a signal that can no longer come.
void on_closed(GDBusConnection*, gboolean, GError*, gpointer data) {
    g_main_loop_quit(static_cast<Answer*>(data)->loop);
}

// Ties a Response subscription to a scope. The bus and the answer are borrowed and must both
// outlive it.
class SignalSubscription {
public:
    // GDBus delivers the signal to the context that is the thread's default at this moment, so a
    // ThreadDefaultContext must already be in place.
    SignalSubscription(GDBusConnection* bus, const std::string& path, Answer* answer)
        : m_bus(bus),
          m_id(g_dbus_connection_signal_subscribe(bus, portal_name, request_interface, "Response",
                                                  path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                  on_response, answer, nullptr)) {}
    ~SignalSubscription() { g_dbus_connection_signal_unsubscribe(m_bus, m_id); }
    SignalSubscription(const SignalSubscription&) = delete;
    SignalSubscription& operator=(const SignalSubscription&) = delete;

private:
    GDBusConnection* m_bus;
    guint m_id;
};

// Only the first URI is used, even if the portal returns several. Missing or empty results, or a
// URI that does not name a local file, give an empty optional.
std::optional<std::filesystem::path> first_path(GVariant* results) {
    if (!results)
        return std::nullopt;
    Variant uris(g_variant_lookup_value(results, "uris", G_VARIANT_TYPE("as")));
    if (!uris || g_variant_n_children(uris.get()) == 0)
        return std::nullopt;
    const char* uri = nullptr;
    // "&s" borrows the text from uris, so it must be used while uris is alive.
    g_variant_get_child(uris.get(), 0, "&s", &uri);
    GString_ file(g_filename_from_uri(uri, nullptr, nullptr));
    if (!file)
        return std::nullopt;
    return std::filesystem::path(file.get());
}

} // namespace

// Asks the bus itself rather than the portal, so the check does not start the portal. Each of the
// two queries waits at most 2000 ms, and a failed first query simply leads to the second.
bool PortalDialogs::is_available() {
    auto bus = session_bus();
    if (!bus)
        return false;
    GError* raw = nullptr;
    Variant reply(g_dbus_connection_call_sync(
        bus->get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", portal_name), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &raw));
    ErrorPtr error(raw);
    gboolean owned = FALSE;
    if (reply)
        g_variant_get(reply.get(), "(b)", &owned);
    if (owned)
        return true;
    // Not running yet: the bus may still start it on the first call.
    raw = nullptr;
    Variant names(g_dbus_connection_call_sync(
        bus->get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000,
        nullptr, &raw));
    error.reset(raw);
    if (!names)
        return false;
    // The reply is a tuple holding one array, so child 0 is the list of names.
    Variant list(g_variant_get_child_value(names.get(), 0));
    for (gsize i = 0; i < g_variant_n_children(list.get()); ++i) {
        const char* name = nullptr;
        g_variant_get_child(list.get(), i, "&s", &name);
        if (std::string_view(name) == portal_name)
            return true;
    }
    return false;
}

Result<std::optional<std::filesystem::path>>
PortalDialogs::choose_path(const FileDialogRequest& request) {
    // Must come before the connection and the subscription, because both deliver their signals to
    // the context that is default when they are made. Declared first, it is also destroyed last.
    ThreadDefaultContext context;
    auto bus = DARV_TRY(session_bus());

    std::string token = next_token();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    if (!request.filters.empty())
        g_variant_builder_add(&options, "{sv}", "filters", filters_variant(request.filters));
    if (request.kind == FileDialogKind::SaveFile && !request.suggested_name.empty())
        g_variant_builder_add(&options, "{sv}", "current_name",
                              g_variant_new_string(request.suggested_name.c_str()));
    // A byte string with its terminating NUL, as the portal's file names are.
    if (request.start_folder && !request.start_folder->empty())
        g_variant_builder_add(&options, "{sv}", "current_folder",
                              g_variant_new_bytestring(request.start_folder->c_str()));
    if (request.kind == FileDialogKind::ChooseFolder)
        g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
    // There is no separate method for folders: ChooseFolder calls OpenFile with the "directory"
    // option set above.
    const char* method = request.kind == FileDialogKind::SaveFile ? "SaveFile" : "OpenFile";

    Loop loop(g_main_loop_new(context.get(), FALSE));
    Answer answer;
    answer.loop = loop.get();
    std::string expected = request_path(bus.get(), token);
    // Held by pointer so that it can be replaced once the real handle is known, and dropped before
    // the answer is read.
    auto subscription = std::make_unique<SignalSubscription>(bus.get(), expected, &answer);
    gulong closed = g_signal_connect(bus.get(), "closed", G_CALLBACK(on_closed), &answer);

    // The call returns the request handle, not the choice, so its default timeout (-1) does not
    // limit how long the person may take. Passing the options builder to g_variant_new consumes
    // it.
    GError* raw = nullptr;
    // The dialog's own title is the desktop's; no parent window is named.
    Variant reply(g_dbus_connection_call_sync(
        bus.get(), portal_name, portal_path, chooser_interface, method,
        g_variant_new("(ssa{sv})", "", "", &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr, &raw));
    ErrorPtr error(raw);
    if (!reply) {
        // The handler points at the local answer, which is destroyed before the bus, so it must be
        // disconnected on this path as well.
        g_signal_handler_disconnect(bus.get(), closed);
        return unexpected(gio_error("the file dialog could not be shown", error));
    }
    const char* handle = nullptr;
    g_variant_get(reply.get(), "(&o)", &handle);
    // Portals older than the handle token choose their own path: listen there instead.
    if (expected != handle && !answer.arrived)
        subscription = std::make_unique<SignalSubscription>(bus.get(), handle, &answer);

    // Quitting a loop that is not yet running has no effect on a later run, so an answer or a
    // closed connection seen before this point must skip the loop, or it would wait forever.
    if (!answer.arrived && !g_dbus_connection_is_closed(bus.get()))
        g_main_loop_run(loop.get());
    // From here on neither callback can touch the answer.
    g_signal_handler_disconnect(bus.get(), closed);
    subscription.reset();

    if (!answer.arrived)
        return unexpected(Error{"the file dialog went away without an answer"});
    // Code 1 is a cancel by the person: a success with no path, kept apart from the errors. Code 0
    // is a choice, and other codes are failures.
    if (answer.code == 1)
        return std::optional<std::filesystem::path>{};
    if (answer.code != 0)
        return unexpected(Error{"the file dialog failed"});
    return first_path(answer.results.get());
}

// Fails for any request, so callers need another way to show a message.
Result<std::size_t> PortalDialogs::ask(const MessageDialogRequest&) {
    return unexpected(Error{"the desktop portal has no message dialog"});
}

} // namespace darv::platform
