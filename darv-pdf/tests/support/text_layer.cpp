/*
 * Extracts the text that a PDF's pages carry, by reading the file's bytes directly. read_objects
 * scans for objects and unpacks their streams, collect_pages walks from the catalog to the pages,
 * and PageReader interprets each page's content, turning character codes into text through the
 * fonts' ToUnicode maps. Where a marked span carries actual text, that replaces the glyphs inside
 * it. Page pointers and the PageReader refer into the object map, so the map must stay alive and
 * unchanged until the last page is read.
 */
#include "support/text_layer.h"

#include <zlib.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

namespace darv::pdf::testing {
namespace {

// One PDF object, or an operator of a content stream.
struct Obj {
    enum class Kind { Null, Bool, Number, Name, String, Array, Dict, Ref, Operator };
    Kind kind = Kind::Null;
    // Also holds a Bool, as 1 or 0.
    double number = 0;
    std::string text; // name (without the slash), string bytes or operator
    std::vector<Obj> items;
    std::map<std::string, Obj> dict;
    // The object number of a reference; the generation is read but not kept.
    int ref = 0;

    // Usable on any kind: an object that is not a dictionary has an empty `dict` and gives null.
    // The pointer lives as long as this object.
    const Obj* get(const std::string& key) const {
        auto found = dict.find(key);
        return found == dict.end() ? nullptr : &found->second;
    }
};

Obj make(Obj::Kind kind, std::string text = {}, double number = 0) {
    Obj obj;
    obj.kind = kind;
    obj.text = std::move(text);
    obj.number = number;
    return obj;
}

bool is_delimiter(char c) {
    return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
}

bool is_space(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Splits bytes into PDF objects. It serves object bodies, content streams and character maps
// alike, because a bare word it does not know simply becomes an Operator. It keeps a view, so the
// bytes must outlive it.
class Parser {
public:
    explicit Parser(std::string_view bytes) : m_bytes(bytes) {}

    bool at_end() {
        skip_space();
        return m_pos >= m_bytes.size();
    }

    std::size_t position() const { return m_pos; }

    // Picks the kind of object by its first character and calls itself for the parts of arrays and
    // dictionaries. Each returned object consumes at least one byte, so a loop over next() ends;
    // nullopt means the input is used up.
    std::optional<Obj> next() {
        skip_space();
        if (m_pos >= m_bytes.size())
            return std::nullopt;
        char c = m_bytes[m_pos];
        if (c == '/') {
            ++m_pos;
            return make(Obj::Kind::Name, word());
        }
        if (c == '(')
            return literal_string();
        // The double bracket has to be tested first, or a dictionary would be read as a hex
        // string.
        if (c == '<' && peek(1) == '<')
            return dictionary();
        if (c == '<')
            return hex_string();
        if (c == '[') {
            ++m_pos;
            Obj array = make(Obj::Kind::Array);
            while (!at_end() && m_bytes[m_pos] != ']') {
                auto item = next();
                if (!item)
                    break;
                array.items.push_back(std::move(*item));
            }
            // Steps over the bracket. On truncated input this puts m_pos beyond the end, which the
            // >= comparisons still treat as the end.
            ++m_pos;
            return array;
        }
        if (c == ']' || c == '>' || c == ')' || c == '{' || c == '}') {
            ++m_pos; // stray closers are not part of anything this reader needs
            return make(Obj::Kind::Operator, std::string(1, c));
        }
        std::string token = word();
        if (token.empty()) {
            ++m_pos;
            return make(Obj::Kind::Operator, std::string(1, c));
        }
        if (is_number(token)) {
            // "12 0 R" is a reference: look ahead for the generation and the R.
            std::size_t saved = m_pos;
            skip_space();
            std::string generation = word();
            skip_space();
            // The R must stand alone. In "1 0 0 RG" the third word is a number, and in "12 0 RG"
            // the R is followed by G, so neither is taken for a reference.
            if (is_number(generation) && m_pos < m_bytes.size() && m_bytes[m_pos] == 'R' &&
                (m_pos + 1 >= m_bytes.size() || is_space(m_bytes[m_pos + 1]) ||
                 is_delimiter(m_bytes[m_pos + 1]))) {
                ++m_pos;
                Obj ref = make(Obj::Kind::Ref);
                ref.ref = std::atoi(token.c_str());
                return ref;
            }
            // Not a reference, so the lookahead is undone: for "1 0 0 rg" the second number must
            // still come out as the next object.
            m_pos = saved;
            return make(Obj::Kind::Number, {}, std::strtod(token.c_str(), nullptr));
        }
        if (token == "true" || token == "false")
            return make(Obj::Kind::Bool, {}, token == "true" ? 1.0 : 0.0);
        if (token == "null")
            return Obj{};
        return make(Obj::Kind::Operator, token);
    }

private:
    // Gives a null character past the end, so callers can compare without a bounds check.
    char peek(std::size_t ahead) const {
        return m_pos + ahead < m_bytes.size() ? m_bytes[m_pos + ahead] : '\0';
    }

    void skip_space() {
        while (m_pos < m_bytes.size()) {
            // A comment runs to the end of its line and counts as white space.
            if (m_bytes[m_pos] == '%') {
                while (m_pos < m_bytes.size() && m_bytes[m_pos] != '\n' && m_bytes[m_pos] != '\r')
                    ++m_pos;
            } else if (is_space(m_bytes[m_pos])) {
                ++m_pos;
            } else {
                break;
            }
        }
    }

    std::string word() {
        std::size_t start = m_pos;
        while (m_pos < m_bytes.size() && !is_space(m_bytes[m_pos]) &&
               !is_delimiter(m_bytes[m_pos]) && m_bytes[m_pos] != ']' && m_bytes[m_pos] != '[')
            ++m_pos;
        return std::string(m_bytes.substr(start, m_pos - start));
    }

    // Checks the characters alone. An exponent is not accepted, as PDF numbers have none.
    static bool is_number(const std::string& token) {
        if (token.empty())
            return false;
        for (char c : token)
            if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+')
                return false;
        return true;
    }

    Obj literal_string() {
        ++m_pos;
        Obj s = make(Obj::Kind::String);
        // Balanced parentheses belong to the string: "(a(b)c)" gives "a(b)c". Only the one that
        // brings the depth to 0 ends it, and that one is not stored.
        int depth = 1;
        while (m_pos < m_bytes.size()) {
            char c = m_bytes[m_pos++];
            if (c == '\\' && m_pos < m_bytes.size()) {
                char e = m_bytes[m_pos++];
                switch (e) {
                case 'n': s.text += '\n'; break;
                case 'r': s.text += '\r'; break;
                case 't': s.text += '\t'; break;
                case 'b': s.text += '\b'; break;
                case 'f': s.text += '\f'; break;
                // A backslash at the end of a line continues the string without adding a
                // character; CR LF counts as one line end.
                case '\r':
                    if (m_pos < m_bytes.size() && m_bytes[m_pos] == '\n')
                        ++m_pos;
                    break;
                case '\n': break;
                default:
                    if (e >= '0' && e <= '7') {
                        int value = e - '0';
                        // At most three octal digits form one byte: "\101" is 65, the letter A,
                        // and "\0053" is byte 5 followed by the digit 3.
                        for (int i = 0; i < 2 && m_pos < m_bytes.size() &&
                                        m_bytes[m_pos] >= '0' && m_bytes[m_pos] <= '7';
                             ++i)
                            value = value * 8 + (m_bytes[m_pos++] - '0');
                        s.text += char(value);
                    } else {
                        // Covers escaped parentheses and the backslash, which stand for
                        // themselves.
                        s.text += e;
                    }
                }
                continue;
            }
            if (c == '(')
                ++depth;
            if (c == ')' && --depth == 0)
                break;
            s.text += c;
        }
        return s;
    }

    Obj hex_string() {
        ++m_pos;
        Obj s = make(Obj::Kind::String);
        std::string digits;
        while (m_pos < m_bytes.size() && m_bytes[m_pos] != '>') {
            if (std::isxdigit(static_cast<unsigned char>(m_bytes[m_pos])))
                digits += m_bytes[m_pos];
            ++m_pos;
        }
        ++m_pos;
        // A missing last digit counts as 0, so <901FA> is read as the bytes 90, 1F and A0.
        if (digits.size() % 2)
            digits += '0';
        for (std::size_t i = 0; i < digits.size(); i += 2)
            s.text += char(std::stoi(digits.substr(i, 2), nullptr, 16));
        return s;
    }

    Obj dictionary() {
        m_pos += 2;
        Obj d = make(Obj::Kind::Dict);
        while (!at_end()) {
            // The end must be recognised before next() is called, which would return the brackets
            // as stray operators.
            if (m_bytes[m_pos] == '>' && peek(1) == '>') {
                m_pos += 2;
                break;
            }
            auto key = next();
            // A key that is not a name ends the dictionary, keeping the entries read so far.
            if (!key || key->kind != Obj::Kind::Name)
                break;
            auto value = next();
            if (!value)
                break;
            d.dict[key->text] = std::move(*value);
        }
        return d;
    }

    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

struct Stored {
    Obj value;
    std::string stream; // decoded stream data, when the object has a stream
};

// Decodes zlib data. This name hides zlib's own inflate from ordinary lookup; the two-argument
// call below still reaches it, because its z_stream argument brings in the global namespace.
std::string inflate(std::string_view data) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    char buffer[16384];
    int status = Z_OK;
    // The loop ends at the stream's end or at an error. Damaged or truncated data thus gives
    // whatever was decoded up to that point.
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return out;
}

// Every "N 0 obj … endobj" of the file, by object number.
std::map<int, Stored> read_objects(std::string_view file) {
    std::map<int, Stored> objects;
    std::size_t at = 0;
    // The leading space keeps "endobj" from matching. The file's cross-reference table is not
    // used, so the objects must stand openly in the file, not packed into object streams.
    while ((at = file.find(" obj", at)) != std::string_view::npos) {
        // Back over "N G" before " obj".
        std::size_t start = at;
        int spaces = 0;
        // Goes back over digits and one space at most. From "12 0 obj" this collects "12 0", and
        // atoi stops at the space and gives 12.
        while (start > 0 && (std::isdigit(static_cast<unsigned char>(file[start - 1])) ||
                             (file[start - 1] == ' ' && spaces++ == 0)))
            --start;
        int number = std::atoi(std::string(file.substr(start, at - start)).c_str());
        at += 4;
        Parser parser(file.substr(at));
        auto value = parser.next();
        if (!value)
            continue;
        Stored stored{std::move(*value), {}};
        // The parser counts from the start of its own view, so its position is added to `at`.
        std::size_t after = at + parser.position();
        std::size_t stream_at = file.find_first_not_of(" \r\n", after);
        if (stream_at != std::string_view::npos && file.substr(stream_at, 6) == "stream") {
            std::size_t data = stream_at + 6;
            // The line end after the keyword is not part of the data, and a zlib stream would fail
            // to decode with it in front.
            if (file.substr(data, 2) == "\r\n")
                data += 2;
            else if (file[data] == '\n' || file[data] == '\r')
                data += 1;
            // The end is found by its keyword, not by the Length entry. A line end before
            // "endstream" stays in `raw`; zlib stops at the end of its own data and ignores it.
            std::size_t end = file.find("endstream", data);
            if (end == std::string_view::npos)
                break;
            std::string_view raw = file.substr(data, end - data);
            const Obj* filter = stored.value.get("Filter");
            bool flate = filter && ((filter->kind == Obj::Kind::Name && filter->text == "FlateDecode") ||
                                    (filter->kind == Obj::Kind::Array && !filter->items.empty() &&
                                     filter->items[0].text == "FlateDecode"));
            stored.stream = flate ? inflate(raw) : std::string(raw);
            // The search goes on behind the data, so a chance " obj" inside a stream is not taken
            // for an object.
            at = end;
        }
        // emplace keeps the first object if a number occurs twice.
        objects.emplace(number, std::move(stored));
    }
    return objects;
}

// A font's ToUnicode mapping: character codes of `code_bytes` bytes to UTF-16 code units.
struct CharMap {
    // A font without a ToUnicode map gets this default with no codes, so each byte it shows counts
    // as a replacement.
    int code_bytes = 1;
    std::map<std::uint32_t, std::u16string> codes;
};

// The bytes 01 02 give 0x0102, which is 258.
std::uint32_t big_endian(const std::string& bytes) {
    std::uint32_t value = 0;
    for (char c : bytes)
        value = (value << 8) | static_cast<unsigned char>(c);
    return value;
}

std::u16string utf16(const std::string& bytes) {
    std::u16string out;
    // Takes two bytes per unit; an odd last byte is left out.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += char16_t((static_cast<unsigned char>(bytes[i]) << 8) |
                        static_cast<unsigned char>(bytes[i + 1]));
    return out;
}

// In a character map the data comes before the operator that closes its section. Operands are
// therefore collected until an "end…" operator says how to read them.
CharMap read_cmap(const std::string& data) {
    CharMap map;
    Parser parser(data);
    std::vector<Obj> operands;
    while (auto obj = parser.next()) {
        if (obj->kind != Obj::Kind::Operator) {
            operands.push_back(std::move(*obj));
            continue;
        }
        const std::string& op = obj->text;
        if (op == "endcodespacerange" && !operands.empty()) {
            // The low end of the first range shows how long a code is: <0000> has two bytes.
            map.code_bytes = int(operands[0].text.size());
        } else if (op == "endbfchar") {
            for (std::size_t i = 0; i + 1 < operands.size(); i += 2)
                map.codes[big_endian(operands[i].text)] = utf16(operands[i + 1].text);
        } else if (op == "endbfrange") {
            for (std::size_t i = 0; i + 2 < operands.size(); i += 3) {
                std::uint32_t low = big_endian(operands[i].text);
                std::uint32_t high = big_endian(operands[i + 1].text);
                const Obj& target = operands[i + 2];
                // The limit of 65536 codes bounds a damaged range, and it also ends the loop if
                // `high` is the largest 32-bit value, which `code` could never exceed.
                for (std::uint32_t code = low; code <= high && code - low < 65536; ++code) {
                    if (target.kind == Obj::Kind::Array) {
                        // With an array each code has its own target; codes beyond its end stay
                        // unmapped.
                        if (code - low < target.items.size())
                            map.codes[code] = utf16(target.items[code - low].text);
                    } else {
                        std::u16string first = utf16(target.text);
                        if (!first.empty())
                            first.back() = char16_t(first.back() + (code - low));
                        map.codes[code] = first;
                    }
                }
            }
        }
        // The three section openers clear the entry count before them, as in "2 beginbfchar", so
        // that operand 0 is the first entry. Other "begin" words leave the operands in place, and
        // any other operator clears them.
        if (op.rfind("begin", 0) != 0 || op == "begincodespacerange" || op == "beginbfchar" ||
            op == "beginbfrange")
            operands.clear();
    }
    return map;
}

void append_utf8(std::string& out, const std::u16string& units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Two bytes: U+0633 has the upper bits 0x18 and the lower bits 0x33, giving D8 B3.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

// A text string of the document: UTF-16 with its byte-order mark, or PDFDocEncoding (read as
// Latin-1, which it equals for everything this program writes).
std::string text_string(const std::string& bytes) {
    std::string out;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF) {
        append_utf8(out, utf16(bytes.substr(2)));
        return out;
    }
    for (char c : bytes)
        append_utf8(out, std::u16string(1, char16_t(static_cast<unsigned char>(c))));
    return out;
}

// Reads one page at a time against the shared object map. m_fonts belongs to the page being read
// and is refilled by each call to read.
class PageReader {
public:
    PageReader(const std::map<int, Stored>& objects) : m_objects(objects) {}

