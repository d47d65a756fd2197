/*
 * Checks the English and Urdu text records slot by slot: which slots are empty, whether the bytes
 * are valid UTF-8, and how the fragments around inserted values begin and end. Both records share
 * one numbering, and a message with values is split over consecutive slots, so a slot may be empty
 * in one language and filled in the other. Most checks decode a slot to code points first, because
 * a single byte of an Urdu letter says nothing about the letter. The slot numbers are written out
 * by hand here and must follow any change to the records.
 */
#include "kit/ui_text.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <set>
#include <string>
#include <vector>

using namespace darv::app;

namespace {

// U8_NEXT moves i past one whole sequence and sets c to a negative value when the bytes are
// ill-formed. Bad input therefore ends up in the result as a negative entry, which the UTF-8 check
// looks for, and the loop still reaches the end.
std::vector<UChar32> code_points_of(std::string_view s) {
    std::vector<UChar32> out;
    std::int32_t i = 0;
    auto n = static_cast<std::int32_t>(s.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(s.data(), i, n, c);
        out.push_back(c);
    }
    return out;
}

// The first slot of the texts added later, where a slot empty in both records is free.
constexpr std::size_t first_added_slot = 517;

// Both records must be empty for a slot to count as free. Slot 936 is empty in Urdu but not in
// English, so it is reported as an empty Urdu slot; slot 9 is empty in both but lies below the
// limit, so it is reported too.
bool is_free(std::size_t slot) {
    return slot >= first_added_slot && UiText::english().get(slot).empty() &&
           UiText::urdu().get(slot).empty();
}

std::set<std::size_t> empty_slots(const UiText& record) {
    std::set<std::size_t> out;
    for (std::size_t slot = 0; slot < ui_text_slot_count; ++slot)
        if (record.get(slot).empty() && !is_free(slot))
            out.insert(slot);
    return out;
}

// Tests block ranges, not letters: Urdu digits and the Urdu full stop also count as Arabic script.
bool is_arabic_script(UChar32 c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

} // namespace

TEST(UiText, EachRecordHoldsEverySlotAsValidTextAndOnlyTheDocumentedSlotsAreEmpty) {
    // The two sets differ where word order does. For the pair 30 and 31, English leaves 31 empty,
    // so the value ends the message, while Urdu leaves 30 empty, so the value begins it.
    const std::set<std::size_t> english_empty{
        9,   11,  31,  42,  44,  73,  74,  112, 139, 229, 231, 233, 234, 253, 256, 276, 284, 287,
        304, 311, 313, 314, 316, 330, 332, 344, 346, 349, 357, 363, 406, 408, 410, 412, 414, 416,
        428, 429, 432, 461, 478, 480, 485, 492, 493, 495, 497, 500, 504, 506, 508, 510};
    const std::set<std::size_t> urdu_empty{
        9,   11,  30,  42,  44,  64,  66,  74,  112, 139, 229, 230, 232, 234, 253, 256,
        278, 284, 287, 304, 308, 330, 332, 344, 346, 349, 351, 360, 363, 406, 408, 410,
        412, 414, 416, 428, 460, 462, 477, 480, 484, 492, 493, 495, 497, 499, 504, 505,
        // "Opening " stands after the name in Urdu.
        936};
    // A set silently drops a repeated number, so the sizes catch a slot typed twice in the lists
    // above.
    ASSERT_EQ(english_empty.size(), 52u);
    ASSERT_EQ(urdu_empty.size(), 49u);
    // Whole sets are compared, so a slot that becomes empty and one that gets filled both fail
    // until the list is updated.
    EXPECT_EQ(empty_slots(UiText::english()), english_empty);
    EXPECT_EQ(empty_slots(UiText::urdu()), urdu_empty);

    for (const UiText* record : {&UiText::english(), &UiText::urdu()}) {
        for (std::size_t slot = 0; slot < ui_text_slot_count; ++slot) {
            SCOPED_TRACE(slot);
            for (UChar32 c : code_points_of(record->get(slot)))
                EXPECT_GE(c, 0) << "not UTF-8";
        }
    }
    EXPECT_EQ(UiText::of(UiLanguage::English).language(), UiLanguage::English);
    EXPECT_TRUE(UiText::of(UiLanguage::Urdu).is_urdu());
    // Slots 0 and 516 are the two ends of the range before the added texts; a text inserted or
    // lost between them would shift the last one.
    EXPECT_EQ(UiText::english().get(0), "Scenes");
    EXPECT_EQ(UiText::urdu().get(0), "مناظر");
    EXPECT_EQ(UiText::english().get(516), " deleted. Ctrl Z brings it back.");
    // The isolate characters around Ctrl Z keep the key name in left-to-right order inside the
    // right-to-left sentence.
    EXPECT_EQ(UiText::urdu().get(516), " مٹ گیا۔ \u2066Ctrl Z\u2069 سے واپس لائیں۔");
}

// A value goes between consecutive slots of a group. The fragment on either side of a value
// must bring its own space or punctuation, or the value runs into a word ("Renamedx").
TEST(UiText, FragmentsAroundAValueNeverEndOrStartInAWord) {
    // A group of n slots takes n - 1 values, so {66, 67, 68, 69} has three. A new message with
    // values is checked only once its slots are listed here.
    const std::vector<std::vector<std::size_t>> groups{
        {9, 10},        {11, 12},       {22, 23},       {30, 31},       {42, 43},
        {44, 45},       {64, 65},       {66, 67, 68, 69}, {72, 73},     {74, 75, 76},
        {100, 101},     {112, 113},     {133, 134},     {135, 136},     {137, 138},
        {139, 140},     {141, 142},     {228, 229},     {230, 231},     {232, 233},
        {235, 236},     {237, 238},     {239, 240},     {253, 254},     {255, 256},
        {257, 258},     {259, 260},     {276, 277, 278}, {283, 284},    {285, 286, 287},
        {295, 296},     {297, 298},     {299, 300},     {304, 305},     {308, 309, 310},
        {311, 312, 313}, {314, 315, 316}, {330, 331},   {332, 333},     {334, 335, 336},
        {344, 345},     {346, 347},     {348, 349},     {351, 352},     {355, 356, 357},
        {360, 361},     {364, 365, 366}, {368, 369},    {404, 405},     {406, 407},
        {408, 409},     {410, 411},     {412, 413},     {414, 415},     {416, 417},
        {426, 427},     {429, 430, 431}, {432, 433, 434}, {435, 436},   {460, 461},
        {462, 463},     {464, 465},     {477, 478},     {479, 480},     {482, 483},
        {484, 485},     {486, 487},     {488, 489},     {490, 491, 492}, {493, 494},
        {495, 496},     {497, 498},     {499, 500},     {501, 502},     {503, 504},
        {505, 506},     {507, 508},     {509, 510},     {513, 514},     {515, 516},
        {520, 521},     {522, 523},     {524, 525},     {541, 542},     {545, 546, 547},
        {548, 549},     {550, 551, 552}};
    for (const UiText* record : {&UiText::english(), &UiText::urdu()}) {
        for (const auto& group : groups) {
            // Only edges that touch a value are tested. In {276, 277, 278} slot 277 is tested at
            // both ends, but the start of 276 and the end of 278 may be letters.
            for (std::size_t i = 0; i + 1 < group.size(); ++i) {
                auto before = code_points_of(record->get(group[i]));
                auto after = code_points_of(record->get(group[i + 1]));
                SCOPED_TRACE(::testing::Message() << (record->is_urdu() ? "Urdu " : "English ")
                                                << group[i] << "/" << group[i + 1]);
                // An empty fragment has no edge to test, and back() or front() on an empty vector
                // is undefined.
                if (!before.empty()) {
                    // u_isalnum knows the letters and digits of every script, so the same test
                    // serves Urdu. Slot 516 passes in English because it starts with a space
                    // before "deleted".
                    EXPECT_FALSE(u_isalnum(before.back()));
                }
                if (!after.empty()) {
                    EXPECT_FALSE(u_isalnum(after.front()));
                }
            }
        }
    }
}

TEST(UiText, NoTextCarriesTwoSpacesInARowExceptTheSeparators) {
    for (const UiText* record : {&UiText::english(), &UiText::urdu()}) {
        for (std::size_t slot = 0; slot < ui_text_slot_count; ++slot) {
            if (slot == 13 || slot == 14)
                continue;
            // Looks within one slot only; two spaces that meet when fragments and values are
            // joined are not seen here.
            EXPECT_EQ(record->get(slot).find("  "), std::string_view::npos)
                << (record->is_urdu() ? "Urdu " : "English ") << slot;
        }
    }
}

TEST(UiText, SharedAndWrittenSlotsReadAsIntended) {
    for (std::size_t slot : {511u, 512u})
        EXPECT_EQ(UiText::english().get(slot), UiText::urdu().get(slot));
    EXPECT_EQ(UiText::english().get(511), "OMITTED");

    // The Urdu slots written here for the plain-text export and the maker's line are Urdu
    // sentences, and the English maker's line is a real text.
    for (std::size_t slot : {39u, 40u, 118u, 440u}) {
        SCOPED_TRACE(slot);
        auto text = code_points_of(UiText::urdu().get(slot));
        ASSERT_FALSE(text.empty());
        bool latin = false;
        bool arabic = false;
        for (UChar32 c : text) {
            // Only ASCII letters count as Latin, so digits, punctuation and direction marks are
            // allowed in these sentences.
            latin = latin || (c < 0x80 && u_isalpha(c));
            arabic = arabic || is_arabic_script(c);
        }
        EXPECT_TRUE(arabic);
        EXPECT_FALSE(latin);
    }
    EXPECT_FALSE(UiText::english().get(118).empty());
    // Slot 440 must begin with the whole text of slot 40. If 440 were shorter, substr would return
    // what there is and the comparison would fail without throwing.
    EXPECT_EQ(UiText::urdu().get(440).substr(0, UiText::urdu().get(40).size()),
              UiText::urdu().get(40));

    // A Latin file extension inside Urdu text is fenced by LEFT-TO-RIGHT MARKs.
    for (std::size_t slot : {223u, 224u, 302u, 521u, 525u}) {
        std::string_view text = UiText::urdu().get(slot);
        // The dot has no direction of its own. Without the mark before it, it would follow the
        // Urdu text and be drawn on the wrong side of "darv".
        EXPECT_NE(text.find("\u200E.darv\u200E"), std::string_view::npos) << slot;
    }
    EXPECT_EQ(UiText::english().get(224), "Save as .darv…");
}
