/*
 * Joins catalogue fragments and values into one message, isolating each value first and adding the
 * direction mark last, so the mark opens the finished text.
 */
#include "kit/ui_message.h"

namespace darv::app {

std::string isolate_value(std::string_view value) {
    if (value.empty())
        return {};
    std::string out;
    // Each isolate character takes three bytes in UTF-8, hence six more.
    out.reserve(value.size() + 6);
    out += first_strong_isolate;
    out += value;
    out += pop_directional_isolate;
    return out;
}

std::string in_interface_direction(UiLanguage language, std::string text) {
    const std::string_view mark =
        language == UiLanguage::Urdu ? right_to_left_mark : left_to_right_mark;
    if (std::string_view(text).starts_with(mark))
        return text;
    return std::string(mark) + text;
}

std::string ui_message(const UiText& text, std::size_t first_slot,
                       std::initializer_list<std::string_view> values) {
    std::string out(text.get(first_slot));
    std::size_t slot = first_slot;
    // Two values from slot 600 read fragments 600, 601 and 602.
    for (std::string_view value : values) {
        out += isolate_value(value);
        out += text.get(++slot);
    }
    return in_interface_direction(text.language(), std::move(out));
}

} // namespace darv::app
