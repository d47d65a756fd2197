/*
 * Compares a saved version of the script with the open one and builds the pieces that show the
 * differences. Loading a version leads to a block diff, whose result is kept in the document state
 * as heading rows and change rows. A change row carries indices into the two block lists instead
 * of text, so drawing it needs the same version and open blocks that were compared. Words are
 * compared only when a rewritten row is drawn, and the resulting runs are then coloured by kind.
 */
#include "serial/compare.h"

#include "documents/file_failure.h"

#include "app/message.h"
#include "app/notices.h"
#include "kit/buttons.h"
#include "kit/palette.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "serial/serial_state.h"

#include <darv/core/diff.h>
#include <darv/core/lang.h>
#include <darv/core/text.h>
#include <darv/store/snapshots.h>

namespace darv::app::serial {

namespace {

using core::BlockChange;
using core::BlockKind;

} // namespace

// One code point inside these ranges is enough, so an English paragraph quoting a single Urdu word
// counts as Arabic. Empty text does not.
bool arabic_in(std::string_view text) {
    for (char32_t c : code_points(text))
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
            (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
            return true;
    return false;
}

namespace {

enum class Look : std::uint8_t { Rewritten, Cut, New };

// One run of a paragraph with the colours of its kind.
struct Run {
    core::WordRun::Kind kind = core::WordRun::Kind::Same;
    std::string text;
};

// Changes only what is drawn. The blocks keep their own letters, and the diffs run on those.
std::string shown_text(BlockKind kind, std::string_view text) {
    if (kind == BlockKind::SceneHeading || kind == BlockKind::Character ||
        kind == BlockKind::Transition)
        return core::to_upper(text);
    return std::string(text);
}

// Draws one side of a change. The runs are joined first because script and direction are judged
// for the whole paragraph: one Urdu run also takes the strokes and backgrounds away from the Latin
// runs beside it.
ui::Element paragraph(const core::Block& block, const std::vector<Run>& runs, Look look) {
    const Palette& p = palette();
    const bool strong = block.kind == BlockKind::SceneHeading || block.kind == BlockKind::Character;
    const ui::Font latin = inter(strong ? ui::Weight::Semibold : ui::Weight::Normal);
    std::string whole;
    for (const auto& run : runs)
        whole += run.text;
    const bool arabic = arabic_in(whole);
    std::vector<ui::Span> spans;
    // Set once a single span uses Gulzar, which then gives the whole paragraph the taller line
    // height, 2.1 instead of 1.5.
    bool uses_gulzar = false;
    for (const auto& run : runs) {
        using K = core::WordRun::Kind;
        // A stroke through Nastaliq hides the dots that tell its letters apart, so an Arabic
        // paragraph's removed words are only coloured.
        const bool struck = !arabic && ((look == Look::Rewritten && run.kind == K::Removed) ||
                                        look == Look::Cut);
        const std::string text = shown_text(block.kind, run.text);
        // A run can split into several spans by script, so the run's look is applied to each of
        // them.
        for (ui::Span span : script_spans(text, 13, latin)) {
            span.strikethrough = struck;
            if (span.font && span.font->family == gulzar().family)
                uses_gulzar = true;
            switch (look) {
            case Look::Rewritten:
                if (run.kind == K::Removed) {
                    span.color = p.danger;
                    if (!arabic)
                        span.background = p.danger.with_alpha(0.14f);
                } else if (run.kind == K::Added) {
                    // Without a background the colour alone must mark an added Arabic word, hence
                    // the accent colour. In other paragraphs the background marks it and the text
                    // keeps its normal colour.
                    span.color = arabic ? p.accent_text : p.text;
                    if (!arabic)
                        span.background = p.accent.with_alpha(0.32f);
                } else {
                    span.color = p.text;
                }
                break;
            case Look::Cut:
                // The run's kind plays no part here: a cut paragraph is muted as a whole.
                span.color = p.text_muted;
                break;
            case Look::New:
                span.color = p.text;
                break;
            }
            spans.push_back(std::move(span));
        }
    }
    // The text keeps its own width, so the box around it can hold it at its script's leading
    // side: a text as wide as the box is drawn from its left edge, Urdu included.
    auto text = ui::rich_text(std::move(spans))
                    .line_height(ui::LineHeight::relative(uses_gulzar ? 2.1f : 1.5f));
    // Direction is asked separately from the script test, since a paragraph that merely contains
    // Arabic letters may still read left to right.
    const bool rtl = core::text_direction(whole) == core::Direction::Rtl;
    const ui::Alignment lead = rtl ? ui::Alignment::End : ui::Alignment::Start;
    const ui::Alignment trail = rtl ? ui::Alignment::Start : ui::Alignment::End;
    float indent = 0;
    if (block.kind == BlockKind::Character)
        indent = 60;
    else if (block.kind == BlockKind::Parenthetical)
        indent = 44;
    else if (block.kind == BlockKind::Dialogue)
        indent = 28;
    // The indent goes on the side where reading starts: dialogue gets 28 on the left in English
    // and 28 on the right in Urdu. Kinds not named above stay at 0.
    ui::Padding padding;
    (rtl ? padding.right : padding.left) = indent;
    // A transition sits at the trailing edge, right in English and left in Urdu; the other kinds
    // sit at the leading edge.
    return ui::container(std::move(text))
        .padding(padding)
        .width(ui::Length::fill())
        .align_x(block.kind == BlockKind::Transition ? trail : lead);
}

ui::Element side_label(std::string_view text) {
    return ui::container(ui::Element(bilingual_text_str(text, 11).color(palette().text_faint)))
        .width(ui::Length::fill());
}

} // namespace

// Walks the diff in order, remembering the current scene, and adds a heading row only before that
// scene's first change. For example, an unchanged heading followed by two rewritten paragraphs
// gives one heading row, two change rows and a rewritten count of 2.
CompareState compare_rows(versions::VersionId version_id, std::string label, std::uint64_t created,
                          core::Script version, const core::Script& open) {
    CompareState state;
    state.version_id = version_id;
    state.version_label = std::move(label);
    state.created = created;
    const auto ops = core::diff_blocks(version.blocks, open.blocks);
    // Stays empty until the first scene heading is met, so changes before it get a heading row
    // with empty text.
    std::string heading;
    bool shown = false;
    for (const BlockChange& op : ops) {
        // A removed block exists only in the version, so its text comes from there; for the other
        // kinds the open script's block is used.
        const core::Block& block = op.kind == BlockChange::Kind::Removed
                                       ? version.blocks[op.old_index]
                                       : open.blocks[op.new_index];
        if (block.kind == BlockKind::SceneHeading) {
            heading = block.text;
            // A heading that itself changed gets its own change row, which already names the
            // scene, so no separate heading row is wanted.
            shown = op.kind != BlockChange::Kind::Same;
        }
        if (op.kind == BlockChange::Kind::Same)
            continue;
        if (!shown)
            state.rows.push_back(CompareHeading{heading});
        state.rows.push_back(op);
        shown = true;
        switch (op.kind) {
        case BlockChange::Kind::Changed:
            ++state.rewritten;
            break;
        case BlockChange::Kind::Added:
            ++state.added;
            break;
        case BlockChange::Kind::Removed:
            ++state.cut;
            break;
        case BlockChange::Kind::Same:
            break;
        }
    }
    // Moved only after the loop, which still reads the version's blocks. The state keeps the
    // version because the rows' old indices point into it.
    state.version = std::move(version);
    return state;
}

// Both failure paths return before the state of the view is touched, so a version that cannot be
// loaded leaves the writer where they were, with a warning.
Task compare_with_snapshot(App& app, versions::VersionId id) {
    const auto& path = app.document.document_path;
    if (!path) {
        show_notice(app,
                    [](bool u) {
                        return std::string(u ? "فائل نہیں کھل سکی: اس اسکرپٹ کا کوئی محفوظ نسخہ نہیں"
                                             : "Couldn’t open that file: this script has no saved versions");
                    },
                    NoticeKind::Warning);
        return Task::none();
    }
    auto version = store::snapshot_script(*path, static_cast<std::int64_t>(id));
    if (!version) {
        // The version is read from the document's own file: told like any failed open of it.
        show_notice(app,
                    documents::file_failure_notice(documents::FileAction::Open, *path,
                                                   version.error().message()),
                    NoticeKind::Warning);
        return Task::none();
    }
    std::string label;
    std::uint64_t created = 0;
    std::vector<store::SnapshotInfo> listed;
    // An open versions panel already holds the list, which saves reading it again. It is copied
    // before the overlays are closed, so the label does not depend on the panel staying open.
    if (app.overlays.versions_panel) {
        listed = app.overlays.versions_panel->versions;
    } else {
        const std::int64_t episode = app.document.serial ? app.document.serial->episode_id : 0;
        // A failed listing is not fatal: the comparison still opens, with an empty label and a
        // creation time of 0.
        if (auto list = store::list_snapshots(*path, episode))
            listed = std::move(*list);
    }
    for (const auto& info : listed)
        if (info.id == static_cast<std::int64_t>(id)) {
            label = info.label;
            // Clamped before the cast, since a negative time would turn into a huge unsigned
            // number.
            created = static_cast<std::uint64_t>(std::max<std::int64_t>(info.created, 0));
        }
    close_transient_overlays(app);
    // The board and the report are left as well, because the comparison takes the place of the
    // pages.
    app.main.main_mode = BoardMode::Pages;
    app.main.report_open = false;
    app.document.compare_view =
        compare_rows(id, std::move(label), created, std::move(*version), app.editor.script());
    return Task::scroll_to("compare", ui::AbsoluteOffset{0, 0});
}

std::string compare_heading_text(bool urdu, std::string_view heading) {
    // A heading of nothing but white space is treated like an empty one.
    if (core::trim_white_space(heading).empty())
        return std::string(ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English).get(424));
    return core::to_upper(heading);
}

ui::Element compare_row_view(bool urdu, const BlockChange& change,
                             const std::vector<core::Block>& version_blocks,
                             const std::vector<core::Block>& open_blocks) {
    const UiText& text = ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English);
    using K = core::WordRun::Kind;
    // Both sides start blank, so an unchanged block would draw as an empty row; compare_rows adds
    // none.
    ui::Element left = side_label("");
    ui::Element right = side_label("");
    switch (change.kind) {
    case BlockChange::Kind::Changed: {
        // An index outside the list throws here instead of reading past its end, so pass the block
        // lists that the change was computed from.
        const core::Block& old_block = version_blocks.at(change.old_index);
        const core::Block& new_block = open_blocks.at(change.new_index);
        // Worked out afresh whenever the row is built; nothing of the word diff is stored in the
        // state.
        const core::WordDiff diff = core::diff_words(old_block.text, new_block.text);
        std::vector<Run> old_runs, new_runs;
        for (const auto& run : diff.old_runs)
            old_runs.push_back({run.kind, run.text});
        for (const auto& run : diff.new_runs)
            new_runs.push_back({run.kind, run.text});
        left = paragraph(old_block, old_runs, Look::Rewritten);
        right = paragraph(new_block, new_runs, Look::Rewritten);
        break;
    }
    case BlockChange::Kind::Removed: {
        const core::Block& old_block = version_blocks.at(change.old_index);
        // The whole paragraph goes in as a single removed run, as there is no counterpart to
        // compare words with.
        left = paragraph(old_block, {{K::Removed, old_block.text}}, Look::Cut);
        right = side_label(text.get(422));
        break;
    }
    case BlockChange::Kind::Added: {
        const core::Block& new_block = open_blocks.at(change.new_index);
        left = side_label(text.get(423));
        right = paragraph(new_block, {{K::Added, new_block.text}}, Look::New);
        break;
    }
    case BlockChange::Kind::Same:
        break;
    }
    std::vector<ui::Element> cells;
    // Equal portions keep both sides the same width, however long either text is.
    cells.push_back(ui::container(std::move(left)).width(ui::Length::fill_portion(1)));
    cells.push_back(ui::container(std::move(right)).width(ui::Length::fill_portion(1)));
    return reading_row(urdu, std::move(cells)).spacing(12).width(ui::Length::fill());
}

ui::Element compare_column_header(bool urdu, std::string_view title,
                                  std::optional<std::string_view> label) {
    const Palette& p = palette();
    std::vector<ui::Element> pieces;
    // Only the title is upper-cased; the version's label is shown as it was written.
    pieces.push_back(ui::Element(bilingual_strong_text(core::to_upper(title), 11, p.text_faint)));
    if (label)
        pieces.push_back(bilingual_label(*label, 11, p.text_faint, false));
    return ui::container(reading_row(urdu, std::move(pieces)).spacing(8))
        .padding(14)
        .width(ui::Length::fill_portion(1));
}

// The message is passed on without being looked at, so the caller must supply a type that the
// window can handle.
ui::Element back_to_pages_button(bool urdu, std::any message) {
    ButtonSpec spec;
    spec.label = std::string(ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English).get(425));
    // This is only the text shown on the button; it binds no key.
    spec.hint = "Esc";
    spec.on_press = std::move(message);
    spec.rtl = urdu;
    spec.variant = ButtonVariant::Secondary;
    return ui_button(std::move(spec));
}

} // namespace darv::app::serial
