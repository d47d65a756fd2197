/*
 * Turns numbers, names and states into finished interface text in English or Urdu, chosen by the
 * flag that the label functions take first. Integers go through count_text, usually by way of the
 * short helper n, while numbers that arrive as text go through localize_digits; the sentence
 * functions then join the results with fixed pieces. Some labels are built from others, so a
 * change to count_text, days_label or x_of_y_label shows up in several places. Apart from these,
 * system_prefers_urdu asks the platform for the user's languages, and the last function repairs
 * damaged UTF-8. No state is kept between calls.
 */
#include "app/counts.h"

#include "kit/ui_text.h"

#include <darv/core/lang.h>
#include <darv/platform/locale.h>

#include <cmath>
#include <limits>

namespace darv::app {

namespace {

// What one Ctrl+Z does after a replace across the serial: it undoes the change in every
// episode, for as long as the episode where it was made stays open.
constexpr std::size_t slot_undo_across_episodes = 310;
// Used in place of the slot above when exactly one episode was changed;
// replaced_across_serial_notice makes the choice.
constexpr std::size_t slot_undo_across_one_episode = 1100;

// Wraps a version text so a Latin version number stays whole inside Urdu text.
std::string isolate(std::string_view version) {
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Without them the dots and digits
    // of a version could be reordered by the right-to-left text around them. The two marks must
    // stay paired, or the isolate would run on to the end of the paragraph.
    return "\u2066" + std::string(version) + "\u2069";
}

// Takes views, so literals, arguments and temporary strings can be mixed without converting each
// one first. A temporary passed in the braces lives until the call has returned, by which time its
// characters have been copied into the result.
std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts)
        out.append(p);
    return out;
}

// Counts of the second value in a sentence use the same digits.
std::string n(bool urdu, std::uint64_t v) {
    // Going through count_text means that numbers inside sentences are grouped as well: 1500
    // appears as "1,500" in English.
    return count_text(urdu, v);
}

} // namespace

