/*
 * Serves two fixed Fountain screenplays that are compiled in as raw string literals, so no file
 * has to be found or read. The sample is handed out untouched, since it mentions no shortcuts. The
 * welcome tour can be had in two forms: as a view of the stored text with its "Cmd+" labels, or as
 * a new string in which those labels have gone through rewrite_shortcut_labels. That function
 * depends only on its argument, so it also works on other text. There is no mutable state and no
 * required order of calls.
 */
#include "app/builtin_scripts.h"

#include <array>
#include <utility>

namespace darv::app {

namespace {

// A one-act sample in both languages: a night at a tea stall in English, the same stall in Urdu,
// and a short dawn coda. It shows a title page, emphasis, a parenthetical, dual dialogue, forced
// headings and cues, a page break and the transitions.
constexpr std::string_view sample_text = R"(Title: _**The Last Cup**_
    _**آخری پیالی**_
Credit: Written by
Author: Saira Naqvi
Source: An original bilingual short
Draft date: Second draft, September 2026
Contact:
    Darv Sample Scripts
    sample@darv.invalid

INT. TEA STALL - NIGHT

Rain drums on the tin roof. A kettle rattles on a blue flame while ZARA (30s) wipes the counter for the hundredth time.

ZARA
(without looking up)
We closed an hour ago, and the tea is **finished**.

AHMED (60s) shakes out a black umbrella in the doorway. He is soaked and smiling.

AHMED
Then make the last cup *slowly*. I have waited thirty years to drink it here.

ZARA
You knew my father.

AHMED ^
I owed your father a cup of tea.

Zara stops wiping. She pours two cups and pushes one across the counter.

CUT TO:

.چائے خانہ - رات

بارش تیز ہو جاتی ہے۔ زارا اور احمد چولہے کے پاس بیٹھے ہیں۔ کاؤنٹر پر دو پیالیاں رکھی ہیں۔

@زارا
ابا کہتے تھے کہ 1994 میں ایک آدمی ادھار کی چائے پی کر چلا گیا تھا۔

@احمد
(مسکراتے ہوئے)
وہ آدمی میں تھا۔ آج قرض چکانے آیا ہوں، Rs. 20 سود سمیت۔

@زارا
یہاں چائے کا کوئی قرض نہیں ہوتا، صرف کہانیاں ہوتی ہیں۔

احمد جیب سے ایک پرانی تصویر نکال کر کاؤنٹر پر رکھ دیتا ہے۔

===

EXT. TEA STALL - DAWN

The rain has stopped. Steam rises from the wet street. Ahmed's umbrella hangs on a nail by the door, _left behind on purpose_.

Zara props the old photograph against the sugar jar and turns the sign to OPEN.

ZARA
(to the empty street)
First cup of the day is on the house.

> FADE OUT.
)";

// A tour of the program as a screenplay: one scene for each part of the program with its
// shortcuts, in English and then in Urdu. Shortcuts are stored in the "Cmd+" form and rewritten
// for this keyboard when the script is installed.
constexpr std::string_view welcome_text = R"(Title: _**Welcome to Darv**_
Credit: A guided tour, written as a screenplay
Source: دارف میں خوش آمدید
Draft date: Read it, then write over it

INT. THE PAGE - FIRST THINGS

You are looking at a real screenplay page. Click anywhere on it and type: every letter lands on the page, laid out in Courier Prime the way a producer expects to read it.

Press Enter to move from one element to the next, and Tab to change what the current line is. Cmd+1 to Cmd+9 pick an element directly: Cmd+1 for a scene heading, Cmd+3 for a character, Cmd+5 for dialogue.

GUIDE
(leaning over your shoulder)
Start typing a name you have used before and I will finish it. Tab takes the suggestion.

INT. THE WRITING BAR - UNDER THE PAGE

Cmd+B makes a word **bold**, Cmd+I makes it *italic*, Cmd+U _underlines_ it. Cmd+Z takes a step back and Shift+Cmd+Z takes it again. Cmd+D puts two speeches side by side as dual dialogue.

GUIDE
(quietly)
Nothing you type here is ever lost. Cmd+S keeps it in a file of your own.

INT. THE SIDEBAR - ALWAYS THERE

The side rail lists your scenes, your characters with how much each one speaks, and your places. Cmd+\ shows or hides it. Drag a scene in the list to move it; Alt+Up and Alt+Down (or Option+Cmd+Up and Option+Cmd+Down) move the scene under the caret.

GUIDE
(pointing at the list)
Click a character to jump to their next line.

INT. THE COMMAND BAR - ANYWHERE

Cmd+K opens the command bar. Type a few letters of what you want, "zoom", "paper", "sprint", "go to page 12", and press Enter. Every command of the program lives here, with its shortcut beside it.

GUIDE
(grinning)
If you remember one shortcut, make it this one.

INT. FIND AND REPLACE - LATE NIGHT

Cmd+F finds a word, Cmd+H finds and replaces it. Cmd+G steps to the next match and Shift+Cmd+G to the one before. Limit the search to dialogue, action, headings or names when a word means two things.

GUIDE
(tired but thorough)
Whole words only, or every spelling. Your choice.

INT. NOTES AND COMMENTS - THE REWRITE

Option+Cmd+N opens a note for the scene under the caret; notes never print. Option+Cmd+M adds a comment to the current line, for yourself or for the person reading after you. Option+Cmd+L (or Shift+Cmd+L) keeps the line as an alternate before you write a new version over it.

GUIDE
(tapping the margin)
Resolve a comment when it is done. It stays in the history.

INT. VERSIONS - BEFORE A BIG CHANGE

Option+Cmd+S saves a named version inside the document. Option+Shift+Cmd+S shows every version, lets you compare the script with one of them and brings an old one back.

GUIDE
(reassuring)
Cut boldly. The old draft is one click away.

INT. SETTINGS - THE PAGE ITSELF

Cmd+, opens the preferences: US Letter or A4, scene numbers, Urdu or Western numerals, light, dark or sepia, and the interface in English or Urdu. Shift+Cmd+U turns on the Urdu phonetic keyboard, so Latin keys type Urdu letters.

GUIDE
(in both languages)
The page follows the script; the window follows you.

INT. EXPORT - SENDING IT OUT

Cmd+E prepares a PDF exactly as the pages look here, with a watermark or one character's lines shaded if you like. The command bar also exports Final Draft, Word, Fountain and plain text. Cmd+P prints.

GUIDE
(handing over an envelope)
Send it with your name on the title page. Edit the title page from the command bar.

INT. THE REPORT - THE WHOLE PICTURE

Shift+Cmd+R opens the report: pages, scenes, who speaks and how much, days and nights, a daily word goal and a scene breakdown you can save as a spreadsheet. Shift+Cmd+B lays your scenes out as index cards.

GUIDE
(studying the cards)
Move a card and the scene moves with it.

INT. A DRAMA SERIAL - EPISODE ONE

A serial keeps every episode in one document. Start a new episode from the command bar; Option+Cmd+[ and Option+Cmd+] step to the previous and the next episode, and find and replace can search them all.

GUIDE
(counting on fingers)
Twenty-six episodes, one file.

INT. MAKE IT YOURS - ANY TIME

Shift+Cmd+F hides everything but the page. Cmd+N starts a new script from a template: a screenplay, a short film, a TV series, an Urdu script, an Urdu drama serial or a bilingual script. Cmd+O opens a Fountain, Final Draft, InPage or Darv file.

GUIDE
(stepping back from the page)
Now select all of this, delete it, and write your own.

CUT TO:

===

.صفحہ - پہلا قدم

یہ ایک اصلی اسکرین پلے کا صفحہ ہے۔ کہیں بھی کلک کریں اور لکھنا شروع کریں۔ Enter اگلے عنصر پر لے جاتا ہے اور Tab موجودہ سطر کی قسم بدلتا ہے۔

@رہنما
(آہستہ سے)
کوئی نام دوبارہ لکھیں تو میں اسے پورا کر دوں گا۔ Tab سے قبول کریں۔

.لکھنے کی پٹی - صفحے کے نیچے

Cmd+B سے لفظ جلی، Cmd+I سے ترچھا اور Cmd+U سے خط کشیدہ ہوتا ہے۔ Cmd+Z ایک قدم واپس لے جاتا ہے۔

@رہنما
Cmd+S سے اپنا کام محفوظ کریں۔

.سائڈ بار - ہمیشہ ساتھ

بائیں طرف مناظر، کردار اور مقامات کی فہرست ہے۔ Cmd+\ سے اسے دکھائیں یا چھپائیں۔ Alt+Up اور Alt+Down (یا Option+Cmd+Up اور Option+Cmd+Down) سے منظر اوپر نیچے کریں۔

@رہنما
کسی کردار پر کلک کریں تو اس کی اگلی بات پر پہنچ جائیں گے۔

.کمانڈ بار - کہیں سے بھی

Cmd+K سے کمانڈ بار کھولیں، جو چاہیے اس کے چند حروف لکھیں اور Enter دبائیں۔

@رہنما
اگر ایک ہی شارٹ کٹ یاد رکھنا ہو تو یہی رکھیں۔

.تلاش اور تبدیل - رات گئے

Cmd+F سے تلاش کریں اور Cmd+H سے تلاش اور تبدیل۔ Cmd+G اگلے نتیجے پر لے جاتا ہے۔

@رہنما
صرف مکالمے میں، یا صرف مناظر کے عنوانات میں۔

.نوٹ اور تبصرے - دوبارہ لکھائی

Option+Cmd+N سے منظر کا نوٹ لکھیں، جو کبھی پرنٹ نہیں ہوتا۔ Option+Cmd+M سے سطر پر تبصرہ کریں۔ Option+Cmd+L (یا Shift+Cmd+L) سے سطر کا متبادل محفوظ کریں۔

@رہنما
کام ہو جائے تو تبصرہ حل شدہ کر دیں۔

.نسخے - بڑی تبدیلی سے پہلے

Option+Cmd+S سے نسخہ محفوظ کریں اور Option+Shift+Cmd+S سے تمام نسخے دیکھیں، موازنہ کریں یا پرانا نسخہ واپس لائیں۔

@رہنما
بے فکر ہو کر کاٹیں، پرانا مسودہ ایک کلک پر ہے۔

.ترتیبات - صفحہ خود

Cmd+, سے ترجیحات کھولیں: کاغذ، منظر نمبر، اردو یا انگریزی ہندسے، روشن، گہرا یا کاغذی انداز۔ Shift+Cmd+U سے اردو صوتی کی بورڈ چلائیں۔

@رہنما
صفحہ اسکرپٹ کے مطابق، کھڑکی آپ کے مطابق۔

.برآمد - بھیجنے کا وقت

Cmd+E سے پی ڈی ایف بنائیں، بالکل ویسی جیسی یہاں نظر آتی ہے۔ Cmd+P سے پرنٹ کریں۔

@رہنما
سرورق پر اپنا نام لکھ کر بھیجیں۔

.رپورٹ - پوری تصویر

Shift+Cmd+R سے رپورٹ کھولیں: صفحات، مناظر، کردار، دن اور رات اور روزانہ کا ہدف۔ Shift+Cmd+B سے انڈیکس کارڈ دیکھیں۔

@رہنما
کارڈ ہٹائیں تو منظر بھی ساتھ چلا جاتا ہے۔

.ڈرامہ سیریل - پہلی قسط

ایک سیریل کی تمام اقساط ایک ہی فائل میں رہتی ہیں۔ Option+Cmd+[ اور Option+Cmd+] سے پچھلی اور اگلی قسط پر جائیں۔

@رہنما
چھبیس اقساط، ایک فائل۔

.اپنا بنائیں - کسی بھی وقت

Shift+Cmd+F سے صرف صفحہ رہ جاتا ہے۔ Cmd+N سے نیا اسکرپٹ شروع کریں اور Cmd+O سے کوئی فائل کھولیں۔

@رہنما
اب یہ سب مٹا دیں اور اپنی کہانی لکھیں۔

> FADE OUT.
)";

} // namespace

