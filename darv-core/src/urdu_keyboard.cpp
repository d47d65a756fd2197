/*
 * Turns text typed on Latin keys into Urdu letters, for two keyboard layouts. One table holds the
 * CRULP layout, and InPage is a list of differences laid over it, so a key missing from that list
 * falls through to the table. The per-key lookup returns no value for a key without a letter, and
 * the text conversion then copies the input bytes as they were.
 */
#include "darv/core/urdu_keyboard.h"

#include "darv/core/text.h"

#include <array>

namespace darv::core {

namespace {

// Both ends are inclusive and bound the table: a key below the comma or above z has no slot, so
// the range must be tested before indexing.
constexpr char32_t first_key = U',';
constexpr char32_t last_key = U'z';

// The CRULP layout, indexed by key - ','; 0 marks a key left as typed.
constexpr std::array<char32_t, last_key - first_key + 1> crulp = [] {
    // Value-initialised, so slots that are not set below, such as the digits, read as 0.
    std::array<char32_t, last_key - first_key + 1> t{};
    auto set = [&](char32_t key, char32_t value) { t[key - first_key] = value; };
    set(U',', 0x060C);
    set(U'.', 0x06D4);
    set(U';', 0x061B);
    set(U'?', 0x061F);
    // Waw with hamza has no key of its own in either published layout; the grave accent is free
    // in both and in screenplay text, so it takes the letter, one key for both layouts.
    set(U'`', 0x0624);
    set(U'A', 0x0622);
    set(U'C', 0x062B);
    set(U'D', 0x0688);
    set(U'E', 0x0670);
    set(U'G', 0x063A);
    set(U'H', 0x06BE);
    set(U'I', 0x0650);
    set(U'J', 0x0636);
    set(U'K', 0x062E);
    set(U'N', 0x06BA);
    set(U'O', 0x06C3);
    set(U'P', 0x064F);
    set(U'R', 0x0691);
    set(U'S', 0x0635);
    set(U'T', 0x0679);
    set(U'U', 0x0626);
    set(U'V', 0x0638);
    set(U'W', 0x0651);
    set(U'X', 0x0698);
    set(U'Y', 0x064E);
    set(U'Z', 0x0630);
    set(U'a', 0x0627);
    set(U'b', 0x0628);
    set(U'c', 0x0686);
    set(U'd', 0x062F);
    set(U'e', 0x0639);
    set(U'f', 0x0641);
    set(U'g', 0x06AF);
    set(U'h', 0x062D);
    set(U'i', 0x06CC);
    set(U'j', 0x062C);
    set(U'k', 0x06A9);
    set(U'l', 0x0644);
    set(U'm', 0x0645);
    set(U'n', 0x0646);
    set(U'o', 0x06C1);
    set(U'p', 0x067E);
    set(U'q', 0x0642);
    set(U'r', 0x0631);
    set(U's', 0x0633);
    set(U't', 0x062A);
    set(U'u', 0x0621);
    set(U'v', 0x0637);
    set(U'w', 0x0648);
    set(U'x', 0x0634);
    set(U'y', 0x06D2);
    set(U'z', 0x0632);
    return t;
}();

// A key may lie outside the table's range, as the tilde does, so the overrides are searched before
// the range test. Inside the range they win over the table: h gives U+062D in CRULP but U+06BE in
// InPage.
struct KeyOverride {
    char32_t key;
    char32_t value;
};

// The keys where InPage differs from CRULP (digits apart).
constexpr KeyOverride inpage_overrides[] = {
    {U'"', 0x0640}, {U'$', 0x0621}, {U'&', 0x0654}, {U'*', 0x064C}, {U'+', 0x0622}, {U'<', 0x0650},
    {U'>', 0x064E}, {U'A', 0x0653}, {U'B', 0x0613}, {U'E', 0xFDF7}, {U'F', 0x0656}, {U'H', 0x062D},
    {U'I', 0x0670}, {U'L', 0x0612}, {U'M', 0x0625}, {U'Q', 0x0652}, {U'U', 0x0657}, {U'W', 0xFDFA},
    {U'Y', 0x0601}, {U'_', 0x0651}, {U'h', 0x06BE}, {U'u', 0x0626}, {U'~', 0x064B},
};

} // namespace

std::optional<char32_t> urdu_key(UrduLayout layout, char32_t typed) {
    if (layout == UrduLayout::InPage) {
        // Digits are computed because they run in order: 5 gives 0x06F0 + 5 = U+06F5. In CRULP
        // they stay as typed.
        if (typed >= U'0' && typed <= U'9') {
            return char32_t(0x06F0 + (typed - U'0'));
        }
        for (const KeyOverride& o : inpage_overrides) {
            if (o.key == typed) {
                return o.value;
            }
        }
    }
    if (typed < first_key || typed > last_key) {
        return std::nullopt;
    }
    char32_t value = crulp[typed - first_key];
    if (value == 0) {
        return std::nullopt;
    }
    return value;
}

std::string urdu_key_text(UrduLayout layout, std::string_view text) {
    std::string out;
    // A size hint only: the mapped letters take two bytes in UTF-8, apart from U+FDF7 and U+FDFA
    // with three.
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        DecodedChar d = decode_utf8(text, i);
        if (std::optional<char32_t> mapped = urdu_key(layout, d.code_point)) {
            append_utf8(out, *mapped);
        } else {
            out.append(text.substr(i, d.length));
        }
        i += d.length;
    }
    return out;
}

} // namespace darv::core
