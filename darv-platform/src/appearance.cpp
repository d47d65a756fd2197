/*
 * Decides whether the program looks dark or light. A DARV_APPEARANCE value of "dark" or "light"
 * wins; otherwise the desktop portal is asked over the session bus, and whatever goes wrong on
 * that path ends in Light. The query blocks its caller, for at most half a second in the portal
 * call itself.
 */
#include "darv/platform/appearance.h"

#include <gio/gio.h>

namespace darv::platform {

namespace {

// The portal's "color-scheme": 0 no preference, 1 prefer dark, 2 prefer light.
std::optional<unsigned> portal_colour_scheme() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return std::nullopt;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.Settings", "Read",
        g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        g_clear_error(&error);
        return std::nullopt;
    }
    std::optional<unsigned> scheme;
    GVariant* outer = nullptr;
    g_variant_get(reply, "(v)", &outer);
    // Older portals wrap the value in a second variant.
    GVariant* value = outer;
    while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        // g_variant_get_variant returns a new reference, so the wrapper is released before the
        // loop moves inward.
        GVariant* inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
        scheme = g_variant_get_uint32(value);
    if (value)
        g_variant_unref(value);
    g_variant_unref(reply);
    return scheme;
}

} // namespace

std::optional<Appearance> appearance_override(const Environment& env) {
    auto value = env.variable("DARV_APPEARANCE");
    if (!value)
        return std::nullopt;
    // The match is exact and in lower case: "Dark" counts as no override.
    if (*value == "dark")
        return Appearance::Dark;
    if (*value == "light")
        return Appearance::Light;
    return std::nullopt;
}

Appearance system_appearance(const Environment& env) {
    if (auto forced = appearance_override(env))
        return *forced;
    // Without a session bus address the portal is not tried at all.
    if (!env.variable("DBUS_SESSION_BUS_ADDRESS"))
        return Appearance::Light;
    // An empty optional never equals 1, so a failed query gives Light, as 0 and 2 do.
    return portal_colour_scheme() == 1u ? Appearance::Dark : Appearance::Light;
}

} // namespace darv::platform
