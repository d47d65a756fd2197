#include "kit/word_count.h"

#include "kit/buttons.h"
#include "kit/count_labels.h"
#include "kit/text.h"

namespace darv::app {

std::uint64_t count_words(std::string_view text) {
    std::uint64_t words = 0;
    bool in_word = false;
    for (char32_t c : code_points(text)) {
        bool blank = is_white_space(c);
        if (!blank && !in_word)
            ++words;
        in_word = !blank;
    }
    return words;
}

std::string word_count_label(UiLanguage language, std::uint64_t total,
                             std::optional<std::string_view> selected_text) {
    const UiText& t = UiText::of(language);
    const bool urdu = language == UiLanguage::Urdu;
    std::string label;
    if (!selected_text) {
        label += t.get(497);
        label += count_digits(urdu, total);
        label += t.get(498);
        return label;
    }
    label += t.get(74);
    label += count_digits(urdu, count_words(*selected_text));
    label += t.get(75);
    label += count_digits(urdu, total);
    label += t.get(76);
    return label;
}

std::string word_count_label(UiLanguage language, const editor::Editor& editor) {
    const auto& selection = editor.selection();
    if (selection.anchor == selection.caret)
        return word_count_label(language, editor.word_count(), std::nullopt);
    std::string selected = editor.selected_text();
    return word_count_label(language, editor.word_count(), selected);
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