// Only the English form is grouped here. The Urdu form is exactly what core::number_text returns.
std::string count_text(bool urdu, std::uint64_t value) {
    if (urdu)
        return core::number_text(value, true);
    std::string digits = std::to_string(value);
    // Up to 999 there are at most three digits, so no separator can be needed.
    if (value < 1000)
        return digits;
    std::string out;
    const std::size_t len = digits.size();
    for (std::size_t i = 0; i < len; ++i) {
        // A comma goes before a digit when the digits from it to the end number a multiple of
        // three. For 1234567 that holds at i = 1, with six left, and at i = 4, with three left,
        // giving "1,234,567". The test on i stops 123456 from starting with a comma.
        if (i > 0 && (len - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// For values that are already text, such as page labels, scene labels and the time left in a
// sprint. Unlike count_text, it adds no grouping commas for English.
std::string localize_digits(bool urdu, std::string_view text) {
    return core::localized_digits(urdu, text);
}

// English percentages skip count_text and so have no commas: 1500 gives "1500%". Urdu uses U+066A,
// the Arabic percent sign.
std::string percent_label(bool urdu, std::uint64_t value) {
    return urdu ? core::number_text(value, true) + "\u066A" : std::to_string(value) + "%";
}

std::string page_eighths_label(bool urdu, float pages) {
    std::uint32_t e8 = 1;
    const double scaled = std::round(double(pages) * 8.0); // half away from zero
    // NaN has to be caught before the cast, because it fails both comparisons and converting it to
    // an integer is undefined. Zero, negative and very small lengths also end here as one eighth.
    if (std::isnan(scaled) || scaled < 1)
        e8 = 1;
    else if (scaled >= double(std::numeric_limits<std::uint32_t>::max()))
        e8 = std::numeric_limits<std::uint32_t>::max();
    else
        e8 = static_cast<std::uint32_t>(scaled);
    const std::uint32_t whole = e8 / 8;
    const std::uint32_t eighths = e8 % 8;
    // Whole pages carry no fraction, so 3.0 reads "3". The minimum of one eighth means this branch
    // never prints a zero.
    if (eighths == 0)
        return count_text(urdu, whole);
    std::string fraction = count_text(urdu, eighths) + "/" + count_text(urdu, 8);
    if (whole == 0)
        return fraction;
    // The gap keeps the two numbers apart, so that 2 and 2/8 cannot be read as 22/8. Urdu gets
    // U+2002, an en space, which is wider than the ordinary one.
    return count_text(urdu, whole) + (urdu ? "\u2002" : " ") + fraction;
}

std::string hour_label(bool urdu, unsigned hour) {
    // Wraps any hour onto the 24-hour clock, so 24 is midnight and 25 is 1 am.
    hour %= 24;
    if (!urdu) {
        if (hour == 0)
            return "midnight";
        if (hour == 12)
            return "noon";
        // Hours 0 and 12 have been answered above, so the remainder lies between 1 and 11 and can
        // be printed as it is: 15 gives "3 pm".
        return std::to_string(hour % 12) + (hour < 12 ? " am" : " pm");
    }
    // Urdu names the part of the day in place of am and pm: morning from 4 to 11, early afternoon
    // from 12 to 15, evening from 16 to 18, and night from 19 through to 3.
    std::string_view part = hour >= 4 && hour <= 11    ? "صبح"
                            : hour >= 12 && hour <= 15 ? "دوپہر"
                            : hour >= 16 && hour <= 18 ? "شام"
                                                       : "رات";
    // A twelve-hour dial has no zero, so midnight and noon both show 12 and are told apart by the
    // word for the part of the day.
    const unsigned dial = hour % 12 == 0 ? 12 : hour % 12;
    return std::string(part) + " " + core::number_text(dial, true) + " بجے";
}

// Builds both ends with hour_label. In Urdu a part of the day shared by both ends is said once:
// from 20 to 22 both begin with the word for night, so the second end keeps only its hour.
std::string writing_hours_label(bool urdu, unsigned start_hour, unsigned end_hour) {
    std::string start = hour_label(urdu, start_hour);
    std::string end = hour_label(urdu, end_hour % 24);
    if (!urdu)
        return "Most between " + start + " and " + end;
    // The part of the day is the text before the first space, so this relies on the Urdu layout of
    // hour_label. Putting the hour first there would break the comparison.
    const auto first_word = [](const std::string& s) { return s.substr(0, s.find(' ')); };
    if (first_word(start) == first_word(end) && end.find(' ') != std::string::npos)
        end = end.substr(end.find(' ') + 1);
    return "زیادہ تر " + start + " سے " + end + " تک";
}

std::string words_since_label(bool urdu, std::int64_t d) {
    if (d == 0)
        return urdu ? "اتنے ہی الفاظ جتنے اب" : "Same length as now";
    // The subtraction is done unsigned because negating the smallest int64_t would overflow.
    // Unsigned arithmetic wraps instead: for -5 the cast gives 2^64 - 5, and zero minus that is 5.
    const std::uint64_t magnitude = d > 0 ? std::uint64_t(d) : std::uint64_t(0) - std::uint64_t(d);
    if (urdu)
        return "اس کے بعد " + n(true, magnitude) + (d > 0 ? " الفاظ زیادہ" : " الفاظ کم");
    // The sign is written separately from the magnitude; U+2212 is the true minus sign, not a
    // hyphen.
    return (d > 0 ? "+" : "\u2212") + n(false, magnitude) + " words since";
}

// Has separate sentences for none, one and several, since the verb and the follow-up about the
// margin change with the count, not just the noun. The name is placed in curly quotes as given,
// with its digits unchanged.
std::string nothing_changed_label(bool urdu, std::uint64_t c, std::string_view name) {
    const std::string quoted = "“" + std::string(name) + "”";
    if (c == 0)
        return urdu ? quoted + " کے بعد کچھ نہیں بدلا۔" : "Nothing has changed since " + quoted + ".";
    if (c == 1)
        return urdu ? quoted + " کے بعد " + n(true, 1) + " پیراگراف بدلا، حاشیے میں نشان لگا دیا۔"
                    : "1 paragraph changed since " + quoted + ". It is marked in the margin.";
    return urdu ? quoted + " کے بعد " + n(true, c) + " پیراگراف بدلے، حاشیے میں نشان لگا دیے۔"
                : n(false, c) + " paragraphs changed since " + quoted +
                      ". They are marked in the margin.";
}

// Lists only the kinds of change that occurred, in a fixed order: 2, 0 and 1 give "2 rewritten  ·
// 1 cut". When all three counts are zero the result is an empty string.
std::string change_summary_label(bool urdu, std::uint64_t rewritten, std::uint64_t added,
                                 std::uint64_t cut) {
    // English needs one word for any count here, while the Urdu verb or adjective has a singular
    // and a plural form.
    struct Part {
        std::uint64_t count;
        std::string_view en, ur_one, ur_many;
    };
    const Part parts[] = {{rewritten, " rewritten", " بدلا", " بدلے"},
                          {added, " new", " نیا", " نئے"},
                          {cut, " cut", " نکالا", " نکالے"}};
    std::string out;
    for (const Part& p : parts) {
        if (p.count == 0)
            continue;
        // Testing the output rather than the position avoids a leading separator when the first
        // kinds were skipped.
        if (!out.empty())
            out += urdu ? "، " : "  ·  ";
        out += n(urdu, p.count) + std::string(urdu ? (p.count == 1 ? p.ur_one : p.ur_many) : p.en);
    }
    return out;
}

// The caller supplies the unit in both forms, already in the language the flag selects. Zero takes
// the plural, as it does in the other labels that compare with 1.
std::string ago_label(bool urdu, std::uint64_t count, std::string_view singular,
                      std::string_view plural) {
    return n(urdu, count) + " " + std::string(count == 1 ? singular : plural) +
           (urdu ? " پہلے" : " ago");
}

bool prefers_urdu(std::string_view name) {
    // Guards the two index reads below against empty and one-letter names.
    if (name.size() < 2)
        return false;
    // Folds ASCII letters by hand so that the result does not depend on the C locale. Only the
    // first two characters are compared, so "ur", "UR" and "ur_PK" all match.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return lower(name[0]) == 'u' && lower(name[1]) == 'r';
}

// Only the first language counts: a user who lists Urdu second gets false. An empty list is tested
// before front() is called and also gives false.
bool system_prefers_urdu() {
    const platform::SystemEnvironment env;
    const auto languages = platform::preferred_languages(env);
    return !languages.empty() && prefers_urdu(languages.front());
}

std::string days_label(bool urdu, std::uint64_t c) {
    return urdu ? n(true, c) + " دن" : n(false, c) + (c == 1 ? " day" : " days");
}
std::string longest_streak_label(bool urdu, std::uint64_t c) {
    return (urdu ? "سب سے لمبا سلسلہ " : "Longest ") + days_label(urdu, c);
}
std::string written_days_label(bool urdu, std::uint64_t c) {
    return urdu ? n(true, c) + " دن سے لگاتار لکھائی" : "Written " + n(false, c) + " days in a row";
}
std::string pages_label(bool urdu, std::uint64_t c) {
    return n(urdu, c) + (urdu ? (c == 1 ? " صفحہ" : " صفحات") : (c == 1 ? " page" : " pages"));
}
std::string scenes_label(bool urdu, std::uint64_t c) {
    return n(urdu, c) + (urdu ? (c == 1 ? " منظر" : " مناظر") : (c == 1 ? " scene" : " scenes"));
}
std::string speeches_label(bool urdu, std::uint64_t c) {
    return n(urdu, c) +
           (urdu ? (c == 1 ? " مکالمہ" : " مکالمے") : (c == 1 ? " speech" : " speeches"));
}
std::string alternate_count_label(bool urdu, std::uint64_t c) {
    return n(urdu, c) + (urdu ? " روپ" : (c == 1 ? " alternate" : " alternates"));
}
// One word is "1 word" / "۱ لفظ": a writer reads "1 words" as a fault, whichever the language.
std::string words_label(bool urdu, std::uint64_t c) {
    return n(urdu, c) + (urdu ? (c == 1 ? " لفظ" : " الفاظ") : (c == 1 ? " word" : " words"));
}
// The noun follows the second number, the total: "1 of 5 words", but "1 of 1 word".
std::string words_of_label(bool urdu, std::uint64_t a, std::uint64_t b) {
    return n(urdu, a) + (urdu ? " از " : " of ") + n(urdu, b) +
           (urdu ? (b == 1 ? " لفظ" : " الفاظ") : (b == 1 ? " word" : " words"));
}
std::string goal_words_label(bool urdu, std::uint64_t c) {
    return urdu ? "ہدف " + n(true, c) + " الفاظ" : "of " + n(false, c) + " words";
}
// The Urdu sentence names the goal before the words written, the reverse of English, so the two
// arguments swap places between the branches.
std::string goal_today_label(bool urdu, std::uint64_t w, std::uint64_t g) {
    return urdu ? "آج " + n(true, g) + " میں سے " + n(true, w)
                : n(false, w) + " of " + n(false, g) + " today";
}
std::string open_count_label(bool urdu, std::uint64_t c) {
    return n(urdu, c) + (urdu ? " باقی" : " open");
}
std::string minutes_estimate_label(bool urdu, std::uint64_t c) {
    return urdu ? "تقریباً " + n(true, c) + " منٹ" : "≈ " + n(false, c) + " min";
}
// Also supplies the number part of page_of_label and episode_of_label, so its wording is shared
// with them.
std::string x_of_y_label(bool urdu, std::uint64_t a, std::uint64_t b) {
    return n(urdu, a) + (urdu ? " از " : " of ") + n(urdu, b);
}
std::string page_of_label(bool urdu, std::uint64_t a, std::uint64_t b) {
    return (urdu ? "صفحہ " : "Page ") + x_of_y_label(urdu, a, b);
}
// The counterpart of page_of_label for page numbers that are text rather than integers.
std::string page_label_of(bool urdu, std::string_view a, std::string_view b) {
    return join({urdu ? "صفحہ " : "Page ", localize_digits(urdu, a), urdu ? " از " : " of ",
                 localize_digits(urdu, b)});
}
std::string page_ref_label(bool urdu, std::string_view label) {
    return (urdu ? "ص " : "p. ") + localize_digits(urdu, label);
}
std::string go_to_page_label(bool urdu, std::uint64_t c) {
    return urdu ? "صفحہ " + n(true, c) + " پر جائیں" : "Go to page " + n(false, c);
}
std::string episode_label(bool urdu, std::uint64_t c) {
    return (urdu ? "قسط " : "Episode ") + n(urdu, c);
}
std::string episode_of_label(bool urdu, std::uint64_t a, std::uint64_t b) {
    return (urdu ? "قسط " : "Episode ") + x_of_y_label(urdu, a, b);
}
// The names arrive as one finished piece of text, so the caller must say through the last flag
// whether it holds more than one episode. Its digits are not converted here.
std::string more_in_episode_label(bool urdu, std::uint64_t c, std::string_view names,
                                  bool several) {
    if (urdu)
        return join({several ? "اقساط " : "قسط ", names, " میں ", n(true, c), " اور"});
    return join({n(false, c), several ? " more in episodes " : " more in episode ", names});
}
std::string draft_label(bool urdu, std::uint64_t c, std::string_view text) {
    // Between Urdu digits a middle dot reads as the Urdu zero ("مسودہ ۱ · ۱۶" as "۱۶۰۱"); the
    // Urdu comma cannot be taken for a digit.
    return join({urdu ? "مسودہ " : "Draft ", n(urdu, c), urdu ? "، " : " · ", text});
}
// With locked numbers the action is worded as an omission, otherwise as a deletion.
// scene_omitted_notice makes the same distinction afterwards, so the two should be changed
// together.
std::string omit_scene_title(bool urdu, std::string_view label, bool locked) {
    const std::string l = localize_digits(urdu, label);
    if (urdu)
        return "منظر " + l + (locked ? " حذف کریں" : " مٹائیں");
    return (locked ? "Omit scene " : "Delete scene ") + l;
}
std::string scene_omitted_notice(bool urdu, std::string_view label, bool locked) {
    const std::string l = localize_digits(urdu, label);
    // The shortcut is Latin text inside an Urdu sentence, so it sits in the same isolate marks
    // that isolate() adds around versions.
    if (urdu)
        return "منظر " + l +
               (locked ? " حذف ہوا، باقی نمبر وہی رہے۔ \u2066Ctrl Z\u2069 سے واپس لائیں۔" : " مٹ گیا۔ \u2066Ctrl Z\u2069 سے واپس لائیں۔");
    return "Scene " + l +
           (locked ? " omitted; the others keep their numbers. Ctrl Z brings it back."
                   : " deleted. Ctrl Z brings it back.");
}
std::string marked_revision_notice(bool urdu, std::string_view colour) {
    return urdu ? join({"تبدیلیاں ", colour, " ترمیم میں نشان زد ہو رہی ہیں۔"})
                : join({"Changes are marked as the ", colour, " revision."});
}
std::string rename_done_notice(bool urdu, std::string_view o, std::string_view w, std::uint64_t c) {
    return urdu ? join({o, " کو ", w, " کر دیا گیا، ", n(true, c), " جگہوں پر"})
                : join({"Renamed ", o, " to ", w, " in ", n(false, c), " places"});
}
std::string replaced_count_notice(bool urdu, std::uint64_t c) {
    // "جگہ" alone reads "one place" beside any number; more than one is "جگہوں پر".
    return urdu ? n(true, c) + (c == 1 ? " جگہ پر بدل دیا گیا" : " جگہوں پر بدل دیا گیا")
                : "Replaced " + n(false, c);
}
std::string replaced_across_serial_notice(bool urdu, std::uint64_t c, std::uint64_t m) {
    // The ending comes from the interface text table. Nothing is inserted between the episode
    // count and the ending, so the table entry has to bring its own spacing and noun.
    const std::string_view ending =
        ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English)
            .get(m == 1 ? slot_undo_across_one_episode : slot_undo_across_episodes);
    return urdu ? n(true, c) + (c == 1 ? " جگہ پر بدل دیا گیا، " : " جگہوں پر بدل دیا گیا، ") +
                      n(true, m) + std::string(ending)
                : "Replaced " + n(false, c) + " times in " + n(false, m) + std::string(ending);
}
std::string kept_alternate_notice(bool urdu, std::uint64_t v) {
    // The kept line is numbered one below the total, so 3 versions read "alternate 2 of 3". The
    // test for zero stops the unsigned subtraction from wrapping to a huge number.
    const std::uint64_t kept = v == 0 ? 0 : v - 1;
    return urdu ? "روپ " + n(true, kept) + " از " + n(true, v) +
                      " کے طور پر محفوظ۔ اس کی جگہ نیا لکھیں؛ \u2066Ctrl Alt ←\u2069 اور \u2066Ctrl Alt →\u2069 سے ان میں بدلیں۔"
                : "Kept as alternate " + n(false, kept) + " of " + n(false, v) +
                      ". Write the new one over it; Ctrl Alt ← and Ctrl Alt → switch between them.";
}
std::string episode_added_notice(bool urdu, std::uint64_t c) {
    return urdu ? "قسط " + n(true, c) + " شامل ہو گئی، اس ڈرامے کے صفحے کی ترتیب اور سرورق کے ساتھ۔"
                : "Episode " + n(false, c) +
                      " added, with this serial's page setup and title page.";
}
std::string cut_episode_notice(bool urdu, std::uint64_t c) {
    return urdu ? "قسط " + n(true, c) + " ڈرامے سے نکال دی گئی۔"
                : "Episode " + n(false, c) + " cut from the serial.";
}
std::string now_episode_notice(bool urdu, std::uint64_t c) {
    return urdu ? "اب یہ قسط " + n(true, c) + " ہے۔" : "Now episode " + n(false, c) + ".";
}
std::string episodes_exported_notice(bool urdu, std::uint64_t c) {
    return urdu ? n(true, c) + " اقساط برآمد ہو گئیں، ہر ایک کی الگ فائل"
                : n(false, c) + " episodes exported, one file each";
}
std::string exported_notice(bool urdu, std::string_view name) {
    return urdu ? join({name, " برآمد ہو گئی"}) : join({"Exported ", name});
}
std::string export_failed_notice(bool urdu, std::string_view error) {
    return urdu ? join({"برآمد نہیں ہو سکی: ", error,
                        "۔ فولڈر کی اجازت دیکھ کر دوبارہ کوشش کریں۔"})
                : join({"Couldn’t export: ", error,
                        ". Check that the folder is writable and try again."});
}
// With nothing unrecognised the notice says what to check next; otherwise it gives the count.
// Putting the number after a colon lets one sentence serve for 1 and for many.
std::string inpage_import_notice(bool urdu, std::uint64_t c) {
    if (c == 0)
        return urdu ? "اِن پیج سے کھولا گیا۔ منظر کے عنوان اور نام دیکھ لیں، پھر دارف اسکرپٹ کے طور پر محفوظ کریں۔"
                    : "Opened from InPage. Check the scene headings and names, then save it as a "
                      "Darv script.";
    return urdu ? "اِن پیج سے کھولا گیا۔ نہ پہچانے گئے حروف: " + n(true, c) + " (� کی صورت میں)۔"
                : "Opened from InPage. Characters not recognised: " + n(false, c) +
                      " (shown as �).";
}
std::string sprint_start_title(bool urdu, std::uint64_t m) {
    return urdu ? n(true, m) + " منٹ کا لکھنے کا سپرنٹ شروع کریں"
                : "Start a " + n(false, m) + "-minute writing sprint";
}
std::string sprint_done_notice(bool urdu, std::uint64_t w, std::uint64_t m) {
    return urdu ? "سپرنٹ مکمل: " + n(true, w) + " الفاظ، " + n(true, m) + " منٹ میں۔"
                : "Sprint done: " + n(false, w) + " words in " + n(false, m) + " minutes.";
}
std::string sprint_left_label(bool urdu, std::string_view time, std::int64_t d) {
    // A plus sign appears only for a real gain. If words were cut during the sprint, d is negative
    // and the label shows zero words, which also keeps a negative value from reaching the unsigned
    // cast.
    const std::string words =
        d > 0 ? "+" + words_label(urdu, std::uint64_t(d)) : words_label(urdu, 0);
    return localize_digits(urdu, time) + (urdu ? " باقی" : " left") + (urdu ? "، " : "  ·  ") +
           words;
}
std::string update_out_label(bool urdu, std::string_view v) {
    return urdu ? "دارف " + isolate(v) + " آ گیا ہے" : "Darv " + isolate(v) + " is out";
}
std::string version_out_label(bool urdu, std::string_view v) {
    return isolate(v) + (urdu ? " آ گیا ہے" : " is out");
}
std::string update_ready_label(bool urdu, std::string_view v) {
    return urdu ? "دارف " + isolate(v) + " تیار ہے" : "Darv " + isolate(v) + " is ready";
}
std::string up_to_date_label(bool urdu, std::string_view v) {
    return urdu ? "دارف " + isolate(v) + " تازہ ترین ہے" : "Darv " + isolate(v) + " is the latest";
}
std::string downloading_update_label(bool urdu, std::string_view v) {
    return urdu ? "دارف " + isolate(v) + " ڈاؤن لوڈ ہو رہا ہے…"
                : "Downloading Darv " + isolate(v) + "…";
}

// Decodes the text one character at a time, copying valid ones byte for byte and writing U+FFFD
// for each byte at which decoding fails. A broken sequence can therefore give several marks. Valid
// input comes back unchanged.
std::string valid_utf8_or_replacement(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the first byte give the length of the sequence. A stray continuation
        // byte, or one from 0xF8 up, fits no pattern and gets 0, which marks it as invalid.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the text fails here, before the loop could read past
        // it.
        bool ok = len != 0 && i + len <= s.size();
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // Each continuation byte must start with the bits 10 and adds its low six bits to the code
        // point. The loop ends at the first byte that does not fit.
        for (std::size_t k = 1; ok && k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            ok = (d >> 6) == 0x2;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Indexed by length: the lowest code point that needs that many bytes. Anything lower is
        // an overlong form, such as C0 80, which decodes to 0 although two bytes require at least
        // 0x80.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Also refuses values beyond the end of Unicode and the surrogates, which UTF-8 may not
        // encode: ED A0 80 decodes to 0xD800 and comes out as three replacement marks.
        ok = ok && cp >= smallest[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out.append("\xEF\xBF\xBD");
            // Advances a single byte, not the claimed length, so a good character after a broken
            // start survives: E2 followed by "A" gives one mark and then "A".
            i += 1;
        }
    }
    return out;
}

} // namespace darv::app
