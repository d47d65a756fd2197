/*
 * Spells a script out as one deterministic text and folds that text into a 64-bit number.
 * ContentWriter supplies the syntax (quoted strings, records, lists, optional values), and the
 * functions after it decide which fields are written, in which order and under which names. All of
 * them append to a single string, which is hashed only once it is complete. Every name, space and
 * separator is therefore part of the result: changing one changes the hash of scripts whose
 * content is the same.
 */
#include <darv/core/text.h>
#include <darv/store/content_hash.h>

#include <unicode/uchar.h>

#include <cstdio>

namespace darv::store {

namespace {

bool is_printable(char32_t c) {
    if (c == U' ')
        return true;
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_GENERAL_OTHER_TYPES: // Cn, unassigned
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
        return false;
    default:
        return true;
    }
}

// Writes the text of one record or list; each piece appends to one growing buffer.
class ContentWriter {
public:
    explicit ContentWriter(std::string& out) : m_out(out) {}

    // Quotes and escapes a string, so that quotes, commas or braces typed by the user cannot pass
    // for the structure around them. An empty string gives two quotes; the three characters A,
    // tab, B give "A\tB" with the tab as a backslash and a t.
    void text(std::string_view value) {
        m_out += '"';
        std::size_t offset = 0;
        while (offset < value.size()) {
            // Printable ASCII other than the two escaped characters is the common case.
            const char byte = value[offset];
            if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
                m_out += byte;
                ++offset;
                continue;
            }
            // From here the step is a whole character, not a byte: the offset moves on by the
            // decoded length.
            const auto decoded = core::decode_utf8(value, offset);
            const char32_t c = decoded.code_point;
            switch (c) {
            case U'\0':
                m_out += "\\0";
                break;
            case U'\t':
                m_out += "\\t";
                break;
            case U'\r':
                m_out += "\\r";
                break;
            case U'\n':
                m_out += "\\n";
                break;
            case U'\\':
                m_out += "\\\\";
                break;
            case U'"':
                m_out += "\\\"";
                break;
            default:
                if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND) ||
                    !is_printable(c)) {
                    // The longest code point, 10ffff, takes ten characters and the terminator, so
                    // 16 bytes are enough.
                    char escape[16];
                    std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
                    m_out += escape;
                } else {
                    core::append_utf8(m_out, c);
                }
            }
            offset += decoded.length;
        }
        m_out += '"';
    }

    void boolean(bool value) { m_out += value ? "true" : "false"; }
    void number(std::uint64_t value) { m_out += std::to_string(value); }
    void raw(std::string_view value) { m_out += value; }

    // "Name { " ... " }" with fields separated by ", ".
    void open(std::string_view record) {
        m_out += record;
        m_out += " { ";
        m_first_field = true;
    }
    // Writes the separator ahead of each field but the first, so a record needs no knowledge of
    // which field is its last. The value must be appended right after this call.
    void field(std::string_view name) {
        if (!m_first_field)
            m_out += ", ";
        m_first_field = false;
        m_out += name;
        m_out += ": ";
    }
    void close() { m_out += " }"; }

    // Writes the items in their stored order, so reordering them changes the hash. An empty list
    // gives [].
    template <typename List, typename Fn>
    void list(const List& items, Fn&& each) {
        m_out += '[';
        bool first = true;
        for (const auto& item : items) {
            if (!first)
                m_out += ", ";
            first = false;
            // Nested records reset the field separator state, so keep it per record.
            const bool outer_first = m_first_field;
            each(item);
            m_first_field = outer_first;
        }
        m_out += ']';
    }

    // Keeps an absent value apart from an empty one: no scene number gives None, an empty label
    // gives Some("").
    template <typename T, typename Fn>
    void optional(const std::optional<T>& value, Fn&& each) {
        if (!value) {
            m_out += "None";
            return;
        }
        m_out += "Some(";
        const bool outer_first = m_first_field;
        each(*value);
        m_first_field = outer_first;
        m_out += ')';
    }

    // Saves and restores the separator state itself, because mark calls it directly and not
    // through list or optional.
    void emphasis(const core::Emphasis& e) {
        const bool outer_first = m_first_field;
        open("Emphasis");
        field("bold");
        boolean(e.bold);
        field("italic");
        boolean(e.italic);
        field("underline");
        boolean(e.underline);
        close();
        m_first_field = outer_first;
    }

    // A bold mark from 0 to 5 gives Mark { range: 0..5, emphasis: Emphasis { bold: true, italic:
    // false, underline: false } }.
    void mark(const core::Mark& m) {
        open("Mark");
        field("range");
        number(m.range.start);
        raw("..");
        number(m.range.end);
        field("emphasis");
        emphasis(m.emphasis);
        close();
    }

    void marks(const std::vector<core::Mark>& ms) {
        list(ms, [&](const core::Mark& m) { mark(m); });
    }

private:
    // Borrowed: the string must outlive the writer.
    std::string& m_out;
    bool m_first_field = true;
};

