/*
 * Words the count label from the editor's total and its selection, and builds link-style buttons
 * by filling a ButtonSpec for ui_button.
 */
#include "kit/word_count.h"

#include "app/counts.h"
#include "app/state.h"
#include "kit/buttons.h"

#include <darv/core/scene_labels.h>

namespace darv::app {

std::uint64_t count_words(std::string_view text) {
    return core::word_count(text);
}

std::string word_count_label(const App& app) {
    const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
    const editor::Editor& editor = app.editor;
    // The editor keeps its total until the next edit; only a selection costs a count here.
    const std::uint64_t total = editor.word_count();
    const auto& selection = editor.selection();
    // An anchor level with the caret means nothing is selected, so the total stands alone.
    if (selection.anchor == selection.caret)
        return words_label(urdu, total);
    // The selected text is counted again on every call, so the cost grows with the selection.
    return words_of_label(urdu, count_words(editor.selected_text()), total);
}

ui::Element link_button(bool rtl, std::string_view label, std::any on_press) {
    ButtonSpec spec;
    spec.label = std::string(label);
    spec.on_press = std::move(on_press);
    spec.rtl = rtl;
    spec.variant = ButtonVariant::AccentLink;
    return ui_button(std::move(spec));
}

} // namespace darv::app
