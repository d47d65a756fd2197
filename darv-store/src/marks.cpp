/*
 * Turns a list of emphasis ranges into one line of text for storage and back again. Writing puts
 * each mark down as start, end and flag letters. Reading takes such text apart leniently, dropping
 * an item it cannot make sense of instead of failing. Parsed offsets are not checked against the
 * text they belong to, so fit_marks has to run on them before they are used as byte positions.
 */
#include <darv/core/text.h>
#include <darv/store/marks.h>

#include <algorithm>
#include <charconv>
#include <optional>

namespace darv::store {

namespace {

// Accepts digits with at most one leading plus, so "12" and "+12" both give 12, while "", "+",
// "-3" and "1 2" give nothing.
std::optional<std::uint64_t> parse_offset(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for 64 bits passes the digit check and is refused here.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

// Bold over 0 to 5 and italic underline over 8 to 12 become "0-5:b;8-12:iu". An empty list gives
// an empty text.
std::string marks_text(const std::vector<core::Mark>& marks) {
    std::string text;
    for (const auto& mark : marks) {
        if (!text.empty())
            text += ';';
        text += std::to_string(mark.range.start);
        text += '-';
        text += std::to_string(mark.range.end);
        text += ':';
        if (mark.emphasis.bold)
            text += 'b';
        if (mark.emphasis.italic)
            text += 'i';
        if (mark.emphasis.underline)
            text += 'u';
    }
    return text;
}

std::vector<core::Mark> parse_marks(std::string_view text) {
    std::vector<core::Mark> marks;
    std::size_t begin = 0;
    while (true) {
        const std::size_t cut = text.find(';', begin);
        const std::string_view item = text.substr(
            begin, cut == std::string_view::npos ? std::string_view::npos : cut - begin);
        const std::size_t colon = item.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view range = item.substr(0, colon);
            const std::string_view flags = item.substr(colon + 1);
            const std::size_t dash = range.find('-');
            if (dash != std::string_view::npos) {
                const auto start = parse_offset(range.substr(0, dash));
                const auto end = parse_offset(range.substr(dash + 1));
                if (start && end) {
                    core::Mark mark;
                    mark.range = {*start, *end};
                    // Flag letters may come in any order and unknown ones are ignored; a mark with
                    // no flags is still kept.
                    mark.emphasis.bold = flags.find('b') != std::string_view::npos;
                    mark.emphasis.italic = flags.find('i') != std::string_view::npos;
                    mark.emphasis.underline = flags.find('u') != std::string_view::npos;
                    marks.push_back(mark);
                }
            }
        }
        // The last item has no semicolon after it. An empty text is a single item without a colon,
        // so it ends here with no marks.
        if (cut == std::string_view::npos)
            break;
        begin = cut + 1;
    }
    return marks;
}

std::vector<core::Mark> fit_marks(std::vector<core::Mark> marks, std::string_view text) {
    const std::uint64_t length = text.size();
    for (auto& mark : marks) {
        // Ends beyond the text are pulled back to its length: with 10 bytes, 4 to 50 becomes 4 to
        // 10.
        std::uint64_t start = std::min(mark.range.start, length);
        std::uint64_t end = std::min(mark.range.end, length);
        if (start > end)
            std::swap(start, end);
        // The start moves back and the end moves forward, so a mark that cuts into a multi-byte
        // character grows to cover all of it.
        mark.range = {core::floor_char_boundary(text, start), core::ceil_char_boundary(text, end)};
    }
    return marks;
}

} // namespace darv::store
