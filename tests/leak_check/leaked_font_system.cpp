// Makes the interface's font system twice: one is dropped properly, the other is leaked on
// purpose. Run under the leak checker with the project's suppressions, the leaked one must be
// reported (its own allocations name FontSystem::create) while the dropped one leaves nothing
// but what fontconfig and Pango keep for the life of the process, which the suppressions name.

#include <darv/ui/font.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

[[gnu::noinline]] void make_fonts(bool leak) {
    auto fonts = darv::ui::FontSystem::create(darv::ui::bundled_ui_fonts(DARV_FONTS_DIR));
    if (!fonts) {
        std::fprintf(stderr, "no font system: %s\n", fonts.error().message.c_str());
        return;
    }
    // Laying out a paragraph fills the caches a real window fills.
    darv::ui::TextSpec spec;
    spec.text = "Draft مسودہ";
    (*fonts)->paragraph(spec);
    if (leak)
        (*fonts).release();
}

// Overwrites the stack below main's frame, where the finished calls left copies of the
// pointers that the leak checker would otherwise take for live references.
[[gnu::noinline]] void scrub_stack() {
    volatile char scratch[64 * 1024];
    for (char& c : const_cast<char(&)[sizeof scratch]>(scratch))
        c = 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool leak = argc > 1 && std::strcmp(argv[1], "leak") == 0;
    make_fonts(false);
    make_fonts(leak);
    scrub_stack();
    return 0;
}
