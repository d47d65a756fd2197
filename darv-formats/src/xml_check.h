#pragma once

// What the XML parser lets through but a Final Draft reader must not: the parser is lenient
// about a few well-formedness rules and turns any numeric character reference into bytes,
// including references to code points no UTF-8 text may hold. One pass over the text checks
// those rules and mends the references before the parser sees them.

#include <optional>
#include <string>
#include <string_view>

namespace darv::formats::detail {

struct XmlCheck {
    // Why the text is not well-formed, ending with " at line:column"; empty when it passed.
    std::string error;
    // The text with its bad character references replaced, when any needed it. References to
    // surrogates, to values past U+10FFFF or to characters XML forbids (U+0000 among them)
    // become U+FFFD; a surrogate pair written as two references becomes its one character.
    std::optional<std::string> mended;
};

// Checks for: a second root element, text before or after the root, an "&" that starts no
// reference or names an entity XML does not predefine, a repeated attribute in one tag and "<"
// inside an attribute value. Anything else broken (unclosed tags, bad names) is left for the
// parser to report, so the pass stops checking where it cannot follow the text.
XmlCheck check_xml(std::string_view text);

} // namespace darv::formats::detail
