/*
 * Defines what each script template contains, how its card looks and how it replaces the open
 * document. A pressed card sends NewScriptFromTemplate; install_template_script builds the script,
 * puts it into a new editor, clears what belonged to the old document and lays out the pages
 * again. The cards are drawn apart from that: their thumbnails come from hand-written bar lists
 * and not from the script, so a change to a template's blocks needs its bar list looked at too.
 */
#include "overlays/templates.h"

#include "app/state.h"
#include "documents/document_claim.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "pages/app_pages.h"

#include <algorithm>
#include <string>
#include <utility>

namespace darv::app::overlays {

namespace {

using core::BlockKind;

// The views point at string literals, so the struct owns nothing and can be copied freely.
struct TemplateTexts {
    std::string_view name_en;
    std::string_view name_ur;
    std::string_view description_en;
    std::string_view description_ur;
};

// The row is found by the template's number, so the rows must stand in the order of the
// ScriptTemplate enumerators. A number past the end is held at the last row, 5, so the lookup
// stays inside the table.
const TemplateTexts& texts_of(ScriptTemplate t) {
    static const std::array<TemplateTexts, 6> texts{{
        {"Screenplay", "اسکرین پلے (انگریزی)", "English, US Letter", "انگریزی، یو ایس لیٹر"},
        {"Short film", "مختصر فلم (انگریزی)", "English, from FADE IN: to FADE OUT.",
         "انگریزی، فیڈ اِن سے فیڈ آؤٹ تک"},
        {"TV series", "ٹی وی سیریز (انگریزی)",
         "English episodes in one file, each a teaser and two acts",
         "انگریزی اقساط ایک فائل میں، ہر ایک میں ٹیزر اور دو ایکٹ"},
        {"Urdu script", "اردو اسکرپٹ", "Urdu, A4, Urdu numerals", "اردو، اے فور، اردو ہندسے"},
        {"Urdu drama serial", "اردو ڈرامہ سیریل", "Urdu episodes in one file, A4, each numbered",
         "اردو اقساط ایک فائل میں، اے فور، ہر ایک پر قسط نمبر"},
        {"Bilingual script", "دو لسانی اسکرپٹ", "English and Urdu together, A4",
         "انگریزی اور اردو ساتھ ساتھ، اے فور"},
    }};
    return texts[std::min<std::size_t>(std::size_t(t), texts.size() - 1)];
}

// The defaults make an empty block on the running page, which is what most templates need for a
// scene heading waiting to be filled in.
core::Block block(BlockKind kind, std::string text = {}, bool page_break = false) {
    core::Block b;
    b.kind = kind;
    b.text = std::move(text);
    b.page_break_before = page_break;
    return b;
}

core::TitleField field(std::string key, std::string value) {
    core::TitleField f;
    f.key = std::move(key);
    f.value = std::move(value);
    return f;
}

// Means written in Urdu only. The bilingual template is not included, so code that asks about A4
// paper has to test for it separately, as thumbnail_height does.
bool is_urdu_template(ScriptTemplate t) {
    return t == ScriptTemplate::UrduScript || t == ScriptTemplate::UrduDramaSerial;
}

// The bars' thickness and ink opacity by style: dark, text, faint.
constexpr std::array<float, 3> bar_thickness{2.5f, 2.0f, 2.0f};
// Both tables are indexed by a line's style, which thumbnail_line_elements limits to 2; a fourth
// style needs an entry in each table and a new limit there.
constexpr std::array<float, 3> bar_opacity{0.72f, 0.26f, 0.16f};

} // namespace

// The view points into the static table's literals and stays valid for the rest of the run.
std::string_view template_name(ScriptTemplate t, bool urdu) {
    const TemplateTexts& x = texts_of(t);
    return urdu ? x.name_ur : x.name_en;
}

std::string_view template_description(ScriptTemplate t, bool urdu) {
    const TemplateTexts& x = texts_of(t);
    return urdu ? x.description_ur : x.description_en;
}

// Sets the settings shared by all templates first, then adds the blocks of the chosen one. The
// three English templates leave language, numerals and paper at the defaults of ScriptSettings, so
// a change to those defaults changes them too. A value that matches no case gives a script without
// blocks.
core::Script new_script_from_template(ScriptTemplate t) {
    core::Script script;
    core::ScriptSettings& s = script.settings;
    s.scene_numbers = false;
    s.auto_continued = true;
    s.mark_revisions = false;
    s.revision = 0;
    switch (t) {
    case ScriptTemplate::Screenplay:
        script.blocks.push_back(block(BlockKind::SceneHeading));
        break;
    case ScriptTemplate::ShortFilm:
        script.blocks.push_back(block(BlockKind::Transition, "FADE IN:"));
        script.blocks.push_back(block(BlockKind::SceneHeading));
        script.blocks.push_back(block(BlockKind::Transition, "FADE OUT."));
        break;
    case ScriptTemplate::TvSeries:
        // The serials name their first episode in the Source field of the title page; the Urdu
        // serial does the same with its own wording and numeral.
        script.title.fields.push_back(field("Source", "Episode 1"));
        script.blocks.push_back(block(BlockKind::Centered, "TEASER"));
        script.blocks.push_back(block(BlockKind::SceneHeading));
        script.blocks.push_back(block(BlockKind::Centered, "END OF TEASER"));
        // The flag starts each act on a new page. The teaser has none, as it opens the script
        // anyway.
        script.blocks.push_back(block(BlockKind::Centered, "ACT ONE", true));
        script.blocks.push_back(block(BlockKind::SceneHeading));
        script.blocks.push_back(block(BlockKind::Centered, "END OF ACT ONE"));
        script.blocks.push_back(block(BlockKind::Centered, "ACT TWO", true));
        script.blocks.push_back(block(BlockKind::SceneHeading));
        script.blocks.push_back(block(BlockKind::Centered, "END OF ACT TWO"));
        break;
    case ScriptTemplate::UrduScript:
        s.language = core::Language::Urdu;
        s.numerals = core::Numerals::Urdu;
        s.paper = core::Paper::A4;
        script.title.fields.push_back(field("Credit", "تحریر"));
        script.blocks.push_back(block(BlockKind::SceneHeading));
        break;
    case ScriptTemplate::UrduDramaSerial:
        s.language = core::Language::Urdu;
        s.numerals = core::Numerals::Urdu;
        s.paper = core::Paper::A4;
        script.title.fields.push_back(field("Credit", "تحریر"));
        script.title.fields.push_back(field("Source", "قسط ۱"));
        script.blocks.push_back(block(BlockKind::SceneHeading));
        break;
    case ScriptTemplate::Bilingual:
        s.language = core::Language::Bilingual;
        s.numerals = core::Numerals::Western;
        s.paper = core::Paper::A4;
        script.blocks.push_back(block(BlockKind::SceneHeading));
        break;
    }
    return script;
}

// Finds the block where writing starts, at the first scene heading. The short film opens with a
// transition, so its caret goes to block 1; the plain screenplay gives 0.
std::size_t template_caret_block(const core::Script& script) {
    const auto& blocks = script.blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind != BlockKind::SceneHeading)
            continue;
        // A heading that already has text is passed over for an empty block right after it. The
        // templates here all have empty headings, so for them the heading itself is returned.
        if (!blocks[i].text.empty() && i + 1 < blocks.size() && blocks[i + 1].text.empty())
            return i + 1;
        return i;
    }
    // With no heading, or no blocks at all, the answer is 0, so a caller must not take it as proof
    // that a block exists.
    return 0;
}

