/*
 * Joins the parts by copying the objects that the kept pages and the first part's metadata lead
 * to. The parts are first read and their fonts matched by name with the first part's. Giving an
 * object its new number also queues it for copying, and copying it numbers the objects it refers
 * to, so the queue runs until nothing new is reached. The page tree, catalog and cross-reference
 * table are written last, when the page numbers and byte offsets are known.
 */
#include "darv/pdf/page_runs.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "written_pdf.h"

namespace darv::pdf {
namespace {

using namespace written;

// The fonts the first page of a document names, by resource name.
Result<std::map<std::string_view, std::uint32_t>, std::string> first_page_fonts(
    Document& document, std::uint32_t page) {
    auto object = document.object(page);
    if (!object)
        return unexpected(object.error());
    auto resources =
        document.reference_after((*object)->tokens, (*object)->references, "/Resources", 1);
    if (!resources)
        return unexpected(std::string("the first page has no resource dictionary"));
    auto dictionary = document.object(*resources);
    if (!dictionary)
        return unexpected(dictionary.error());
    // Should a name occur twice, the first object number is kept.
    std::map<std::string_view, std::uint32_t> fonts;
    for (const auto& [name, number] : document.references_under(**dictionary, "/Font"))
        fonts.emplace(name, number);
    return fonts;
}

} // namespace

Result<PdfBytes, std::string> join_page_runs(const std::vector<PdfBytes>& parts) {
    if (parts.empty())
        return unexpected(std::string("no parts"));
    // 1. Read every part's page tree and the fonts its first page names.
    std::deque<Document> documents;
    std::vector<std::vector<std::uint32_t>> kids(parts.size());
    std::vector<std::uint32_t> trees(parts.size());
    std::vector<std::map<std::string_view, std::uint32_t>> fonts(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        Document& document = documents.emplace_back(parts[p]);
        DARV_TRY(document.open());
        auto pages = page_objects(document, trees[p]);
        if (!pages)
            return unexpected(pages.error());
        kids[p] = std::move(*pages);
        auto named = first_page_fonts(document, kids[p][0]);
        if (!named)
            return unexpected(named.error());
        fonts[p] = std::move(*named);
        // Equal counts, with each name looked up in the first part below, prove that the sets of
        // names are equal: a name only the first part has would otherwise go unnoticed.
        if (fonts[p].size() != fonts[0].size())
            return unexpected(std::string("the parts name different fonts"));
    }
    // Each later part's font objects stand for the first part's of the same name. The subset
    // tag in a font's name is a digest of its glyphs, so equal names mean equal subsets.
    std::vector<std::unordered_map<std::uint32_t, std::uint32_t>> same_font(parts.size());
    // The first part is left out: its map stays empty, so its own font numbers pass through
    // unchanged.
    for (std::size_t p = 1; p < parts.size(); ++p) {
        for (const auto& [name, number] : fonts[p]) {
            auto first = fonts[0].find(name);
            if (first == fonts[0].end())
                return unexpected(std::string("the parts name different fonts"));
            auto ours = documents[p].base_font(number);
            auto theirs = documents[0].base_font(first->second);
            if (!ours || !theirs || *ours != *theirs)
                return unexpected("the parts embed different subsets of " + std::string(name));
            same_font[p][number] = first->second;
        }
    }

    // 2. Number the objects the joined document keeps as they are first reached: 1 is the new
    // page tree, 2 the catalog.
    constexpr std::uint32_t tree_number = 1, catalog_number = 2;
    // Keyed by part and old number, as the same number stands for different objects in different
    // parts.
    std::map<std::pair<std::size_t, std::uint32_t>, std::uint32_t> numbers;
    std::deque<std::pair<std::size_t, std::uint32_t>> pending;
    std::uint32_t next = 3;
    // Gives the new number of a part's object and queues it the first time. If object 9 of part 1
    // is the font that part 0 holds as object 5, both become the key {0, 5} and share one number,
    // and object 9 is never copied. A part's old page tree becomes object 1 without being queued,
    // so the pages' references to it lead to the new tree.
    auto number_of = [&](std::size_t part, std::uint32_t number) {
        if (number == trees[part])
            return tree_number;
        if (auto found = same_font[part].find(number); found != same_font[part].end()) {
            part = 0;
            number = found->second;
        }
        auto [at, added] = numbers.try_emplace({part, number}, next);
        if (added) {
            ++next;
            pending.emplace_back(part, number);
        }
        return at->second;
    };
    std::vector<std::uint32_t> page_numbers;
    // Starts at 1 to drop each part's page of first uses. Two parts of nine pages each leave 16,
    // numbered 3 to 18 in document order, before anything they refer to gets a number.
    for (std::size_t p = 0; p < parts.size(); ++p)
        for (std::size_t k = 1; k < kids[p].size(); ++k)
            page_numbers.push_back(number_of(p, kids[p][k]));
    const std::uint32_t info_number = number_of(0, documents[0].info());

    // 3. Copy each kept object with its references renumbered, its stream byte for byte.
    PdfBytes out(parts[0].begin(), parts[0].begin() + std::ptrdiff_t(documents[0].header_end()));
    // Indexed by new object number; 0 is the table's free entry, and 1 and 2 are filled in after
    // the copying.
    std::vector<std::size_t> offsets(3, 0);
    while (!pending.empty()) {
        auto [part, number] = pending.front();
        pending.pop_front();
        auto object = documents[part].object(number);
        if (!object)
            return unexpected(object.error());
        const Object& o = **object;
        const std::uint32_t renumbered = numbers.at({part, number});
        // Numbers are handed out in the order of the queue, so this grows by one slot a turn and
        // leaves no gap in the table.
        if (offsets.size() <= renumbered)
            offsets.resize(renumbered + 1, 0);
        offsets[renumbered] = out.size();
        append(out, std::to_string(renumbered) + " 0 obj\n");
        std::size_t copied = o.text_begin;
        // `copied` marks how far the old text has been written: the text up to a reference is
        // copied, the new reference replaces the old one, and copying resumes behind it. This
        // needs the references in the order of the text.
        for (const Reference& r : o.references) {
            append(out, documents[part].text(copied, r.begin));
            append(out, std::to_string(number_of(part, r.number)) + " 0 R");
            copied = r.end;
        }
        append(out, documents[part].text(copied, o.text_end));
        // The stream's bytes are unchanged in number, so the length stated for it still holds.
        if (o.stream) {
            append(out, "\nstream\n");
            out.insert(out.end(), parts[part].begin() + std::ptrdiff_t(o.stream->first),
                       parts[part].begin() + std::ptrdiff_t(o.stream->second));
            append(out, "\nendstream");
        }
        append(out, "\nendobj\n");
    }

    // 4. The page tree, the catalog, the cross-reference table and the trailer.
    offsets[tree_number] = out.size();
    std::string tree = "1 0 obj\n<< /Type /Pages\n   /Kids [";
    for (std::uint32_t page : page_numbers)
        tree += " " + std::to_string(page) + " 0 R";
    tree += " ]\n   /Count " + std::to_string(page_numbers.size()) + "\n>>\nendobj\n";
    append(out, tree);
    offsets[catalog_number] = out.size();
    append(out, "2 0 obj\n<< /Type /Catalog\n   /Pages 1 0 R\n>>\nendobj\n");
    const std::size_t xref = out.size();
    std::string table = "xref\n0 " + std::to_string(offsets.size()) + "\n0000000000 65535 f \n";
    char entry[24];
    // The format needs entries of exactly 20 bytes, hence the padding and the space before the
    // newline: offset 1234 gives "0000001234 00000 n ".
    for (std::size_t n = 1; n < offsets.size(); ++n) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[n]);
        table += entry;
    }
    table += "trailer\n<< /Size " + std::to_string(offsets.size()) + "\n   /Root 2 0 R\n   /Info " +
             std::to_string(info_number) + " 0 R\n>>\nstartxref\n" + std::to_string(xref) +
             "\n%%EOF\n";
    append(out, table);
    return out;
}

} // namespace darv::pdf
