#include "darv/formats/fdx.h"

#include "block_alignment.h"
#include "fdx_reader.h"
#include "fdx_written.h"
#include "xml_check.h"

#include <darv/core/text.h>

#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <optional>

namespace darv::formats {

namespace {

using core::Block;

constexpr std::size_t npos = std::string_view::npos;

// Where an element stands in the text: from the text before it (since the sibling before it or
// its parent's start tag) to the end of its end tag.
struct Element {
    std::string_view name; // the local name
    std::size_t lead = 0;
    std::size_t begin = 0;
    std::size_t start_tag_end = 0;
    std::size_t end_tag_begin = 0;
    std::size_t end = 0;
    bool empty = false; // written as one tag, "<Content/>"
};

// The elements of a document that a save may keep: the root, its children, and the children of
// its first Content.
struct Skeleton {
    Element root;
    std::vector<Element> children;
    std::optional<std::size_t> content;
    std::vector<Element> paragraphs;
};

std::string_view local_of(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == npos ? name : name.substr(colon + 1);
}

// Cuts a text the XML parser accepted into its elements. Only tags are followed: comments,
// character data and processing instructions are stepped over whole, and a quoted attribute
// value may hold ">".
std::optional<Skeleton> scan(std::string_view text) {
    Skeleton skeleton;
    std::vector<Element> open;
    std::vector<std::size_t> lead = {0};
    bool root_seen = false;
    bool in_content = false;
    const auto record = [&](const Element& element) {
        const std::size_t depth = open.size();
        if (depth == 0) {
            skeleton.root = element;
            root_seen = true;
        } else if (depth == 1) {
            if (element.name == "Content" && !skeleton.content) {
                skeleton.content = skeleton.children.size();
                in_content = false;
            }
            skeleton.children.push_back(element);
        } else if (depth == 2 && in_content) {
            skeleton.paragraphs.push_back(element);
        }
        if (lead.size() <= depth)
            lead.resize(depth + 1);
        lead[depth] = element.end;
    };
    std::size_t at = 0;
    while ((at = text.find('<', at)) != npos) {
        const std::string_view rest = text.substr(at);
        const auto skip_past = [&](std::string_view close) {
            const std::size_t found = text.find(close, at + 1);
            if (found == npos)
                return false;
            at = found + close.size();
            return true;
        };
        if (rest.starts_with("<!--")) {
            if (!skip_past("-->"))
                return std::nullopt;
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            if (!skip_past("]]>"))
                return std::nullopt;
            continue;
        }
        if (rest.starts_with("<?")) {
            if (!skip_past("?>"))
                return std::nullopt;
            continue;
        }
        if (rest.starts_with("<!"))
            return std::nullopt; // a document type, which the reader refuses
        std::size_t end = at + 1;
        char quote = 0;
        for (; end < text.size(); ++end) {
            const char c = text[end];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (end >= text.size())
            return std::nullopt;
        if (rest.starts_with("</")) {
            if (open.empty())
                return std::nullopt;
            Element element = open.back();
            open.pop_back();
            element.end_tag_begin = at;
            element.end = end + 1;
            record(element);
            at = end + 1;
            continue;
        }
        if (open.empty() && root_seen)
            return std::nullopt;
        Element element;
        const std::size_t name_end = std::min(text.find_first_of(" \t\r\n/>", at + 1), end);
        element.name = local_of(text.substr(at + 1, name_end - at - 1));
        const std::size_t depth = open.size();
        element.lead = depth < lead.size() ? lead[depth] : at;
        element.begin = at;
        element.start_tag_end = end + 1;
        element.empty = text[end - 1] == '/';
        at = end + 1;
        if (element.empty) {
            element.end_tag_begin = element.end = element.start_tag_end;
            record(element);
            continue;
        }
        if (depth == 1 && element.name == "Content" && !skeleton.content)
            in_content = true;
        open.push_back(element);
        if (lead.size() <= depth + 1)
            lead.resize(depth + 2);
        lead[depth + 1] = element.start_tag_end;
    }
    if (!open.empty() || !root_seen)
        return std::nullopt;
    return skeleton;
}

std::string_view bytes_of(std::string_view text, std::size_t begin, std::size_t end) {
    return text.substr(begin, end - begin);
}

bool is_white_space(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == npos;
}

// A part of a document read on its own, inside a root element as the writer writes it: what it
// gives the script and what of it the reading leaves out.
struct Reading {
    bool parsed = false;
    core::Script script;
    std::vector<ReadLoss> losses;
    std::optional<core::Paper> paper;
    std::vector<std::string> revision_sets;

    bool clean() const { return parsed && losses.empty(); }
};

Reading read_document(std::string_view text, OrdinalNumbers ordinals) {
    Reading reading;
    pugi::xml_document document;
    if (parse_fdx(text, document))
        return reading;
    const pugi::xml_node root = document.document_element();
    FdxAudit audit;
    reading.script = read_fdx_tree(root, &audit, ordinals);
    reading.losses = audit.losses_under(root);
    if (const pugi::xml_node layout = fdx_child_element(root, "PageLayout"))
        reading.paper = fdx_page_layout_paper(layout);
    if (const pugi::xml_node revisions = fdx_child_element(root, "Revisions"))
        for (pugi::xml_node set : revisions.children())
            if (set.type() == pugi::node_element)
                reading.revision_sets.emplace_back(fdx_attribute(set, "ID").value());
    reading.parsed = true;
    return reading;
}

Reading read_alone(std::string_view part) {
    std::string text(fdx_prolog);
    text += part;
    text += "</FinalDraft>";
    // Its headings' places in the whole are unknown: numbers stay as written.
    return read_document(text, OrdinalNumbers::Keep);
}

std::uint64_t spelled_digest(const Block& block) {
    std::string spelled;
    write_fdx_paragraph(spelled, block, 0);
    spelled += block.dual ? "dual" : "";
    return std::hash<std::string>{}(spelled);
}

// Paragraphs of the Content that are kept or written together: those that give no block (blank
// ones, empty elements) go with the paragraph after them that does.
struct Unit {
    std::size_t lead = 0;
    std::size_t end = 0;
    std::size_t first_block = 0; // of the blocks the Content reads as, paragraph by paragraph
    std::size_t block_count = 0;
    bool clean = true; // the reading keeps all it holds
};

struct ContentReading {
    std::vector<Unit> units;
    std::vector<std::uint64_t> blocks;
};

ContentReading read_content(std::string_view original, const Skeleton& skeleton) {
    ContentReading out;
    std::optional<Unit> open;
    for (const Element& paragraph : skeleton.paragraphs) {
        std::string part = "<Content>";
        part += bytes_of(original, paragraph.lead, paragraph.end);
        part += "</Content>";
        const Reading reading = read_alone(part);
        if (!open)
            open = Unit{paragraph.lead, paragraph.end, out.blocks.size(), 0, true};
        open->end = paragraph.end;
        open->clean = open->clean && reading.clean();
        for (const Block& block : reading.script.blocks)
            out.blocks.push_back(spelled_digest(block));
        open->block_count += reading.script.blocks.size();
        if (!reading.script.blocks.empty()) {
            out.units.push_back(*open);
            open.reset();
        }
    }
    if (open)
        out.units.push_back(*open);
    return out;
}

// The content's paragraphs: each run of blocks that is one whole unit of the original, unchanged
// and read whole, keeps the unit's bytes; the writer's paragraphs stand for the rest.
std::string assemble_content(std::string_view original, const Skeleton& skeleton,
                             const core::Script& script, const FdxWrittenParts& written) {
    const ContentReading read = read_content(original, skeleton);
    std::vector<std::uint64_t> now;
    now.reserve(script.blocks.size());
    for (const Block& block : script.blocks)
        now.push_back(spelled_digest(block));
    const std::vector<std::optional<std::size_t>> match = detail::align_blocks(read.blocks, now);
    std::vector<std::optional<std::size_t>> unit_at(read.blocks.size());
    for (std::size_t u = 0; u < read.units.size(); ++u)
        if (read.units[u].block_count > 0)
            unit_at[read.units[u].first_block] = u;

    std::string separator = "\n    ";
    if (!skeleton.paragraphs.empty()) {
        const Element& first = skeleton.paragraphs.front();
        const std::string_view lead = bytes_of(original, first.lead, first.begin);
        if (is_white_space(lead) && !lead.empty())
            separator = lead;
    }
    std::string out;
    const std::vector<FdxWrittenElement>& elements = written.content;
    for (std::size_t w = 0; w < elements.size();) {
        const std::size_t at = elements[w].first_block;
        const std::optional<std::size_t> u = match[at] ? unit_at[*match[at]] : std::nullopt;
        std::size_t after = w;
        bool whole = u && read.units[*u].clean;
        if (whole) {
            const Unit& unit = read.units[*u];
            whole = at + unit.block_count <= now.size();
            for (std::size_t k = 0; whole && k < unit.block_count; ++k)
                whole = match[at + k] == unit.first_block + k;
            // The writer's elements must end where the unit ends: a pair of speeches is one.
            std::size_t covered = 0;
            while (whole && covered < unit.block_count && after < elements.size())
                covered += elements[after++].block_count;
            whole = whole && covered == unit.block_count;
        }
        if (whole) {
            const Unit& unit = read.units[*u];
            out += bytes_of(original, unit.lead, unit.end);
            w = after;
            continue;
        }
        out += separator;
        out += elements[w].text;
        ++w;
    }
    // Paragraphs after the last block that read as nothing and hold nothing stay.
    if (!read.units.empty() && read.units.back().block_count == 0 && read.units.back().clean)
        out += bytes_of(original, read.units.back().lead, read.units.back().end);
    return out;
}

// Whether the declaration states no encoding but UTF-8, which is what a save writes.
bool declares_utf8(std::string_view prolog) {
    const std::size_t at = prolog.find("encoding");
    if (at == npos)
        return true;
    const std::size_t open = prolog.find_first_of("\"'", at);
    if (open == npos)
        return false;
    const std::size_t close = prolog.find(prolog[open], open + 1);
    if (close == npos)
        return false;
    return core::ascii_eq_ignore_case(prolog.substr(open + 1, close - open - 1), "UTF-8");
}

// The root's start tag and end tag alone carry nothing the reading leaves out.
bool root_is_clean(std::string_view original, const Element& root) {
    std::string text(bytes_of(original, root.begin, root.start_tag_end));
    text += bytes_of(original, root.end_tag_begin, root.end);
    return read_document(text, OrdinalNumbers::Drop).clean();
}

enum class Settings : bool { Keep, Write };

// The whole document: the original's declaration, root, white space and comments, its content
// as assemble_content gives it, and its title page, page layout and revision sets where each
// still reads as the script's and `settings` allows; the writer's parts where not, and wherever
// the original has none. Other elements at the top (element settings, window state, ...) go:
// they are what the loss question named.
std::string assemble(std::string_view original, const Skeleton& skeleton,
                     const core::Script& script, const FdxWrittenParts& written,
                     Settings settings) {
    const Element& root = skeleton.root;
    std::string separator = "\n  ";
    if (!skeleton.children.empty()) {
        const Element& first = skeleton.children.front();
        const std::string_view lead = bytes_of(original, first.lead, first.begin);
        if (is_white_space(lead) && !lead.empty())
            separator = lead;
    }
    std::string out(bytes_of(original, 0, root.start_tag_end));
    const auto write_part = [&](std::string_view part) {
        out += separator;
        out += fdx_root_element_text(part);
    };
    const auto written_content = [&] {
        std::string content = "<Content>\n";
        for (const FdxWrittenElement& element : written.content) {
            content += "    ";
            content += element.text;
            content += "\n";
        }
        content += "  </Content>";
        return content;
    };
    bool content_done = false;
    bool title_done = false;
    bool layout_done = false;
    bool revisions_done = false;
    const bool keep = settings == Settings::Keep;
    for (std::size_t c = 0; c < skeleton.children.size(); ++c) {
        const Element& child = skeleton.children[c];
        const std::string_view whole = bytes_of(original, child.lead, child.end);
        if (skeleton.content == c) {
            content_done = true;
            const std::string_view start_tag =
                bytes_of(original, child.begin, child.start_tag_end);
            if (child.empty || start_tag.find('=') != npos) {
                write_part(written_content());
                continue;
            }
            out += bytes_of(original, child.lead, child.start_tag_end);
            out += assemble_content(original, skeleton, script, written);
            const std::size_t tail = skeleton.paragraphs.empty() ? child.start_tag_end
                                                                 : skeleton.paragraphs.back().end;
            out += bytes_of(original, tail, child.end);
            continue;
        }
        if (child.name == "TitlePage" && !title_done) {
            title_done = true;
            if (script.title.fields.empty())
                continue;
            const Reading reading = read_alone(whole);
            if (keep && reading.clean() && reading.script.title == script.title)
                out += whole;
            else
                write_part(written.title_page);
        } else if (child.name == "PageLayout" && !layout_done) {
            layout_done = true;
            const Reading reading = read_alone(whole);
            if (keep && reading.clean() && reading.paper == script.settings.paper)
                out += whole;
            else
                write_part(written.page_layout);
        } else if (child.name == "Revisions" && !revisions_done) {
            revisions_done = true;
            if (written.revisions.empty())
                continue;
            const Reading reading = read_alone(whole);
            const Reading wanted = read_alone(written.revisions);
            if (keep && reading.clean() && reading.revision_sets == wanted.revision_sets &&
                reading.script.settings.revision == wanted.script.settings.revision &&
                reading.script.settings.mark_revisions == wanted.script.settings.mark_revisions)
                out += whole;
            else
                write_part(written.revisions);
        }
        // Anything else at the top is no part of what the reading keeps.
    }
    if (!content_done)
        write_part(written_content());
    if (!revisions_done && !written.revisions.empty())
        write_part(written.revisions);
    if (!layout_done)
        write_part(written.page_layout);
    if (!title_done && !written.title_page.empty())
        write_part(written.title_page);
    const std::size_t tail =
        skeleton.children.empty() ? root.start_tag_end : skeleton.children.back().end;
    out += bytes_of(original, tail, original.size());
    return out;
}

// What a text reads as, with what its reading leaves out.
struct ReadBack {
    std::optional<core::Script> script;
    std::vector<ReadLoss> losses;
    bool operator==(const ReadBack&) const = default;
};

ReadBack read_back(std::string_view text) {
    ReadBack out;
    auto script = read_fdx(text);
    if (!script)
        return out;
    out.losses = fdx_facts(text, *script).losses;
    out.script = std::move(*script);
    return out;
}

} // namespace

std::string write_fdx_keeping(std::string_view original, const core::Script& script) {
    std::string plain = write_fdx(script);
    if (!core::is_valid_utf8(original))
        return plain;
    const detail::XmlCheck check = detail::check_xml(original);
    if (!check.error.empty() || check.mended)
        return plain;
    {
        pugi::xml_document document;
        if (parse_fdx(original, document))
            return plain;
    }
    const std::optional<Skeleton> skeleton = scan(original);
    if (!skeleton || skeleton->root.empty || skeleton->root.name != "FinalDraft" ||
        !declares_utf8(bytes_of(original, 0, skeleton->root.begin)) ||
        !root_is_clean(original, skeleton->root))
        return plain;
    const FdxWrittenParts written = write_fdx_parts(script);
    // Kept bytes stand where the reader agrees: the text must read back as the writer's own,
    // and leave out no more and no less. The page settings are the first to go when it does not.
    const ReadBack wanted = read_back(plain);
    for (const Settings settings : {Settings::Keep, Settings::Write}) {
        std::string kept = assemble(original, *skeleton, script, written, settings);
        if (kept == plain || read_back(kept) == wanted)
            return kept;
    }
    return plain;
}

} // namespace darv::formats
