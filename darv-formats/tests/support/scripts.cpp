/*
 * Builds blocks and emphasis marks for test scripts, prints a whole script as compact text that
 * one string comparison can check, and loads sample files.
 */
#include "support/scripts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace darv::core {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Mark`.
void PrintTo(const Mark& mark, std::ostream* out) {
    *out << "[" << mark.range.start << ", " << mark.range.end << ") "
         << (mark.emphasis.bold ? "b" : "") << (mark.emphasis.italic ? "i" : "")
         << (mark.emphasis.underline ? "u" : "");
}
} // namespace darv::core

namespace darv::formats::testing {

namespace {

core::Mark mark(std::uint64_t start, std::uint64_t end, bool b, bool i, bool u) {
    return {{start, end}, {b, i, u}};
}

// Keeps a text of several lines on one line of the dump: "a\nb" becomes "a|b".
std::string shown(std::string_view text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("|") : std::string(1, c);
    return out;
}

} // namespace

core::Block block(core::BlockKind kind, std::string text) {
    core::Block b;
    b.kind = kind;
    b.text = std::move(text);
    return b;
}

core::Mark bold(std::uint64_t start, std::uint64_t end) {
    return mark(start, end, 1, 0, 0);
}
core::Mark italic(std::uint64_t start, std::uint64_t end) {
    return mark(start, end, 0, 1, 0);
}
core::Mark underline(std::uint64_t start, std::uint64_t end) {
    return mark(start, end, 0, 0, 1);
}

std::string dump(const core::Script& script) {
    // Indexed by the enumerator's value, so the letters must follow the order of `BlockKind`, and
    // a kind added there needs its letter here.
    static constexpr char letters[] = "HACPDTSZL";
    std::string out;
    for (const core::TitleField& field : script.title.fields)
        out += field.key + "=" + shown(field.value) + "\n";
    for (const core::Block& b : script.blocks) {
        out += letters[static_cast<int>(b.kind)];
        if (b.dual)
            out += "^";
        if (b.page_break_before)
            out += "=";
        out += ": " + shown(b.text);
        if (b.scene_number)
            out += " {" + *b.scene_number + "}";
        if (!b.note.empty())
            out += " [[" + shown(b.note) + "]]";
        out += "\n";
    }
    return out;
}

std::string read_file(const std::string& path) {
    // Binary mode keeps line endings and stray bytes as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    // If the file did not open, this inserts nothing and the result is the empty string.
    buffer << in.rdbuf();
    return buffer.str();
}

std::string corpus_file(std::string_view relative) {
    const std::string path = std::string(DARV_CORPUS_DIR) + "/" + std::string(relative);
    std::string bytes = read_file(path);
    // A missing sample must fail the test that reads it, not leave it checking nothing.
    if (bytes.empty())
        ADD_FAILURE() << "corpus file missing or empty: " << path;
    // ADD_FAILURE does not end the test, so a caller still receives the empty string and runs on
    // with it.
    return bytes;
}

} // namespace darv::formats::testing
