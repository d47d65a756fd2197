#include "text_layer.h"

#include "written_pdf.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace darv::pdf {
namespace {

using namespace written;

bool is_arabic_script(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

// Characters a reader drops or that steer the order of the text rather than belong to it:
// controls, direction marks and other invisible format characters.
bool is_left_out(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || c == 0x061C ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

// Hands `visit` each code point of UTF-8 text, a malformed byte standing for itself as U+FFFD,
// until it returns true; whether it did.
template <class Visit>
bool find_code_point(std::string_view text, Visit&& visit) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (visit(char32_t(byte)))
                return true;
            ++i;
            continue;
        }
        int length = (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + std::size_t(length) > text.size()) {
            if (visit(U'\uFFFD'))
                return true;
            ++i;
            continue;
        }
        char32_t c = byte & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            valid &= (next >> 6) == 2;
            c = (c << 6) | (next & 0x3F);
        }
        if (visit(valid ? c : U'\uFFFD'))
            return true;
        i += valid ? std::size_t(length) : 1;
    }
    return false;
}

// The code points of UTF-8 text; a malformed byte stands for itself as U+FFFD.
std::u32string code_points(std::string_view text) {
    std::u32string out;
    find_code_point(text, [&out](char32_t c) {
        out += c;
        return false;
    });
    return out;
}

bool is_space(char32_t c) {
    return c == U' ' || c == 0xA0;
}

} // namespace

bool needs_text_layer(const layout::TextLayout& layout) {
    for (const layout::LayoutLine& line : layout.lines)
        for (const layout::GlyphRun& run : line.runs)
            if (run.is_rtl())
                return true;
    // Read in place: an English script's text is nearly all of a document's bytes, and a copy
    // of it as code points was a good part of writing one.
    return find_code_point(layout.text, is_arabic_script);
}

void add_layer_lines(LayerPage& page, const layout::TextLayout& layout, std::size_t first_line,
                     std::size_t end_line, const cairo_matrix_t& to_page) {
    const std::size_t end = std::min(end_line, layout.lines.size());
    for (std::size_t l = first_line; l < end; ++l) {
        const layout::LayoutLine& line = layout.lines[l];
        LayerLine out;
        out.to_page = to_page;
        out.baseline = line.baseline;
        out.rtl = layout.rtl;
        // Each character over its share of its cluster, left to right.
        for (const layout::GlyphRun& run : line.runs) {
            out.size = std::max(out.size, run.size);
            for (const layout::Cluster& cluster : run.clusters) {
                const std::size_t start = std::min<std::size_t>(cluster.start, layout.text.size());
                const std::size_t stop = std::min<std::size_t>(cluster.end, layout.text.size());
                std::u32string codes = code_points(
                    std::string_view(layout.text).substr(start, stop > start ? stop - start : 0));
                std::erase_if(codes, is_left_out);
                if (codes.empty())
                    continue;
                // A right-to-left cluster's letters stand right to left (lam-alef: lam right).
                if (run.is_rtl())
                    std::reverse(codes.begin(), codes.end());
                const float share = std::max(cluster.width, 0.0f) / float(codes.size());
                for (std::size_t k = 0; k < codes.size(); ++k)
                    out.chars.push_back({codes[k], cluster.x + share * float(k),
                                         cluster.x + share * float(k + 1), run.is_rtl()});
            }
        }
        // The space a line wraps at stands at its end with no width: the next line begins a
        // line of its own for every reader.
        while (!out.chars.empty() && is_space(out.chars.back().code))
            out.chars.pop_back();
        auto first_kept = std::find_if(out.chars.begin(), out.chars.end(),
                                       [](const LayerChar& c) { return !is_space(c.code); });
        out.chars.erase(out.chars.begin(), first_kept);
        if (out.chars.empty() || !(out.size > 0))
            continue;
        page.push_back(std::move(out));
    }
}

namespace {

// The characters of the layer by font and code: each font of blank glyphs holds 256.
class LayerCodes {
public:
    static constexpr std::size_t per_font = 256;