    // Follows one reference. A missing object gives a shared null object, on which get finds
    // nothing, so lookups can be chained without checks.
    const Obj& resolve(const Obj& obj) const {
        if (obj.kind != Obj::Kind::Ref)
            return obj;
        auto found = m_objects.find(obj.ref);
        static const Obj null;
        return found == m_objects.end() ? null : found->second.value;
    }

    // Streams are stored beside their object in the map, so only a reference leads to one. An
    // object without a stream gives an empty string, not null.
    const std::string* stream(const Obj& obj) const {
        if (obj.kind != Obj::Kind::Ref)
            return nullptr;
        auto found = m_objects.find(obj.ref);
        return found == m_objects.end() ? nullptr : &found->second.stream;
    }

    TextLayerPage read(const Obj& page) {
        // Font names are local to a page's resources; a name left from the page before could
        // select the wrong map.
        m_fonts.clear();
        if (const Obj* resources = page.get("Resources")) {
            if (const Obj* fonts = resolve(*resources).get("Font")) {
                for (const auto& [name, ref] : resolve(*fonts).dict) {
                    const Obj* to_unicode = resolve(ref).get("ToUnicode");
                    const std::string* data = to_unicode ? stream(*to_unicode) : nullptr;
                    m_fonts[name] = data ? read_cmap(*data) : CharMap{};
                }
            }
        }
        std::string content;
        if (const Obj* contents = page.get("Contents")) {
            if (contents->kind == Obj::Kind::Array) {
                for (const Obj& part : contents->items)
                    if (const std::string* data = stream(part))
                        content += *data + "\n";
            } else if (const std::string* data = stream(*contents)) {
                content = *data;
            }
        }
        return interpret(content);
    }

private:
    // Runs the content's operators in order, following only those that affect text. Glyph
    // positions are ignored, so the text comes out in the order it is drawn.
    TextLayerPage interpret(const std::string& content) {
        TextLayerPage page;
        Parser parser(content);
        std::vector<Obj> operands;
        const CharMap* font = nullptr;
        // Marked-content spans open at each level; true where the span carries actual text,
        // which then stands for every glyph inside it.
        std::vector<bool> spans;
        auto in_actual_text = [&spans] {
            for (bool has_text : spans)
                if (has_text)
                    return true;
            return false;
        };
        auto show = [&](const std::string& bytes) {
            if (in_actual_text() || !font)
                return;
            // A width of 0 would keep the loop below from advancing, hence the minimum of 1.
            std::size_t width = std::size_t(std::max(font->code_bytes, 1));
            for (std::size_t i = 0; i + width <= bytes.size(); i += width) {
                auto found = font->codes.find(big_endian(bytes.substr(i, width)));
                // A code with no mapping, or one mapped to the replacement character, is counted
                // and adds no text.
                if (found == font->codes.end() || found->second == u"\uFFFD") {
                    ++page.replacements;
                    continue;
                }
                append_utf8(page.text, found->second);
            }
        };
        while (auto obj = parser.next()) {
            if (obj->kind != Obj::Kind::Operator) {
                operands.push_back(std::move(*obj));
                continue;
            }
            const std::string& op = obj->text;
            if (op == "Tf" && !operands.empty()) {
                auto found = m_fonts.find(operands[0].text);
                // With an unknown font, show ignores text until another Tf selects a known one.
                font = found == m_fonts.end() ? nullptr : &found->second;
            } else if (op == "Tj" || op == "'" || op == "\"") {
                // The string is the last operand for all three operators; the double-quote
                // operator has two spacing numbers before it.
                if (!operands.empty())
                    show(operands.back().text);
            } else if (op == "TJ" && !operands.empty()) {
                // The array mixes strings with position adjustments. The numbers are skipped and
                // never become spaces.
                for (const Obj& item : operands.back().items)
                    if (item.kind == Obj::Kind::String)
                        show(item.text);
            } else if (op == "BDC" && operands.size() >= 2) {
                const Obj& properties = resolve(operands[1]);
                const Obj* actual = properties.get("ActualText");
                // Tested before this span is pushed, or the span would suppress its own text.
                // Inside a span that already has actual text, a nested one adds nothing.
                if (actual && !in_actual_text())
                    page.text += text_string(actual->text);
                spans.push_back(actual != nullptr);
            } else if (op == "BMC") {
                // Spans without properties are pushed too, so that each EMC closes the span it
                // belongs to.
                spans.push_back(false);
            } else if (op == "EMC") {
                if (!spans.empty())
                    spans.pop_back();
            }
            // Each operator uses up its operands, including operators not handled here.
            operands.clear();
        }
        return page;
    }

