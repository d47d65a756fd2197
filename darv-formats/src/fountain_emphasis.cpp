// Fountain's emphasis markup in both directions: "*italic*", "**bold**" and "_underline_".
//
// A marker pairs only when it touches its text: an opening marker must be followed, and a
// closing one preceded, by a character that is not white space, so "*69 and then *23" holds no
// emphasis. The writer therefore never puts a marker next to white space: it writes each flag's
// stretches with the white space at their ends left outside the markers.

#include "fountain_emphasis.h"

#include "darv/formats/fountain.h"

#include <darv/core/emphasis.h>
#include <darv/core/text.h>

#include <algorithm>
#include <array>
#include <optional>

namespace darv::formats {

namespace {

enum class Token : std::uint8_t { Escape, Bold, Italic, Underline };

// A marker or an escape at a byte offset of the text; the text between them is literal. A file
// can be one long run of markers, so this is kept small: no copy of the text, no view.
struct Piece {
    std::size_t at;
    Token token;
    bool can_open = false;
    bool can_close = false;

    std::size_t length() const { return token == Token::Bold ? 2 : token == Token::Escape ? 2 : 1; }
};

bool space_after(std::string_view text, std::size_t at) {
    return at >= text.size() || core::is_white_space(core::decode_utf8(text, at).code_point);
}

bool space_before(std::string_view text, std::size_t at) {
    return at == 0 || core::is_white_space(core::decode_utf8_before(text, at).code_point);
}

std::vector<Piece> tokens(std::string_view text) {
    std::vector<Piece> pieces;
    pieces.reserve(static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return c == '*' || c == '_'; })));
    const auto marker = [&](Token token, std::size_t at, std::size_t length) {
        pieces.push_back({at, token, !space_after(text, at + length), !space_before(text, at)});
    };
    for (std::size_t i = text.find_first_of("*_\\"); i < text.size();
         i = text.find_first_of("*_\\", i)) {
        const char c = text[i];
        if (c == '\\') {
            if (i + 1 < text.size() && (text[i + 1] == '*' || text[i + 1] == '_')) {
                pieces.push_back({i, Token::Escape});
                i += 2;
            } else {
                ++i; // a backslash before anything else is a literal
            }
        } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
            marker(Token::Bold, i, 2);
            i += 2;
        } else {
            marker(c == '*' ? Token::Italic : Token::Underline, i, 1);
            ++i;
        }
    }
    return pieces;
}

// A marker written just after a backslash would read as an escaped character, and a star just
// after a slash would open a boneyard; a stretch is narrowed until no marker follows either.
bool touches_marker_badly(char before) {
    return before == '\\' || before == '/';
}

// A stretch [start, end) of one flag, as the writer puts markers around it.
struct Span {
    std::size_t start;
    std::size_t end;
};

// For one flag: the maximal stretches of runs carrying it, cut at every cut position, with
// white space at both ends left out (and a slash or backslash where a marker would follow it);
// stretches left empty are gone. Cuts lie just after a line feed, so two stretches of one flag
// never touch.
std::vector<Span> flag_spans(std::string_view text, const std::vector<core::Run>& runs,
                             bool core::Emphasis::*flag, const std::vector<std::size_t>& cuts) {
    std::vector<Span> spans;
    const auto add = [&](std::size_t start, std::size_t end) {
        while (start < end) {
            const std::string_view piece = text.substr(start, end - start);
            const std::string_view kept = core::trim_white_space(piece);
            start += static_cast<std::size_t>(kept.data() - piece.data());
            end = start + kept.size();
            if (start == end)
                return;
            if (start > 0 && touches_marker_badly(text[start - 1])) {
                start += core::decode_utf8(text, start).length;
            } else if (touches_marker_badly(text[end - 1])) {
                --end;
            } else {
                spans.push_back({start, end});
                return;
            }
        }
    };
    std::size_t k = 0;
    while (k < runs.size()) {
        if (!(runs[k].emphasis.*flag)) {
            ++k;
            continue;
        }
        const std::size_t start = runs[k].range.start;
        while (k + 1 < runs.size() && runs[k + 1].emphasis.*flag)
            ++k;
        const std::size_t end = runs[k].range.end;
        ++k;
        std::size_t from = start;
        for (auto cut = std::upper_bound(cuts.begin(), cuts.end(), start);
             cut != cuts.end() && *cut < end; ++cut) {
            add(from, *cut);
            from = *cut;
        }
        add(from, end);
    }
    return spans;
}

} // namespace

