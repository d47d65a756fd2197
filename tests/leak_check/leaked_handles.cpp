// Leaks a Cairo surface and a Cairo context on purpose, with a Pango layout drawn through them.
// Run under the leak checker with the project's suppressions, both must still be reported: the
// suppressions may hide what the libraries keep for themselves, never a handle our code made.
// (A forgotten PangoLayout itself stays out of reach of the checker: GLib's type bookkeeping
// still points at every GObject instance, so it never counts as lost.)

#include <cairo.h>
#include <pango/pangocairo.h>

namespace {

// One function per handle, so that the report names which handle each leak is; extern "C"
// keeps the names plain, and nothing keeps a pointer to a handle once its function returns.
extern "C" [[gnu::noinline]] cairo_surface_t* leak_surface() {
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
}

extern "C" [[gnu::noinline]] cairo_t* leak_context(cairo_surface_t* surface) {
    return cairo_create(surface);
}

extern "C" [[gnu::noinline]] PangoLayout* make_layout(cairo_t* cr) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_text(layout, "forgotten", -1);
    return layout;
}

[[gnu::noinline]] void make_and_forget() {
    cairo_t* cr = leak_context(leak_surface());
    PangoLayout* layout = make_layout(cr);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// Overwrites the stack below main's frame, where the finished calls left copies of the
// pointers that the leak checker would otherwise take for live references.
[[gnu::noinline]] void scrub_stack() {
    volatile char scratch[64 * 1024];
    for (char& c : const_cast<char(&)[sizeof scratch]>(scratch))
        c = 0;
}

} // namespace

int main() {
    make_and_forget();
    scrub_stack();
    return 0;
}