    const std::map<int, Stored>& m_objects;
    std::map<std::string, CharMap> m_fonts;
};

void collect_pages(const PageReader& reader, const Obj& node, std::vector<const Obj*>& pages,
                   int depth) {
    // The depth limit ends the walk if a damaged tree has a node among its own descendants.
    if (depth > 32)
        return;
    const Obj* type = node.get("Type");
    if (type && type->text == "Page") {
        pages.push_back(&node);
        return;
    }
    // A node that is not a page is searched through its children in order, so the pages come out
    // in document order.
    if (const Obj* kids = node.get("Kids"))
        for (const Obj& kid : reader.resolve(*kids).items)
            collect_pages(reader, reader.resolve(kid), pages, depth + 1);
}

} // namespace

std::vector<TextLayerPage> read_text_layer(const std::vector<std::uint8_t>& pdf) {
    std::string_view file(reinterpret_cast<const char*>(pdf.data()), pdf.size());
    std::map<int, Stored> objects = read_objects(file);
    PageReader reader(objects);
    // If several objects are catalogs, the one with the highest number is used.
    const Obj* catalog = nullptr;
    for (const auto& [number, stored] : objects) {
        const Obj* type = stored.value.get("Type");
        if (type && type->text == "Catalog")
            catalog = &stored.value;
    }
    std::vector<TextLayerPage> pages;
    // A file without a catalog or page tree gives no pages rather than an error.
    if (!catalog || !catalog->get("Pages"))
        return pages;
    std::vector<const Obj*> page_objects;
    collect_pages(reader, reader.resolve(*catalog->get("Pages")), page_objects, 0);
    for (const Obj* page : page_objects)
        pages.push_back(reader.read(*page));
    return pages;
}

std::string collapse_spaces(const std::string& text) {
    std::string out;
    bool pending = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            // A space is only noted here and written ahead of the next visible character. Leading
            // and trailing ones therefore vanish: " a \n b " becomes "a b".
            pending = !out.empty();
            continue;
        }
        if (pending)
            out += ' ';
        pending = false;
        out += c;
    }
    return out;
}

} // namespace darv::pdf::testing