EmphasisParse parse_emphasis(std::string_view text) {
    // Most lines of a script hold no markup at all.
    if (text.find_first_of("*_\\") == std::string_view::npos)
        return EmphasisParse{std::string(text), {}};
    const std::vector<Piece> pieces = tokens(text);

    // 1. Pairing, each kind on its own: a marker closes the open one of its kind when it can
    //    close; otherwise, when it can open, it becomes the open one, and the one it replaces
    //    stays text, as does every marker left without a partner.
    enum class Role : std::uint8_t { Text, Open, Close };
    std::vector<Role> roles(pieces.size(), Role::Text);
    std::array<std::optional<std::size_t>, 3> open{};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (piece.token == Token::Escape)
            continue;
        std::optional<std::size_t>& pending = open[static_cast<std::size_t>(piece.token) - 1];
        if (pending && piece.can_close) {
            roles[*pending] = Role::Open;
            roles[i] = Role::Close;
            pending.reset();
        } else if (piece.can_open) {
            pending = i;
        }
    }

    // 2. The plain text, and one mark per pair that encloses any of it, in closing order.
    EmphasisParse out;
    out.text.reserve(text.size());
    std::array<std::uint64_t, 3> opened_at{};
    std::size_t done = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        out.text.append(text.substr(done, piece.at - done));
        done = piece.at + piece.length();
        if (piece.token == Token::Escape) {
            out.text.push_back(text[piece.at + 1]);
            continue;
        }
        if (roles[i] == Role::Text) {
            out.text.append(text.substr(piece.at, piece.length()));
            continue;
        }
        const std::size_t kind = static_cast<std::size_t>(piece.token) - 1;
        if (roles[i] == Role::Open) {
            opened_at[kind] = out.text.size();
        } else if (out.text.size() > opened_at[kind]) {
            core::Mark mark;
            mark.range = {opened_at[kind], out.text.size()};
            mark.emphasis.bold = kind == 0;
            mark.emphasis.italic = kind == 1;
            mark.emphasis.underline = kind == 2;
            out.marks.push_back(mark);
        }
    }
    out.text.append(text.substr(done));
    return out;
}

std::string emphasis_markup(std::string_view text, const std::vector<core::Mark>& marks) {
    return detail::emphasis_markup_cut(text, marks, {});
}

namespace detail {

std::string emphasis_markup_cut(std::string_view text, const std::vector<core::Mark>& marks,
                                const std::vector<std::size_t>& cuts) {
    // Markers go where a flag's stretch begins or ends, each kind on its own: the reader pairs
    // the markers of each kind by themselves, so stretches of different flags may overlap
    // freely. At one position the closers come first ("*", "**", "_"), then the openers ("_",
    // "**", "*"); there is at most one marker of each kind there, so a row of stars is always
    // one bold and one italic marker however the reader splits it.
    struct Event {
        std::size_t at;
        std::uint8_t order; // closers 0-2, then openers 3-5
        std::string_view marker;
    };
    std::vector<Event> events;
    if (!marks.empty()) {
        const std::vector<core::Run> runs = core::merge_marks(text.size(), marks);
        const auto collect = [&](bool core::Emphasis::*flag, std::string_view marker,
                                 std::uint8_t close_order, std::uint8_t open_order) {
            for (const Span& span : flag_spans(text, runs, flag, cuts)) {
                events.push_back({span.start, open_order, marker});
                events.push_back({span.end, close_order, marker});
            }
        };
        collect(&core::Emphasis::italic, "*", 0, 5);
        collect(&core::Emphasis::bold, "**", 1, 4);
        collect(&core::Emphasis::underline, "_", 2, 3);
        std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.at != b.at ? a.at < b.at : a.order < b.order;
        });
    }

    std::string out;
    out.reserve(text.size() + 3 * events.size() + 8);
    const auto append_text = [&](std::size_t from, std::size_t to) {
        // The search stops at `to`: markers are many, and the rest of the text long.
        const std::string_view window = text.substr(0, to);
        while (from < to) {
            const std::size_t special = window.find_first_of("*_[", from);
            if (special == std::string_view::npos) {
                out.append(text.substr(from, to - from));
                return;
            }
            out.append(text.substr(from, special - from));
            const char c = text[special];
            if (c == '[') {
                // "[[" would open a note; an empty pair of bold markers between the brackets
                // reads back as nothing, and inside a bold stretch it closes and reopens it in
                // place.
                if (!out.empty() && out.back() == '[')
                    out.append("****");
            } else {
                out.push_back('\\');
            }
            out.push_back(c);
            from = special + 1;
        }
    };
    std::size_t done = 0;
    for (const Event& event : events) {
        append_text(done, event.at);
        done = std::max(done, event.at);
        out.append(event.marker);
    }
    append_text(done, text.size());
    return out;
}

} // namespace detail

} // namespace darv::formats