    std::pair<std::size_t, std::uint8_t> code(char32_t c) {
        auto [found, added] = m_codes.try_emplace(c, m_order.size());
        if (added)
            m_order.push_back(c);
        return {found->second / per_font, std::uint8_t(found->second % per_font)};
    }

    std::size_t font_count() const { return (m_order.size() + per_font - 1) / per_font; }
    // The characters of font f, by code.
    std::vector<char32_t> characters(std::size_t f) const {
        const std::size_t begin = f * per_font;
        const std::size_t end = std::min(m_order.size(), begin + per_font);
        return {m_order.begin() + std::ptrdiff_t(begin), m_order.begin() + std::ptrdiff_t(end)};
    }

private:
    std::unordered_map<char32_t, std::size_t> m_codes;
    std::vector<char32_t> m_order;
};

// A number as PDF writes it, to a thousandth: a page's layer writes thousands of them.
std::string number(double value) {
    if (!std::isfinite(value) || std::fabs(value) < 0.0005)
        return "0";
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, 3);
    if (error != std::errc())
        return "0";
    std::string text(buffer, end);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string font_name(std::size_t f) {
    return "/DarvText" + std::to_string(f);
}

std::string utf16_hex(char32_t c) {
    char buffer[16];
    if (c >= 0x10000) {
        c -= 0x10000;
        std::snprintf(buffer, sizeof buffer, "%04X%04X", unsigned(0xD800 + (c >> 10)),
                      unsigned(0xDC00 + (c & 0x3FF)));
    } else {
        std::snprintf(buffer, sizeof buffer, "%04X", unsigned(c));
    }
    return buffer;
}

std::string to_unicode_cmap(const std::vector<char32_t>& characters) {
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    char code[8];
    for (std::size_t begin = 0; begin < characters.size(); begin += 100) {
        const std::size_t end = std::min(characters.size(), begin + 100);
        cmap += std::to_string(end - begin) + " beginbfchar\n";
        for (std::size_t i = begin; i < end; ++i) {
            std::snprintf(code, sizeof code, "<%02X>", unsigned(i));
            cmap += std::string(code) + " <" + utf16_hex(characters[i]) + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

std::string deflate(const std::string& data) {
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// Letters poppler reads right to left: those of the Arabic script but its digits and the
// separators it reads as parts of numbers.
bool reads_right_to_left(char32_t c) {
    if (!is_arabic_script(c))
        return false;
    return !(c >= 0x0660 && c <= 0x066C) && !(c >= 0x06F0 && c <= 0x06F9) && c != 0x060C;
}

constexpr char32_t rlm = 0x200F, lrm = 0x200E;

// A line's characters as the layer draws them, side by side from its first character's place,
// each at least a fifth of an em wide, so that no reader takes a character standing on another
// for a copy of it (poppler drops a letter that starts within a tenth of an em of the same
// letter, as drawn twice for a bold look), or a gap for a space.
//
// Poppler orders a line by its own rule: on a page with more right-to-left letters than Latin
// ones it reads each line from the right, in stretches that alternate between right-to-left
// letters and the rest (Latin, digits, the Arabic comma), each stretch taking the spaces and
// signs beside it; otherwise from the left, likewise. The space after a number or a Latin word
// in an Urdu line, or after an Urdu word in an English one, then lands on the wrong side of it
// ("۱۲ سال" read "۱۲سال "). So the layer sets an invisible direction mark (U+200F, U+200E),
// which the browsers' viewer leaves out and which poppler reads as a letter of its direction,
// where such a stretch ends, and around a digit or sign of a right-to-left run: each stretch
// then holds what it should. The text poppler gives carries the marks, as it carries the
// direction embeddings it adds of its own. A right-to-left line read from the left comes out
// back to front, stretch by stretch; so a page holding right-to-left lines is made one poppler
// reads from the right, with `extra_marks` more marks at the end of such a line where Latin
// letters would outnumber right-to-left ones, and a mark of their own direction at the end of
// its left-to-right lines; a page of left-to-right lines alone is made one poppler reads from
// the left, likewise.
// The browsers' viewer guesses the direction of each piece of text it gathers from the share
// of right-to-left letters in it (a third or more: right to left), and orders the piece by that
// guess; a left-to-right line with a long Urdu phrase would come out back to front. So such a
// line goes out in pieces of one direction each: a gap where a space parts them (which both
// readers take for the space), another font name for the same font where none does.
std::vector<LayerChar> in_pieces(const LayerLine& line) {
    const bool mixed = std::any_of(line.chars.begin(), line.chars.end(),
                                   [](const LayerChar& c) { return c.in_rtl_run; });
    if (line.rtl || !mixed)
        return line.chars;
    std::vector<LayerChar> out;
    std::vector<LayerChar> held; // spaces of a left-to-right run, which may part two pieces
    std::optional<bool> direction;
    for (const LayerChar& c : line.chars) {
        if (is_space(c.code) && !c.in_rtl_run) {
            held.push_back(c);
            continue;
        }
        LayerChar kept = c;
        if (direction && *direction != c.in_rtl_run) {
            if (held.empty()) {
                kept.new_piece = true;
            } else {
                float width = 0;
                for (const LayerChar& space : held)
                    width += space.x1 - space.x0;
                // Beyond what the viewer joins into a piece (0.6 em).
                kept.gap_before = std::max(width, 0.7f * line.size);
                held.clear();
            }
        }
        out.insert(out.end(), held.begin(), held.end());
        held.clear();
        out.push_back(kept);
        direction = c.in_rtl_run;
    }
    return out;
}

std::vector<LayerChar> placed(const LayerLine& line, bool page_reads_rtl,
                              std::size_t extra_marks) {
    std::vector<LayerChar> chars;
    chars.reserve(line.chars.size() + 8);
    auto mark = [&chars](char32_t code, float x) {
        if (!chars.empty() && chars.back().code == code)
            return;
        chars.push_back({code, x, x, false});
    };
    const std::vector<LayerChar> in = in_pieces(line);
    const float least = line.size * 0.2f;
    // The logical end of a right-to-left line is its left edge.
    if (line.rtl)
        for (std::size_t k = 0; k < extra_marks; ++k)
            chars.push_back({rlm, in.front().x0, in.front().x0, false});
    for (std::size_t i = 0; i < in.size(); ++i) {
        const LayerChar& c = in[i];
        const bool run_starts = i == 0 || in[i - 1].in_rtl_run != c.in_rtl_run;
        const bool run_ends = i + 1 == in.size() || in[i + 1].in_rtl_run != c.in_rtl_run;
        if (page_reads_rtl && line.rtl) {
            // The logical end of a left-to-right run is its left edge.
            if (!c.in_rtl_run && run_starts)
                mark(rlm, c.x0);
            const bool sign = c.in_rtl_run && !reads_right_to_left(c.code) && !is_space(c.code);
            if (sign)
                mark(rlm, c.x0);
            chars.push_back(c);
            if (sign)
                mark(rlm, c.x1);
        } else if (!page_reads_rtl && !line.rtl) {
            chars.push_back(c);
            // The logical end of a right-to-left run is its right edge.
            if (c.in_rtl_run && run_ends)
                mark(lrm, c.x1);
        } else {
            chars.push_back(c);
        }
    }
    // A left-to-right line read from the right would begin with a sign at its end, "(in
    // English)" giving ")(in English": a mark of its direction there keeps it in its place.
    if (page_reads_rtl && !line.rtl)
        mark(lrm, in.back().x1);
    if (!line.rtl)
        for (std::size_t k = 0; k < extra_marks; ++k)
            chars.push_back({lrm, in.back().x1, in.back().x1, false});
    float pen = in.front().x0 - (line.rtl ? least * float(extra_marks) : 0.0f);
    for (LayerChar& c : chars) {
        const float width = std::max(c.x1 - c.x0, least);
        pen += c.gap_before;
        c.x0 = pen;
        c.x1 = pen + width;
        pen = c.x1;
    }
    return chars;
}

// The content that draws a page's layer, invisibly.
std::string layer_content(const LayerPage& page, float page_height, LayerCodes& codes) {
    long latin_over_rtl = 0;
    std::size_t rtl_lines = 0;
    for (const LayerLine& line : page) {
        rtl_lines += line.rtl ? 1 : 0;
        for (const LayerChar& c : line.chars)
            // Poppler counts signs and digits with the Latin letters, near enough: more marks
            // than needed change nothing.
            latin_over_rtl += reads_right_to_left(c.code) ? -1 : is_space(c.code) ? 0 : 1;
    }
    const bool page_reads_rtl = rtl_lines > 0;
    const std::size_t ltr_lines = page.size() - rtl_lines;
    std::size_t extra_marks = 0;
    if (page_reads_rtl && latin_over_rtl >= 0)
        extra_marks = (std::size_t(latin_over_rtl) + rtl_lines) / rtl_lines;
    else if (!page_reads_rtl && latin_over_rtl < 0 && ltr_lines > 0)
        extra_marks = (std::size_t(-latin_over_rtl) + ltr_lines - 1) / ltr_lines;
    std::string out = "BT\n3 Tr\n";
    std::size_t font = SIZE_MAX;
    bool alternate = false; // drawing under the font's second name
    // The writing layer's device space has y downward from the top-left; PDF's runs upward.
    cairo_matrix_t to_pdf;
    cairo_matrix_init(&to_pdf, 1, 0, 0, -1, 0, page_height);
    for (const LayerLine& line : page) {
        // Text space: one unit an em of the line's size along the baseline, upward across it.
        const std::vector<LayerChar> chars =
            placed(line, page_reads_rtl, line.rtl == page_reads_rtl ? extra_marks : 0);
        std::string scale_set;
        std::string shown;
        auto flush = [&] {
            if (!shown.empty())
                out += '<' + shown + "> Tj\n";
            shown.clear();
        };
        auto move_to = [&](float x) {
            cairo_matrix_t text_space, on_page, full;
            cairo_matrix_init(&text_space, line.size, 0, 0, -line.size, x, line.baseline);
            cairo_matrix_multiply(&on_page, &text_space, &line.to_page);
            cairo_matrix_multiply(&full, &on_page, &to_pdf);
            out += number(full.xx) + ' ' + number(full.yx) + ' ' + number(full.xy) + ' ' +
                   number(full.yy) + ' ' + number(full.x0) + ' ' + number(full.y0) + " Tm\n";
        };
        move_to(chars.front().x0);
        for (const LayerChar& c : chars) {
            auto [f, code] = codes.code(c.code);
            const bool other_name = c.new_piece ? !alternate : alternate;
            if (c.gap_before > 0) {
                flush();
                move_to(c.x0);
            }
            // Each blank glyph is half an em wide; the horizontal scaling makes it the
            // character's own width.
            const std::string scale = number(200.0 * (c.x1 - c.x0) / line.size);
            if (f != font || other_name != alternate || scale != scale_set) {
                flush();
                if (f != font || other_name != alternate)
                    out += font_name(f) + (other_name ? "a" : "") + " 1 Tf\n";
                if (scale != scale_set)
                    out += scale + " Tz\n";
                font = f;
                alternate = other_name;
                scale_set = scale;
            }
            constexpr std::string_view digits = "0123456789ABCDEF";
            shown += digits[code >> 4];
            shown += digits[code & 15];
        }
        flush();
    }
    out += "ET\n";
    return out;
}

// A new version of an object: its text with the byte ranges in `edits` replaced.
struct Edit {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string text;
};

std::string edited(const Document& document, const Object& object, std::vector<Edit> edits) {
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::string out;
    std::size_t copied = object.text_begin;
    for (const Edit& edit : edits) {
        out += document.text(copied, edit.begin);
        out += edit.text;
        copied = edit.end;
    }
    out += document.text(copied, object.text_end);
    return out;
}

// The token after the name `key` at depth 1 of the object's dictionary.
const Token* value_after(const Document& document, const Object& object, std::string_view key) {
    for (std::size_t i = 0; i + 1 < object.tokens.size(); ++i)
        if (object.tokens[i].depth == 1 && object.tokens[i].kind == Token::Kind::Name &&
            document.text(object.tokens[i]) == key)
            return &object.tokens[i + 1];
    return nullptr;
}

const Reference* reference_at(const Object& object, const Token& token) {
    for (const Reference& r : object.references)
        if (r.begin == token.begin)
            return &r;
    return nullptr;
}

std::string inflate(std::string_view data) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = ::inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : std::string();
}

bool is_flate(const Document& document, const Object& object) {
    const Token* filter = value_after(document, object, "/Filter");
    return filter && document.text(*filter) == "/FlateDecode";
}

// A stream's data decoded; none when it is encoded otherwise than this reader knows.
std::optional<std::string> stream_data(const Document& document, const Object& object) {
    if (!object.stream)
        return std::nullopt;
    const std::string_view stored = document.stream_bytes(object);
    if (!value_after(document, object, "/Filter"))
        return std::string(stored);
    if (!is_flate(document, object))
        return std::nullopt;
    std::string data = inflate(stored);
    if (data.empty() && !stored.empty())
        return std::nullopt;
    return data;
}

std::string stream_object(const std::string& data) {
    const std::string body = deflate(data);
    return "<< /Length " + std::to_string(body.size()) + " /Filter /FlateDecode >>\nstream\n" +
           body + "\nendstream";
}

// The glyphs stand for spaces already where they carry actual text (see
// `render::GlyphText::Spaces`); a glyph drawn inside actual text alone still has the letters its
// font names it by in its font's ToUnicode map, which the browsers' viewer reads. So every code
// of a font's ToUnicode map is made a space, which both readers skip, kept in its code space.
std::optional<std::string> blank_to_unicode(const std::string& cmap) {
    std::vector<std::string> codes;
    std::string spaces;
    auto hex_tokens = [&cmap](std::size_t begin, std::size_t end) {
        std::vector<std::string> tokens;
        for (std::size_t at = begin; at < end;) {
            const std::size_t open = cmap.find_first_of("<[", at);
            if (open == std::string::npos || open >= end)
                break;
            if (cmap[open] == '[') {
                tokens.push_back("[");
                const std::size_t close = cmap.find(']', open);
                if (close == std::string::npos)
                    break;
                at = close + 1;
                continue;
            }
            const std::size_t close = cmap.find('>', open);
            if (close == std::string::npos)
                break;
            tokens.push_back(cmap.substr(open + 1, close - open - 1));
            at = close + 1;
        }
        return tokens;
    };
    auto sections = [&](std::string_view begin_key, std::string_view end_key, auto each) {
        for (std::size_t at = 0; (at = cmap.find(begin_key, at)) != std::string::npos;) {
            const std::size_t end = cmap.find(end_key, at);
            if (end == std::string::npos)
                return false;
            each(hex_tokens(at + begin_key.size(), end));
            at = end + end_key.size();
        }
        return true;
    };
    std::string space_ranges;
    bool read = sections("begincodespacerange", "endcodespacerange",
                         [&](const std::vector<std::string>& tokens) {
                             for (std::size_t i = 0; i + 1 < tokens.size(); i += 2)
                                 space_ranges += "<" + tokens[i] + "> <" + tokens[i + 1] + ">\n";
                         });
    read &= sections("beginbfchar", "endbfchar", [&](const std::vector<std::string>& tokens) {
        for (std::size_t i = 0; i + 1 < tokens.size(); i += 2)
            codes.push_back(tokens[i]);
    });
    read &= sections("beginbfrange", "endbfrange", [&](const std::vector<std::string>& tokens) {
        for (std::size_t i = 0; i + 2 < tokens.size(); i += 3) {
            const std::string& low = tokens[i];
            const auto first = std::strtoul(low.c_str(), nullptr, 16);
            const auto last = std::strtoul(tokens[i + 1].c_str(), nullptr, 16);
            char code[16];
            for (auto c = first; c <= last && c - first < 65536; ++c) {
                std::snprintf(code, sizeof code, "%0*lX", int(low.size()), c);
                codes.push_back(code);
            }
        }
    });
    if (!read || space_ranges.empty())
        return std::nullopt;
    std::string out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n";
    out += std::to_string(std::count(space_ranges.begin(), space_ranges.end(), '\n')) +
           " begincodespacerange\n" + space_ranges + "endcodespacerange\n";
    for (std::size_t begin = 0; begin < codes.size(); begin += 100) {
        const std::size_t end = std::min(codes.size(), begin + 100);
        out += std::to_string(end - begin) + " beginbfchar\n";
        for (std::size_t i = begin; i < end; ++i)
            out += "<" + codes[i] + "> <0020>\n";
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

} // namespace

Result<std::vector<std::uint8_t>, std::string> add_text_layer(const std::vector<std::uint8_t>& pdf,
                                                              const std::vector<LayerPage>& pages,
                                                              float page_height) {
    Document document(pdf);
    DARV_TRY(document.open());
    std::uint32_t tree = 0;
    auto kids = page_objects(document, tree);
    if (!kids)
        return unexpected(kids.error());
    if (kids->size() != pages.size())
        return unexpected(std::string("the layer's pages are not the document's"));
    if (document.size() == 0)
        return unexpected(std::string("the trailer has no object count"));

    std::map<std::uint32_t, std::string> replaced; // new texts of objects, by number
    std::vector<std::pair<std::uint32_t, std::string>> added;
    std::uint32_t next = std::uint32_t(document.size());
    auto add = [&](std::string text) {
        added.emplace_back(next, std::move(text));
        return next++;
    };
    auto fail = [](const std::string& what) { return unexpected(what); };

    // Every page's layer, drawn after what the page draws.
    LayerCodes codes;
    std::set<std::uint32_t> resource_objects, font_objects;
    std::uint32_t save = 0, restore = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        auto page = document.object((*kids)[p]);
        if (!page)
            return fail(page.error());
        const Token* contents = value_after(document, **page, "/Contents");
        const Reference* drawn = contents ? reference_at(**page, *contents) : nullptr;
        const Token* resources = value_after(document, **page, "/Resources");
        const Reference* named = resources ? reference_at(**page, *resources) : nullptr;
        if (!drawn || !named)
            return fail("a page without contents or resources of its own");
        if (pages[p].empty())
            continue;
        resource_objects.insert(named->number);
        // The layer begins in the page's initial state, whatever the page's drawing leaves.
        const std::uint32_t layer = add(stream_object(layer_content(pages[p], page_height, codes)));
        if (save == 0) {
            save = add("<< /Length 2 >>\nstream\nq\n\nendstream");
            restore = add("<< /Length 2 >>\nstream\nQ\n\nendstream");
        }
        const std::string list = "[" + std::to_string(save) + " 0 R " +
                                 std::to_string(drawn->number) + " 0 R " +
                                 std::to_string(restore) + " 0 R " + std::to_string(layer) +
                                 " 0 R]";
        replaced[(*kids)[p]] = edited(document, **page, {{drawn->begin, drawn->end, list}});
    }

    // The fonts of blank glyphs, all drawing one empty glyph half an em wide.
    std::string font_entries;
    if (codes.font_count() > 0) {
        const std::uint32_t glyph = add("<< /Length 9 >>\nstream\n500 0 d0\n\nendstream");
        for (std::size_t f = 0; f < codes.font_count(); ++f) {
            const std::vector<char32_t> characters = codes.characters(f);
            const std::uint32_t to_unicode = add(stream_object(to_unicode_cmap(characters)));
            std::string differences, widths;
            for (std::size_t i = 0; i < characters.size(); ++i) {
                differences += " /g";
                widths += " 500";
            }
            const std::uint32_t font = add(
                "<< /Type /Font /Subtype /Type3 /FontBBox [0 -250 500 750]\n"
                "   /FontMatrix [0.001 0 0 0.001 0 0]\n"
                "   /CharProcs << /g " + std::to_string(glyph) + " 0 R >>\n"
                "   /Encoding << /Type /Encoding /Differences [0" + differences + "] >>\n"
                "   /FirstChar 0 /LastChar " + std::to_string(characters.size() - 1) +
                " /Widths [" + widths.substr(1) + "]\n"
                "   /Resources << >> /ToUnicode " + std::to_string(to_unicode) + " 0 R >>");
            // Under two names, to part one piece of a line from the next (see in_pieces).
            font_entries += " " + font_name(f) + " " + std::to_string(font) + " 0 R " +
                            font_name(f) + "a " + std::to_string(font) + " 0 R";
        }
    }
    for (std::uint32_t number : resource_objects) {
        auto resources = document.object(number);
        if (!resources)
            return fail(resources.error());
        const Object& dictionary = **resources;
        const Token* fonts = value_after(document, dictionary, "/Font");
        if (fonts && fonts->kind == Token::Kind::Open) {
            if (auto own = document.object(number); own) {
                for (const auto& [name, font] : document.references_under(**own, "/Font"))
                    font_objects.insert(font);
            }
            replaced[number] =
                edited(document, dictionary, {{fonts->end, fonts->end, font_entries + " "}});
        } else if (!fonts && !dictionary.tokens.empty() &&
                   dictionary.tokens.front().kind == Token::Kind::Open) {
            const std::size_t at = dictionary.tokens.front().end;
            replaced[number] =
                edited(document, dictionary, {{at, at, " /Font <<" + font_entries + " >>"}});
        } else {
            return fail("resources this reader cannot extend");
        }
    }
    for (std::uint32_t number : font_objects) {
        auto font = document.object(number);
        if (!font)
            return fail(font.error());
        const Token* map = value_after(document, **font, "/ToUnicode");
        const Reference* to_unicode = map ? reference_at(**font, *map) : nullptr;
        if (!to_unicode)
            continue;
        auto stream = document.object(to_unicode->number);
        if (!stream)
            return fail(stream.error());
        auto data = stream_data(document, **stream);
        auto blank = data ? blank_to_unicode(*data) : std::nullopt;
        if (!blank)
            return fail("a ToUnicode map this reader cannot read");
        replaced[to_unicode->number] = stream_object(*blank);
    }

    // The file anew: every object as it was or in its new version, then the new ones.
    std::vector<std::pair<std::size_t, std::uint32_t>> by_offset;
    for (const auto& [number, offset] : document.offsets())
        by_offset.emplace_back(offset, number);
    std::sort(by_offset.begin(), by_offset.end());
    PdfBytes out(pdf.begin(), pdf.begin() + std::ptrdiff_t(document.header_end()));
    std::vector<std::size_t> offsets(next, 0);
    for (std::size_t i = 0; i < by_offset.size(); ++i) {
        const auto [offset, number] = by_offset[i];
        offsets[number] = out.size();
        if (auto found = replaced.find(number); found != replaced.end()) {
            append(out, std::to_string(number) + " 0 obj\n" + found->second + "\nendobj\n");
            continue;
        }
        const std::size_t end =
            i + 1 < by_offset.size() ? by_offset[i + 1].first : document.xref_offset();
        if (end < offset || end > pdf.size())
            return fail("objects out of order");
        out.insert(out.end(), pdf.begin() + std::ptrdiff_t(offset),
                   pdf.begin() + std::ptrdiff_t(end));
    }
    for (const auto& [number, text] : added) {
        offsets[number] = out.size();
        append(out, std::to_string(number) + " 0 obj\n" + text + "\nendobj\n");
    }
    const std::size_t xref = out.size();
    std::string table = "xref\n0 " + std::to_string(next) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t n = 1; n < next; ++n) {
        if (offsets[n] == 0)
            std::snprintf(entry, sizeof entry, "0000000000 65535 f \n");
        else
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[n]);
        table += entry;
    }
    table += "trailer\n<< /Size " + std::to_string(next) + "\n   /Root " +
             std::to_string(document.root()) + " 0 R\n   /Info " +
             std::to_string(document.info()) + " 0 R\n>>\nstartxref\n" + std::to_string(xref) +
             "\n%%EOF\n";
    append(out, table);
    return out;
}

} // namespace darv::pdf