bool template_is_serial(ScriptTemplate t) {
    return t == ScriptTemplate::TvSeries || t == ScriptTemplate::UrduDramaSerial;
}

// Drops the state tied to the old document: open views, the serial, the cut episode and the path.
// It does not touch the editor, yet it lays out the pages at its end, so the new script has to be
// in app.editor before the call.
void reset_for_new_script(App& app) {
    app.document.deleted_version.reset();
    app.document.compare_view.reset();
    app.main.report_open = false;
    app.document.serial.reset();
    app.document.cut_episode.reset();
    // The number goes up with each new document, so one noted earlier no longer matches the
    // current one.
    app.document.document_generation += 1;
    // Without a path the new script belongs to no file yet, so the old file is no longer the one
    // it would be saved to.
    app.document.document_path.reset();
    // The file left behind is free for another copy of the program to write.
    if (app.document.recovery_file)
        documents::hold_document(app.document.recovery_file->parent_path(), std::nullopt);
    app.pages.scroll_y = 0;
    pages::repaginate(app);
}

// The order matters: the editor is replaced first, then the old document's state is cleared and
// the pages are laid out, and the serial is set last. The returned task still has to be run by the
// caller.
Task install_template_script(App& app, ScriptTemplate t) {
    core::Script script = new_script_from_template(t);
    // The caret is worked out before the script is moved into the editor, because the moved-from
    // script can no longer be relied on.
    const std::size_t caret = template_caret_block(script);
    app.editor = editor::Editor(std::move(script));
    app.editor.set_caret(caret, 0, editor::SelectMode::Move);
    // What belonged to the old document goes with it.
    app.document.episode_digests.clear();
    // The digests, the autosave mark, the completion and the find matches all refer to the old
    // text, and would point at blocks or revisions that the new editor does not have.
    app.document.autosaved_revision.reset();
    app.completion = CompletionState{};
    app.find.matches.clear();
    app.find.current.reset();
    app.pages.scroll_y = 0;
    reset_for_new_script(app);
    pages::invalidate_page_rasters(app);
    // This has to follow reset_for_new_script, which clears the serial; set any earlier, it would
    // be lost.
    if (template_is_serial(t))
        app.document.serial = store::Serial{{}, {}, 0, 1};
    return pages::scroll_pages_task(0.0f);
}

