#include "panels/notes_area.h"

#include "app/message.h"
#include "field/text_field.h"
#include "kit/styles.h"
#include "kit/text.h"

#include <darv/core/lang.h>
#include <darv/core/text.h>

#include <algorithm>
#include <variant>

namespace darv::app::panels {

namespace {

// The side editors show their text in the one-line text field until the multi-line area
// widget is in the tree. The field publishes its whole new text with every edit, which reaches
// the handlers as a paste of that text; while this holds, a paste replaces the whole content.
constexpr bool whole_text_pastes = true;

bool has_selection(const AreaContent& a) {
    return a.anchor && *a.anchor != a.cursor;
}

std::size_t clamp_to_text(const AreaContent& a, std::size_t at) {
    return core::floor_char_boundary(a.text, std::min(at, a.text.size()));
}

void delete_selection(AreaContent& a) {
    std::size_t from = clamp_to_text(a, std::min(*a.anchor, a.cursor));
    std::size_t to = clamp_to_text(a, std::max(*a.anchor, a.cursor));
    a.text.erase(from, to - from);
    a.cursor = from;
    a.anchor.reset();
}

void insert(AreaContent& a, std::string_view text) {
    if (has_selection(a))
        delete_selection(a);
    a.anchor.reset();
    a.cursor = clamp_to_text(a, a.cursor);
    std::string clean = core::valid_utf8(text);
    a.text.insert(a.cursor, clean);
    a.cursor += clean.size();
}

std::size_t line_start(const std::string& text, std::size_t at) {
    std::size_t nl = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    return nl == std::string::npos ? 0 : nl + 1;
}

std::size_t line_end(const std::string& text, std::size_t at) {
    std::size_t nl = text.find('\n', at);
    return nl == std::string::npos ? text.size() : nl;
}

std::size_t moved(const std::string& text, std::size_t at, AreaMotion motion) {
    switch (motion) {
    case AreaMotion::Left:
        return core::previous_grapheme_boundary(text, at);
    case AreaMotion::Right:
        return core::next_grapheme_boundary(text, at);
    case AreaMotion::WordLeft: {
        std::vector<std::size_t> b = core::word_boundaries(text);
        auto it = std::lower_bound(b.begin(), b.end(), at);
        return it == b.begin() ? 0 : *std::prev(it);
    }
    case AreaMotion::WordRight: {
        std::vector<std::size_t> b = core::word_boundaries(text);
        auto it = std::upper_bound(b.begin(), b.end(), at);
        return it == b.end() ? text.size() : *it;
    }
    case AreaMotion::LineStart:
        return line_start(text, at);
    case AreaMotion::LineEnd:
        return line_end(text, at);
    case AreaMotion::Up:
    case AreaMotion::PageUp: {
        std::size_t start = line_start(text, at);
        if (start == 0)
            return 0;
        std::size_t prev = line_start(text, start - 1);
        return std::min(prev + (at - start), start - 1);
    }
    case AreaMotion::Down:
    case AreaMotion::PageDown: {
        std::size_t start = line_start(text, at);
        std::size_t end = line_end(text, at);
        if (end == text.size())
            return text.size();
        return std::min(end + 1 + (at - start), line_end(text, end + 1));
    }
    case AreaMotion::DocumentStart:
        return 0;
    case AreaMotion::DocumentEnd:
        return text.size();
    }
    return at;
}

struct Apply {
    AreaContent& a;