// The view points into static storage, so it stays valid for the whole run and callers may keep it
// without copying.
std::string_view sample_script_fountain() {
    return sample_text;
}

// Gives the tour before any rewriting, so a label still reads "Cmd+K" here. Like the sample it is
// a view of static storage and costs no allocation. Text meant for the reader of this keyboard
// should come from welcome_script_fountain instead.
std::string_view welcome_script_fountain_stored() {
    return welcome_text;
}

// Runs the four replacement passes afresh on each call and returns a string the caller owns.
// Nothing is cached, so a caller that needs the text repeatedly does better to keep the result.
std::string welcome_script_fountain() {
    return rewrite_shortcut_labels(welcome_text);
}

// Makes one full pass over the text for each label, and each pass works on the output of the one
// before. The input is only read. Text without any of the labels, the empty string included, comes
// back unchanged, and so does text that was already rewritten.
std::string rewrite_shortcut_labels(std::string_view text) {
    // The order of the rows matters. "Option+Shift+Cmd+S" becomes "Ctrl+Alt+Shift+S" in the first
    // pass. Were the "Cmd+" row first, it would turn into "Option+Shift+Ctrl+S", and no later row
    // would match what is left. None of the replacements contains "Cmd+", so a later pass cannot
    // change what an earlier one wrote. A new row has to keep both properties.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> rewrites{{
        {"Option+Shift+Cmd+", "Ctrl+Alt+Shift+"},
        {"Option+Cmd+", "Ctrl+Alt+"},
        {"Shift+Cmd+", "Ctrl+Shift+"},
        {"Cmd+", "Ctrl+"},
    }};
    // A copy is needed because the view may refer to constant text, and because each pass replaces
    // this string as a whole.
    std::string out(text);
    for (const auto& [from, to] : rewrites) {
        // Building a second string, rather than replacing inside the first, avoids shifting the
        // rest of the text at every match. It is declared inside the loop so that each pass starts
        // empty.
        std::string next;
        // This is a starting size, not a limit. The two Option rows shorten the text by two bytes
        // a match, while the last two rows lengthen it by one, so the appends may still grow the
        // buffer.
        next.reserve(out.size());
        // Start of the part of the text not yet copied. It moves only past complete matches, so it
        // never exceeds the size of the text.
        std::size_t at = 0;
        while (true) {
            // The search is case-sensitive and compares bytes. That is sound for the Urdu passages
            // too: the labels are pure ASCII, and UTF-8 uses no ASCII byte inside a longer
            // character, so a match cannot begin in the middle of a letter.
            std::size_t found = out.find(from, at);
            if (found == std::string::npos)
                break;
            // Copies the text between the previous match and this one, then the new label. In
            // "Press Cmd+K" the match is at 6, so "Press " and "Ctrl+" are appended and the scan
            // goes on from 10, at the "K".
            next.append(out, at, found - at).append(to);
            at = found + from.size();
        }
        // Adds what follows the last match, such as the "K" above. With no match at all this
        // copies the entire text, and when a match ends the text the start equals the size, which
        // append accepts as an empty range.
        next.append(out, at, std::string::npos);
        // The result becomes the input of the next row. Moving it hands over the buffer instead of
        // copying the script again.
        out = std::move(next);
    }
    return out;
}

} // namespace darv::app