// Each entry gives x, width, gap and style. x and width are shares of the text width, so {0.4,
// 0.2} runs from 40 to 60 percent and is centred; the gap is in pixels at a thumbnail width of 78.
std::vector<ThumbnailLine> thumbnail_lines(ScriptTemplate t) {
    using L = ThumbnailLine;
    // Takes the list by value and sets the direction of each line by its position, so the shared
    // screenplay list can be passed in and stays unchanged.
    auto with_rtl = [](std::vector<L> lines, auto rtl_of) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i].rtl = rtl_of(i) ? 1 : 0;
        return lines;
    };
    // Also serves the Urdu script, mirrored, and is the answer for a value that matches no case.
    const std::vector<L> screenplay{{0, 0.5f, 0, 0},     {0, 1.0f, 5, 1},     {0, 0.72f, 0, 1},
                                    {0.4f, 0.2f, 5, 0},  {0.22f, 0.55f, 0, 1}, {0.22f, 0.36f, 0, 1},
                                    {0, 0.94f, 5, 1},    {0, 0.5f, 0, 1},     {0.4f, 0.18f, 5, 0},
                                    {0.22f, 0.5f, 0, 1}};
    switch (t) {
    case ScriptTemplate::Screenplay:
        return screenplay;
    case ScriptTemplate::UrduScript:
        return with_rtl(screenplay, [](std::size_t) { return true; });
    case ScriptTemplate::ShortFilm:
        return {{0, 0.22f, 0, 0},    {0, 0.5f, 5, 0},      {0, 1.0f, 5, 1}, {0, 0.66f, 0, 1},
                {0.4f, 0.2f, 5, 0},  {0.22f, 0.52f, 0, 1}, {0, 0.86f, 5, 1}, {0.78f, 0.22f, 7, 0}};
    case ScriptTemplate::TvSeries:
        return {{0.4f, 0.2f, 0, 0}, {0, 0.5f, 6, 0},      {0, 1.0f, 5, 1}, {0, 0.6f, 0, 1},
                {0.4f, 0.2f, 5, 0}, {0.22f, 0.5f, 0, 1}, {0.3f, 0.4f, 7, 0}};
    // All four bars are centred, for example 0.38 + 0.24 / 2 = 0.5, so mirroring does not move
    // them. The first gap of 26 starts them well below the top of the page.
    case ScriptTemplate::UrduDramaSerial:
        return with_rtl({{0.3f, 0.4f, 26, 0}, {0.38f, 0.24f, 8, 1}, {0.4f, 0.2f, 3, 1},
                         {0.42f, 0.16f, 9, 2}},
                        [](std::size_t) { return true; });
    case ScriptTemplate::Bilingual:
        // An English scene, then an Urdu one.
        return with_rtl({{0, 0.5f, 0, 0}, {0, 1.0f, 5, 1}, {0, 0.6f, 0, 1}, {0.4f, 0.2f, 5, 0},
                         {0.22f, 0.55f, 0, 1}, {0.22f, 0.38f, 0, 1}, {0, 0.5f, 6, 0},
                         {0, 1.0f, 5, 1}, {0, 0.7f, 0, 1}},
                        [](std::size_t i) { return i >= 4; });
    }
    return screenplay;
}

