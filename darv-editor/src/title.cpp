// Title-page fields and character notes: changed in place outside the undo history, each
// change advancing the change count so the document counts as changed.

#include "darv/editor/title.h"

#include "darv/editor/editor.h"
#include "offsets.h"

#include <darv/core/emphasis.h>
#include <darv/core/scene_labels.h>
#include <darv/core/text.h>

#include <algorithm>
#include <array>

namespace darv::editor {
namespace {

// The order here is the rank that title_key_position returns and set_title_field inserts by, so
// reordering the names changes where new fields land.
constexpr std::array<std::string_view, 6> title_keys = {"Title",  "Credit",     "Author",
                                                        "Source", "Draft date", "Contact"};

bool is_blank(std::string_view text) {
    return core::trim_white_space(text).empty();
}

} // namespace

std::optional<std::size_t> title_key_position(std::string_view key) {
    for (std::size_t i = 0; i < title_keys.size(); ++i) {
        if (core::ascii_eq_ignore_case(title_keys[i], key)) {
            return i;
        }
    }
    return std::nullopt;
}

// Treats the change from old to new text as one replaced stretch, so marks outside it survive. For
// "The Cat" becoming "The Big Cat" the common beginning is 4 bytes and the common ending 3:
// nothing is deleted, and 4 bytes are inserted at 4.
std::vector<core::Mark> carry_marks(std::string_view old_text, const std::vector<core::Mark>& marks,
                                    std::string_view new_text) {
    // 1. The common beginning, whole characters only.
    std::size_t a = 0;
    while (a < old_text.size() && a < new_text.size()) {
        core::DecodedChar o = core::decode_utf8(old_text, a);
        core::DecodedChar n = core::decode_utf8(new_text, a);
        // The raw bytes are compared too, so different bytes that decode to the same code point do
        // not count as common.
        if (o.code_point != n.code_point || o.length != n.length ||
            old_text.substr(a, o.length) != new_text.substr(a, n.length)) {
            break;
        }
        a += o.length;
    }
    // 2. The common ending, never reaching into the common beginning of either text.
    std::size_t s = 0;
    // Both limits leave out the first a bytes. From "aa" to "aaa" the beginning takes 2 bytes and
    // the ending none; without the limit the same bytes would count twice and the middle's length
    // would wrap below zero.
    while (s < old_text.size() - a && s < new_text.size() - a) {
        core::DecodedChar o = core::decode_utf8_before(old_text, old_text.size() - s);
        core::DecodedChar n = core::decode_utf8_before(new_text, new_text.size() - s);
        if (o.length != n.length || o.length > old_text.size() - a - s ||
            n.length > new_text.size() - a - s ||
            old_text.substr(old_text.size() - s - o.length, o.length) !=
                new_text.substr(new_text.size() - s - n.length, n.length)) {
            break;
        }
        s += o.length;
    }
    // 3. The changed middle counts as deleted, the new middle as inserted at a.
    std::vector<core::Mark> kept = core::marks_after_delete(marks, a, old_text.size() - s);
    return core::marks_after_insert(kept, a, new_text.size() - a - s);
}

// A blank value removes the field, and an unchanged value leaves the change count alone. Key and
// value are repaired before the lookup, so the comparison is with text in the form it is stored.
void Editor::set_title_field(std::string_view raw_key, std::string_view raw_value) {
    const std::string key = valid_utf8(raw_key);
    const std::string value = valid_utf8(raw_value);
    std::vector<core::TitleField>& fields = m_script.title.fields;
    core::TitleField* field = m_script.title.field(key);
    if (field) {
        if (is_blank(value)) {
            fields.erase(fields.begin() + (field - fields.data()));
            ++m_change_count;
        } else if (field->value != value) {
            // The marks are carried first, while the field still holds the old value they refer
            // to.
            field->marks = carry_marks(field->value, field->marks, value);
            field->value = std::string(value);
            ++m_change_count;
        }
        return;
    }
    if (is_blank(value)) {
        return;
    }
    core::TitleField created{std::string(key), std::string(value), {}};
    auto place = fields.end();
    // A known key goes before the first field of higher rank: "Author" added to "Title" and
    // "Contact" lands between them. Fields with unknown keys are passed over in that search, and a
    // new unknown key goes to the end.
    if (std::optional<std::size_t> position = title_key_position(key)) {
        place = std::find_if(fields.begin(), fields.end(), [&](const core::TitleField& other) {
            std::optional<std::size_t> theirs = title_key_position(other.key);
            return theirs && *theirs > *position;
        });
    }
    fields.insert(place, std::move(created));
    ++m_change_count;
}

// The name is reduced to its character key before the lookup, and a name that leaves no key is
// ignored. An existing profile keeps its stored name; only its note changes.
void Editor::set_character_note(std::string_view raw_name, std::string_view raw_note) {
    const std::string name = valid_utf8(raw_name);
    const std::string note = valid_utf8(raw_note);
    std::string_view key = core::trim_white_space(core::character_key(name));
    if (key.empty()) {
        return;
    }
    std::vector<core::Profile>& profiles = m_script.profiles;
    auto profile = std::find_if(profiles.begin(), profiles.end(), [&](const core::Profile& p) {
        return core::upper_eq(p.name, key);
    });
    // A blank note removes the whole profile, and counts as a change only if there was one.
    if (is_blank(note)) {
        if (profile != profiles.end()) {
            profiles.erase(profile);
            ++m_change_count;
        }
        return;
    }
    if (profile != profiles.end()) {
        if (profile->note != note) {
            profile->note = std::string(note);
            ++m_change_count;
        }
        return;
    }
    profiles.push_back(core::Profile{std::string(key), std::string(note)});
    ++m_change_count;
}

} // namespace darv::editor