// These strings are hashed, so they must stay as they are even if an enumerator is renamed. A
// value outside the enumeration is written as Action.
std::string_view kind_name(core::BlockKind kind) {
    switch (kind) {
    case core::BlockKind::SceneHeading:
        return "SceneHeading";
    case core::BlockKind::Action:
        return "Action";
    case core::BlockKind::Character:
        return "Character";
    case core::BlockKind::Parenthetical:
        return "Parenthetical";
    case core::BlockKind::Dialogue:
        return "Dialogue";
    case core::BlockKind::Transition:
        return "Transition";
    case core::BlockKind::Shot:
        return "Shot";
    case core::BlockKind::Centered:
        return "Centered";
    case core::BlockKind::Lyric:
        return "Lyric";
    }
    return "Action";
}

// Hashed names, under the same rule as the block kinds; the fallback is Rose.
std::string_view tag_name(core::TagColour tag) {
    switch (tag) {
    case core::TagColour::Rose:
        return "Rose";
    case core::TagColour::Orange:
        return "Orange";
    case core::TagColour::Green:
        return "Green";
    case core::TagColour::Blue:
        return "Blue";
    case core::TagColour::Violet:
        return "Violet";
    }
    return "Rose";
}

std::string_view language_name(core::Language language) {
    switch (language) {
    case core::Language::English:
        return "English";
    case core::Language::Urdu:
        return "Urdu";
    case core::Language::Bilingual:
        return "Bilingual";
    }
    return "English";
}

// Writes every field, defaults included, so the shape of a block's text does not depend on its
// content. Adding, removing or moving a field changes the hash of any script that has a block.
void write_block(ContentWriter& w, const core::Block& b) {
    w.open("Block");
    w.field("kind");
    w.raw(kind_name(b.kind));
    w.field("text");
    w.text(b.text);
    w.field("marks");
    w.marks(b.marks);
    w.field("dual");
    w.boolean(b.dual);
    w.field("page_break_before");
    w.boolean(b.page_break_before);
    w.field("note");
    w.text(b.note);
    w.field("tag");
    w.optional(b.tag, [&](core::TagColour t) { w.raw(tag_name(t)); });
    w.field("revision");
    w.optional(b.revision, [&](std::uint8_t level) { w.number(level); });
    w.field("scene_number");
    w.optional(b.scene_number, [&](const std::string& label) { w.text(label); });
    w.field("page_lock");
    w.optional(b.page_lock, [&](const core::PageLock& lock) {
        w.open("PageLock");
        w.field("label");
        w.text(lock.label);
        w.field("continued");
        w.boolean(lock.continued);
        w.close();
    });
    w.field("comments");
    w.list(b.comments, [&](const core::Comment& c) {
        w.open("Comment");
        w.field("quote");
        w.text(c.quote);
        w.field("text");
        w.text(c.text);
        w.field("author");
        w.text(c.author);
        w.field("day");
        w.text(c.day);
        w.field("resolved");
        w.boolean(c.resolved);
        w.close();
    });
    w.field("alternates");
    w.list(b.alternates, [&](const core::Alternate& a) {
        w.open("Alternate");
        w.field("text");
        w.text(a.text);
        w.field("marks");
        w.marks(a.marks);
        w.close();
    });
    w.field("alternate_at");
    // Written even when the list of alternates is empty.
    w.number(b.alternate_at);
    w.close();
}

} // namespace

// The four parts follow each other with no separator, and the block and profile lists carry no
// name. An empty script starts with TitlePage { fields: [] }[]ScriptSettings { and ends with }[].
std::string version_content_text(const core::Script& script) {
    std::string out;
    // Only an estimate to spare reallocations: 100 blocks reserve 32256 bytes, and longer text
    // still grows the string.
    out.reserve(256 + script.blocks.size() * 320);
    ContentWriter w(out);

    w.open("TitlePage");
    w.field("fields");
    w.list(script.title.fields, [&](const core::TitleField& f) {
        w.open("TitleField");
        w.field("key");
        w.text(f.key);
        w.field("value");
        w.text(f.value);
        w.field("marks");
        w.marks(f.marks);
        w.close();
    });
    w.close();

    w.list(script.blocks, [&](const core::Block& b) { write_block(w, b); });

    const auto& s = script.settings;
    w.open("ScriptSettings");
    w.field("language");
    w.raw(language_name(s.language));
    w.field("numerals");
    // Two-way choices: any value but Urdu counts as Western here, and any paper but A4 as UsLetter
    // below.
    w.raw(s.numerals == core::Numerals::Urdu ? "Urdu" : "Western");
    w.field("paper");
    w.raw(s.paper == core::Paper::A4 ? "A4" : "UsLetter");
    w.field("scene_numbers");
    w.boolean(s.scene_numbers);
    w.field("auto_continued");
    w.boolean(s.auto_continued);
    w.field("revision");
    w.number(s.revision);
    w.field("mark_revisions");
    w.boolean(s.mark_revisions);
    w.close();

    w.list(script.profiles, [&](const core::Profile& p) {
        w.open("Profile");
        w.field("name");
        w.text(p.name);
        w.field("note");
        w.text(p.note);
        w.close();
    });
    return out;
}

// Each byte is mixed in by XOR before the multiplication; swapping the two steps would give a
// different hash. The product wraps modulo 2^64, which is defined for unsigned integers. Empty
// input returns the starting value.
std::uint64_t content_fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would otherwise be sign-extended and flip the
        // upper 56 bits too, making the hash depend on the platform.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash == 0 ? 1 : hash;
}

std::uint64_t version_content_hash(const core::Script& script) {
    return content_fnv1a(version_content_text(script));
}

} // namespace darv::store