// Gives two elements for each line, a spacer and then the bar, so the result is twice as long as
// the list. The spacing of the enclosing column falls on both sides of the spacer: at scale 1 with
// a spacing of 2.5, a gap of 5 leaves 10 px between two bars, and a gap of 0 leaves 5.
std::vector<ui::Element> thumbnail_line_elements(const std::vector<ThumbnailLine>& lines,
                                                 const ThumbnailMeasures& m) {
    std::vector<ui::Element> out;
    for (const ThumbnailLine& line : lines) {
        // Keeps a larger style inside the two bar tables by treating it as the faintest one.
        const std::size_t style = std::min<std::size_t>(line.style, 2);
        out.push_back(ui::space(ui::Length::fill(), ui::Length(line.gap * m.scale)));
        // Mirrors the bar within the text width, measuring x from the right edge: x 0.22 and width
        // 0.55 give 0.23 from the left.
        const float x = line.rtl ? 1 - line.x - line.width : line.x;
        ui::ContainerStyle bar;
        bar.background = at(m.ink, bar_opacity[style]);
        bar.border.radius = 1;
        // The outer container fills the row and pushes the bar into place with its left padding.
        // At width 78 a left-to-right page has a margin of 14.04 and a text width of 55.38, so x
        // 0.4 starts at about 36.2 px. The bar's thickness is not scaled, so it stays visible on
        // small cards.
        out.push_back(ui::container(ui::container(ui::space())
                                        .width(ui::Length(line.width * m.text_width))
                                        .height(ui::Length(bar_thickness[style]))
                                        .style(bar))
                          .width(ui::Length::fill())
                          .padding(ui::Padding(0, 0, 0, m.margin + x * m.text_width)));
    }
    return out;
}

// The factors are height over width, 297/210 for A4 and 11/8.5 for US Letter. A width of 78 gives
// about 110.3 and 100.9 px. The choice has to agree with the paper set in
// new_script_from_template.
float thumbnail_height(ScriptTemplate t, float w) {
    const bool a4 = is_urdu_template(t) || t == ScriptTemplate::Bilingual;
    return w * (a4 ? 1.4142857f : 1.2941177f);
}