    bool operator()(const AreaAction::Move& m) const {
        if (has_selection(a) && (m.motion == AreaMotion::Left || m.motion == AreaMotion::Right)) {
            std::size_t lo = std::min(*a.anchor, a.cursor), hi = std::max(*a.anchor, a.cursor);
            a.cursor = m.motion == AreaMotion::Left ? lo : hi;
        } else {
            a.cursor = moved(a.text, clamp_to_text(a, a.cursor), m.motion);
        }
        a.anchor.reset();
        return false;
    }
    bool operator()(const AreaAction::Extend& m) const {
        if (!a.anchor)
            a.anchor = a.cursor;
        a.cursor = moved(a.text, clamp_to_text(a, a.cursor), m.motion);
        return false;
    }
    bool operator()(const AreaAction::SelectWord&) const { return false; }
    bool operator()(const AreaAction::SelectLine&) const {
        a.anchor = line_start(a.text, clamp_to_text(a, a.cursor));
        a.cursor = line_end(a.text, a.cursor);
        return false;
    }
    bool operator()(const AreaAction::SelectAll&) const {
        a.anchor = 0;
        a.cursor = a.text.size();
        return false;
    }
    bool operator()(const AreaAction::Click&) const { return false; }
    bool operator()(const AreaAction::DoubleClick&) const { return false; }
    bool operator()(const AreaAction::TripleClick&) const { return false; }
    bool operator()(const AreaAction::Drag&) const { return false; }
    bool operator()(const AreaAction::Scroll&) const { return false; }
    bool operator()(const AreaAction::Insert& i) const {
        std::string before = a.text;
        insert(a, i.character);
        return a.text != before;
    }
    bool operator()(const AreaAction::Paste& p) const {
        std::string before = a.text;
        if (whole_text_pastes) {
            a.text.clear();
            a.cursor = 0;
            a.anchor.reset();
        }
        insert(a, p.text);
        return a.text != before;
    }
    bool operator()(const AreaAction::NewLine&) const {
        insert(a, "\n");
        return true;
    }
    bool operator()(const AreaAction::DeleteBackward&) const {
        if (has_selection(a)) {
            delete_selection(a);
            return true;
        }
        a.anchor.reset();
        std::size_t at = clamp_to_text(a, a.cursor);
        if (at == 0)
            return false;
        std::size_t from = core::previous_grapheme_boundary(a.text, at);
        a.text.erase(from, at - from);
        a.cursor = from;
        return true;
    }
    bool operator()(const AreaAction::DeleteForward&) const {
        if (has_selection(a)) {
            delete_selection(a);
            return true;
        }
        a.anchor.reset();
        std::size_t at = clamp_to_text(a, a.cursor);
        if (at >= a.text.size())
            return false;
        std::size_t to = core::next_grapheme_boundary(a.text, at);
        a.text.erase(at, to - at);
        a.cursor = at;
        return true;
    }
};

} // namespace

bool apply_area_action(AreaContent& area, const AreaAction& action) {
    return std::visit(Apply{area}, action.value);
}

void empty_area(AreaContent& area) {
    area = AreaContent{};
}

void load_area(App& app, PendingArea kind, std::string_view text) {
    AreaContent* area = nullptr;
    switch (kind) {
    case PendingArea::SceneNote: area = &app.side.scene_note_area; break;
    case PendingArea::TitleContact: area = &app.side.contact_area; break;
    case PendingArea::Profile: area = &app.side.profile_area; break;
    case PendingArea::Comment: area = &app.side.comment_area; break;
    }
    empty_area(*area);
    if (text.empty())
        return;
    app.side.pending_text = std::string(text);
    app.side.pending_text_area = kind;
}

std::string stored_area_text(std::string_view text) {
    while (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    return std::string(text);
}

Task close_overlays(App& app) {
    SideEditors& side = app.side;
    side.scene_note_target.reset();
    side.profile_target.reset();
    side.comment_composer.block.reset();
    side.comment_composer.editing.reset();
    side.comment_composer.quote.reset();
    app.overlays.title_page_open = false;
    app.overlays.alternates_target.reset();
    app.overlays.rename.reset();
    return app.update(Message::CloseOverlays{});
}

bool area_reads_rtl(std::string_view text, bool urdu_interface) {
    core::Direction d = core::text_direction(text);
    return d == core::Direction::Rtl || (d == core::Direction::Neutral && urdu_interface);
}

ui::Element area_input(AreaInputSpec spec) {
    const std::string text = spec.content ? spec.content->text : std::string();
    TextField field = text_field(spec.placeholder, text);
    field.id(spec.id)
        .padding(spec.padding)
        .alignment(spec.right_to_left ? FieldAlignment::Right : FieldAlignment::Left)
        .style(style_text_input);
    if (spec.right_to_left)
        field.font(gulzar()).size(15.0f).line_height(ui::LineHeight::relative(2.4f));
    else
        field.font(inter()).size(13.0f).line_height(ui::LineHeight::relative(2.2f));
    auto on_edit = std::move(spec.on_edit);
    field.on_input([on_edit](std::string now) {
        return on_edit(AreaAction{AreaAction::Paste{std::move(now)}});
    });
    return ui::container(std::move(field))
        .height(ui::Length::fixed(spec.height))
        .width(ui::Length::fill());
}

} // namespace darv::app::panels
