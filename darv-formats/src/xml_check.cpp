#include "xml_check.h"

#include "xml_text.h"

#include <darv/core/text.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace darv::formats::detail {

namespace {

constexpr char32_t replacement_char = 0xFFFD;

bool is_xml_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The Char production of XML 1.0: what a document may hold, as text or through a reference.
bool is_xml_char(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool is_high_surrogate(std::uint32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool is_low_surrogate(std::uint32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

int digit_value(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The attribute names of one tag. Real tags have a handful, which a short list compares fastest;
// past that the names move into a hash set, so that a tag of a hundred thousand attributes costs
// time in proportion to its length rather than to its square.
class AttributeNames {
public:
    // False when the name was there already.
    bool insert(std::string_view name) {
        if (m_set.empty()) {
            if (std::find(m_list.begin(), m_list.end(), name) != m_list.end())
                return false;
            if (m_list.size() < list_limit) {
                m_list.push_back(name);
                return true;
            }
            m_set.insert(m_list.begin(), m_list.end());
        }
        return m_set.insert(name).second;
    }

private:
    static constexpr std::size_t list_limit = 16;
    std::vector<std::string_view> m_list;
    std::unordered_set<std::string_view> m_set;
};

// One reference "&...;": where it ends, and for a numeric one its value (values past U+10FFFF
// are kept at 0x110000, so long digit strings cannot overflow).
struct Reference {
    std::size_t end = 0;
    std::optional<std::uint32_t> code;
};

// The single pass: the state is the element depth and whether the root has begun or ended; the
// output is built only from the first reference that needs mending on.
class Checker {
public:
    explicit Checker(std::string_view text) : m_text(text) {}

    XmlCheck run() {
        const std::string_view t = m_text;
        std::size_t i = t.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        while (i < t.size() && m_check.error.empty()) {
            if (m_depth > 0) {
                // Inside the root only tags and references matter.
                i = std::min(t.find_first_of("<&", i), t.size());
                if (i == t.size())
                    break;
            }
            const char c = t[i];
            std::optional<std::size_t> next;
            if (c == '<') {
                next = markup(i);
            } else if (c == '&' && m_depth > 0) {
                next = reference(i);
            } else if (m_depth == 0 && !is_xml_space(c)) {
                fail(m_root_closed ? "Text after the root element" : "Text before the root element",
                     i);
            } else {
                next = i + 1;
            }
            if (!next)
                break; // the parser reports what this pass cannot follow
            i = *next;
        }
        finish();
        return std::move(m_check);
    }

private:
    void fail(std::string what, std::size_t at) {
        if (m_check.error.empty())
            m_check.error = std::move(what) + " at " + line_column(m_text, at);
    }

    // Replaces text [at, end) by the character c in the output.
    void mend(std::size_t at, std::size_t end, char32_t c) {
        if (!m_check.mended) {
            m_check.mended.emplace();
            m_check.mended->reserve(m_text.size());
        }
        m_check.mended->append(m_text, m_copied, at - m_copied);
        core::append_utf8(*m_check.mended, c);
        m_copied = end;
    }

    void finish() {
        if (m_check.mended)
            m_check.mended->append(m_text, m_copied, std::string_view::npos);
    }

    // Tags, comments, processing instructions and CDATA sections at `at` (a "<").
    std::optional<std::size_t> markup(std::size_t at) {
        const std::string_view t = m_text;
        auto skip_past = [&](std::size_t from, std::string_view end) -> std::optional<std::size_t> {
            const std::size_t found = t.find(end, from);
            if (found == std::string_view::npos)
                return std::nullopt;
            return found + end.size();
        };
        const std::string_view rest = t.substr(at);
        if (rest.starts_with("<?"))
            return skip_past(at + 2, "?>");
        if (rest.starts_with("<!--"))
            return skip_past(at + 4, "-->");
        if (rest.starts_with("<![CDATA[")) {
            if (m_depth == 0) {
                fail(m_root_closed ? "Text after the root element" : "Text before the root element",
                     at);
                return std::nullopt;
            }
            return skip_past(at + 9, "]]>");
        }
        if (rest.starts_with("<!"))
            return std::nullopt; // a document type: the reader refuses those after parsing
        if (rest.starts_with("</")) {
            const std::optional<std::size_t> end = skip_past(at + 2, ">");
            if (!end || m_depth == 0)
                return std::nullopt;
            if (--m_depth == 0)
                m_root_closed = true;
            return end;
        }
        if (m_depth == 0) {
            if (m_root_closed) {
                fail("Second root element", at);
                return std::nullopt;
            }
        }
        return start_tag(at);
    }

    // A start tag at `at`: its attributes, each name once, values without "<" and with
    // well-formed references.
    std::optional<std::size_t> start_tag(std::size_t at) {
        const std::string_view t = m_text;
        auto name_end = [&](std::size_t from) {
            std::size_t j = from;
            while (j < t.size() && !is_xml_space(t[j]) && t[j] != '/' && t[j] != '>' &&
                   t[j] != '=' && t[j] != '<')
                ++j;
            return j;
        };
        std::size_t j = name_end(at + 1);
        if (j == at + 1)
            return std::nullopt;
        AttributeNames names;
        while (true) {
            while (j < t.size() && is_xml_space(t[j]))
                ++j;
            if (j >= t.size())
                return std::nullopt;
            if (t[j] == '>') {
                ++m_depth;
                return j + 1;
            }
            if (t.substr(j).starts_with("/>")) {
                if (m_depth == 0)
                    m_root_closed = true;
                return j + 2;
            }
            const std::size_t name_start = j;
            j = name_end(j);
            if (j == name_start)
                return std::nullopt;
            const std::string_view name = t.substr(name_start, j - name_start);
            if (!names.insert(name)) {
                fail("Repeated attribute '" + std::string(name) + "'", name_start);
                return std::nullopt;
            }
            while (j < t.size() && is_xml_space(t[j]))
                ++j;
            if (j >= t.size() || t[j] != '=')
                return std::nullopt;
            ++j;
            while (j < t.size() && is_xml_space(t[j]))
                ++j;
            if (j >= t.size() || (t[j] != '"' && t[j] != '\''))
                return std::nullopt;
            const char quote = t[j++];
            while (j < t.size() && t[j] != quote) {
                if (t[j] == '<') {
                    fail("'<' in an attribute value", j);
                    return std::nullopt;
                }
                if (t[j] == '&') {
                    const std::optional<std::size_t> end = reference(j);
                    if (!end)
                        return std::nullopt;
                    j = *end;
                } else {
                    ++j;
                }
            }
            if (j >= t.size())
                return std::nullopt;
            ++j;
        }
    }

    std::optional<Reference> read_reference(std::size_t at) const {
        const std::string_view t = m_text;
        std::size_t i = at + 1;
        if (i < t.size() && t[i] == '#') {
            ++i;
            const bool hex = i < t.size() && t[i] == 'x';
            if (hex)
                ++i;
            const std::size_t digits = i;
            std::uint32_t value = 0;
            for (int d; i < t.size() && (d = digit_value(t[i], hex)) >= 0; ++i)
                value = std::min<std::uint32_t>(0x110000, value * (hex ? 16 : 10) + d);
            if (i == digits || i >= t.size() || t[i] != ';')
                return std::nullopt;
            return Reference{i + 1, value};
        }
        static constexpr std::array<std::string_view, 5> predefined = {"lt", "gt", "amp", "apos",
                                                                       "quot"};
        for (std::string_view name : predefined) {
            if (t.substr(i).starts_with(name) && i + name.size() < t.size() &&
                t[i + name.size()] == ';')
                return Reference{i + name.size() + 1, std::nullopt};
        }
        return std::nullopt;
    }

    // A reference at `at` (an "&"): refused when it is none, mended when its character cannot
    // be held; gives where the text goes on.
    std::optional<std::size_t> reference(std::size_t at) {
        const std::optional<Reference> ref = read_reference(at);
        if (!ref) {
            fail("'&' that starts no character or entity reference", at);
            return std::nullopt;
        }
        if (!ref->code || is_xml_char(*ref->code))
            return ref->end;
        const std::uint32_t code = *ref->code;
        if (is_high_surrogate(code) && m_text.substr(ref->end).starts_with("&#")) {
            const std::optional<Reference> low = read_reference(ref->end);
            if (low && low->code && is_low_surrogate(*low->code)) {
                const char32_t joined = 0x10000 + ((code - 0xD800) << 10) + (*low->code - 0xDC00);
                mend(at, low->end, joined);
                return low->end;
            }
        }
        mend(at, ref->end, replacement_char);
        return ref->end;
    }

    std::string_view m_text;
    XmlCheck m_check;
    std::size_t m_copied = 0;
    int m_depth = 0;
    bool m_root_closed = false;
};

} // namespace

XmlCheck check_xml(std::string_view text) {
    return Checker(text).run();
}

} // namespace darv::formats::detail