// Draws a small sheet of paper with the template's bars on it. The paper and ink are fixed colours
// and do not come from the palette, so the page stays white in every palette but sepia.
ui::Element template_thumbnail(ScriptTemplate t, float w, PaletteIndex palette) {
    const bool sepia = palette == PaletteIndex::Sepia;
    ThumbnailMeasures m;
    m.scale = w / 78;
    m.text_width = w - 0.18f * w - 0.11f * w;
    // The margins are 18 and 11 percent of the width, with the wide one at the side where reading
    // starts. Only the left one is stored; the right one is what the text width leaves over, so
    // Urdu pages get the narrow margin on the left.
    m.margin = is_urdu_template(t) ? 0.11f * w : 0.18f * w;
    m.ink = sepia ? ui::Color{0.18039216f, 0.13725491f, 0.09019608f, 1}
                  : ui::Color{0.10588235f, 0.12156863f, 0.15294118f, 1};
    ui::ContainerStyle page;
    page.background = sepia ? ui::Color{0.97254902f, 0.94117647f, 0.87058824f, 1}
                            : ui::Color{1, 1, 1, 1};
    page.border.radius = 2;
    page.shadow = ui::Shadow{ui::Color{0, 0, 0, 0.18f}, ui::Vector{0, 1}, 4};
    return ui::container(ui::column(thumbnail_line_elements(thumbnail_lines(t), m))
                             .spacing(2.5f * m.scale)
                             .width(ui::Length::fill()))
        .width(ui::Length(w))
        .height(ui::Length(thumbnail_height(t, w)))
        .padding(ui::Padding(0.1f * w, 0, 0, 0))
        .style(page);
}

// The index must be the position in the whole list of templates, as it forms the id and is
// compared with env.highlight. The box and texts take their colours from the current palette,
// while the thumbnail uses the palette index in env.
ui::Element template_card(ScriptTemplate t, std::size_t index, const TemplateCardEnv& env) {
    const Palette& p = palette();
    const bool rtl = env.rtl;
    ui::ContainerStyle box;
    box.background = p.input_background;
    box.border.radius = 8;
    ui::Element thumbnail = ui::container(template_thumbnail(t, env.thumbnail_width, env.palette))
                                .width(ui::Length::fill())
                                .height(ui::Length(env.box_height))
                                .align_x(ui::Alignment::Center)
                                .align_y(ui::Alignment::Center)
                                .style(box);
    const ui::Alignment side = rtl ? ui::Alignment::End : ui::Alignment::Start;
    ui::Element name = ui::container(bilingual_strong_text_str(template_name(t, rtl), 13, p.text))
                           .width(ui::Length::fill())
                           .clip(true)
                           .align_x(side);
    ui::Element description =
        bilingual_wrapped_label(template_description(t, rtl), 11, p.text_faint, 150);
    // The height is fixed for each language, so the cards of a row end level however many lines
    // their descriptions take. Urdu rows are taller and get 104 px where English gets 62.
    ui::Element texts = ui::column(std::move(name), std::move(description))
                            .spacing(3)
                            .padding(ui::Padding(0, 4))
                            .width(ui::Length::fill())
                            .height(ui::Length(rtl ? 104.0f : 62.0f))
                            .align_x(side);
    // Equal portions give the cards of a row the same width.
    return ui::button(ui::column(std::move(thumbnail), std::move(texts)).spacing(10))
        .id("template-card-" + std::to_string(index))
        .width(ui::Length::fill_portion(1))
        .padding(8)
        .style(style_template_card(index == env.highlight))
        .on_press(Message(Message::NewScriptFromTemplate{t}));
}

// Adds the cards of one row to out and keeps what is already there. The span must hold just the
// templates of row env.row, because the index is counted from it: row 1 with a row width of 3
// gives its third card the index 5.
void new_script_template_rows(std::span<const ScriptTemplate> templates,
                              const TemplateCardEnv& env, std::vector<ui::Element>& out) {
    for (std::size_t i = 0; i < templates.size(); ++i)
        out.push_back(template_card(templates[i], env.row * env.row_width + i, env));
}

} // namespace darv::app::overlays
