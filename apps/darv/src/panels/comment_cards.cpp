/*
 * Draws one comment as a pressable card: scene line, optional quote, the comment's text, and a
 * footer with the date and three icon buttons. The scene line is found by walking back from the
 * commented block to the nearest heading. The card keeps no state of its own; its presses become
 * messages that name the comment by block and ordinal. Those are positions, not lasting ids, so a
 * card has to be built from the script as it stands.
 */
#include "panels/comment_cards.h"

#include "app/message.h"
#include "kit/chips.h"
#include "kit/count_labels.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"

#include <darv/core/heading.h>
#include <darv/core/lang.h>
#include <darv/core/text.h>

namespace darv::app::panels {

namespace {

// Positions in the interface text table of the labels given to the footer's four kinds of button.
enum Slot : std::size_t { resolve = 105, reopen = 106, edit = 107, remove = 108 };

// Joins the paths and the shared SVG frame into one literal at compile time, so the argument must
// consist of string literals.
#define DARV_CARD_ICON(paths)                                                                      \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 20\" fill=\"none\" "              \
    "stroke=\"black\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" \
    paths "</svg>"

const ui::SvgHandle& resolve_icon() {
    // A function-local static: the handle is made on the first call, and later calls return the
    // same one.
    static const ui::SvgHandle h =
        ui::SvgHandle::from_memory(DARV_CARD_ICON("<path d=\"m5 10.5 3.25 3.25L15 7\"/>"));
    return h;
}
const ui::SvgHandle& reopen_icon() {
    static const ui::SvgHandle h = ui::SvgHandle::from_memory(
        DARV_CARD_ICON("<path d=\"M7.5 5.25 4 8.75l3.5 3.5\"/>"
                       "<path d=\"M4 8.75h7.75a4.25 4.25 0 0 1 0 8.5H9\"/>"));
    return h;
}
const ui::SvgHandle& edit_icon() {
    static const ui::SvgHandle h = ui::SvgHandle::from_memory(DARV_CARD_ICON(
        "<path d=\"M12.6 4.4a1.6 1.6 0 0 1 2.3 0l.7.7a1.6 1.6 0 0 1 0 2.3L7.9 15.1l-3.4.9.9-3.4Z\"/>"
        "<path d=\"m11.5 5.5 3 3\"/>"));
    return h;
}
const ui::SvgHandle& delete_icon() {
    static const ui::SvgHandle h = ui::SvgHandle::from_memory(DARV_CARD_ICON(
        "<path d=\"M3.75 5.75h12.5\"/>"
        "<path d=\"M8.25 5.75V4.5c0-.55.45-1 1-1h1.5c.55 0 1 .45 1 1v1.25\"/>"
        "<path d=\"M5.25 5.75l.7 9.6c.07.92.83 1.65 1.75 1.65h4.6c.92 0 1.68-.73 1.75-1.65l.7-9.6\"/>"
        "<path d=\"M8.5 9v4.75\"/>"
        "<path d=\"M11.5 9v4.75\"/>"));
    return h;
}

#undef DARV_CARD_ICON

} // namespace

std::string comment_card_id(std::uint64_t block, std::uint64_t ordinal) {
    return "comment-card-" + std::to_string(block) + "-" + std::to_string(ordinal);
}

std::string comment_scene_line(const std::vector<core::Block>& blocks, std::uint64_t block) {
    // Without this check, size() - 1 below would wrap around to a huge index.
    if (blocks.empty())
        return {};
    // Starts one past the clamped block and decrements in the test, so the body sees the block
    // itself first and index 0 last, with no unsigned underflow. With 5 blocks and block 9, the
    // body runs for 4, 3, 2, 1 and 0.
    for (std::size_t i = std::min<std::size_t>(block, blocks.size() - 1) + 1; i-- > 0;) {
        if (blocks[i].kind != core::BlockKind::SceneHeading)
            continue;
        // The nearest heading decides, whether or not it can be parsed; an earlier heading is not
        // tried in its stead.
        std::optional<core::HeadingParts> parts = core::parse_scene_heading(blocks[i].text);
        if (parts && !parts->place.empty())
            return core::to_upper(parts->place);
        return core::to_upper(core::trim_white_space(blocks[i].text));
    }
    return {};
}

void view_icon_rows(std::vector<ui::Element>& out, const core::Comment& comment,
                    std::uint64_t block, std::uint64_t ordinal, bool urdu,
                    const std::vector<core::Block>& blocks) {
    // Each call walks back through the blocks for the scene line. A caller that already has the
    // line can use comment_card directly.
    out.push_back(comment_card(comment, block, ordinal, urdu, comment_scene_line(blocks, block)));
}

ui::Element comment_card(const core::Comment& comment, std::uint64_t block, std::uint64_t ordinal,
                         bool urdu, const std::string& scene_line) {
    const Palette& p = palette();
    const UiText& t = ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English);

    std::vector<ui::Element> lines;
    lines.push_back(align_start_end(urdu, bilingual_label(scene_line, 11, p.text_faint, true)));
    // A comment made without a selection has no quote and gets no quote line. The quotation marks
    // are added for display and are not part of the stored text.
    if (!comment.quote.empty())
        lines.push_back(align_start_end(
            urdu, bilingual_label("\u201C" + comment.quote + "\u201D", 12, p.text_faint, false)));
    lines.push_back(align_start_end(
        urdu, bilingual_label(comment.text, 13, comment.resolved ? p.text_faint : p.text, false)));

    const std::string day = date_label_relative(urdu, comment.day);
    ui::Text date = bilingual_text(day, 11).color(p.text_faint);
    // The label's own direction is tested, not the `urdu` flag, so the Inter font is set only on a
    // date that reads left to right.
    if (core::text_direction(day) == core::Direction::Ltr)
        date.font(inter(ui::Weight::Medium));
    std::vector<ui::Element> footer;
    footer.push_back(std::move(date));
    footer.push_back(ui::horizontal_space());
    // One of the two buttons is shown. Its message carries the wanted state rather than a toggle,
    // so handling it twice has the same result as once.
    if (comment.resolved)
        footer.push_back(icon_button(urdu, reopen_icon(), t.get(reopen), false,
                                     Message(Message::SetCommentResolved{block, ordinal, false})));
    else
        footer.push_back(icon_button(urdu, resolve_icon(), t.get(resolve), false,
                                     Message(Message::SetCommentResolved{block, ordinal, true})));
    footer.push_back(icon_button(urdu, edit_icon(), t.get(edit), false,
                                 Message(Message::EditComment{block, ordinal})));
    footer.push_back(icon_button(urdu, delete_icon(), t.get(remove), true,
                                 Message(Message::DeleteComment{block, ordinal})));
    lines.push_back(reading_row(urdu, std::move(footer)).spacing(2).align_y(ui::Alignment::Center));

    ui::Element card = ui::container(ui::column(std::move(lines)).spacing(4).width(ui::Length::fill()))
                           .padding(ui::Padding(10, 12))
                           .width(ui::Length::fill())
                           .style(style_card);
    // A press on the card sends only the block, since it leads to the paragraph; the footer's
    // buttons also need the ordinal.
    return ui::mouse_area(std::move(card))
        .on_press(Message(Message::GoToComment{block}))
        .interaction(ui::Interaction::Pointer)
        .id(comment_card_id(block, ordinal));
}

} // namespace darv::app::panels
