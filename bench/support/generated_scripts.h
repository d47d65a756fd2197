#pragma once

// Generated scripts of a given length for the benchmarks: English scenes of headings, action and
// short speeches, and Urdu drama-serial scenes whose speeches are long paragraphs (about 500
// bytes, as serials have). `fit_pages` makes a generator's script as many pages long as asked.

#include <darv/core/script.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace darv::bench {

// A distinct copy of a Fountain script of the same shape: every lower-case letter after its title
// page moved `shift` places on, so no cache of an earlier copy's text can serve it.
inline std::string shifted_script(const std::string& text, int shift) {
    std::string out = text;
    const std::size_t body = out.find("\n\n");
    for (std::size_t i = body == std::string::npos ? 0 : body; i < out.size(); ++i)
        if (out[i] >= 'a' && out[i] <= 'z')
            out[i] = char('a' + (out[i] - 'a' + shift) % 26);
    return out;
}

inline core::Block block(core::BlockKind kind, std::string text) {
    core::Block b;
    b.kind = kind;
    b.text = std::move(text);
    return b;
}

// `scenes` scenes of English.
inline core::Script english_scenes(int scenes) {
    static const std::array<const char*, 4> action = {
        "Edward walks along the river bank, his boots sinking into the mud.",
        "The town square is empty except for a dog chasing its own tail under the clock tower. "
        "Somewhere a radio plays an old song, half drowned by the wind.",
        "Will watches from the porch.",
        "Sandra laughs, then stops herself, looking at the door as if someone might come in.",
    };
    static const std::array<const char*, 4> lines = {
        "You never told me the end of that story.",
        "There is no end. That's the point of it. Every time you think it's over, somebody else "
        "picks it up and carries it a little further down the road.",
        "I'm not going to argue with you about it.",
        "Fine. Then listen.",
    };
    core::Script s;
    for (int scene = 0; scene < scenes; ++scene) {
        s.blocks.push_back(block(core::BlockKind::SceneHeading,
                                 "EXT. RIVER BANK " + std::to_string(scene) + " - DAY"));
        s.blocks.push_back(block(core::BlockKind::Action, action[scene % 4]));
        for (int k = 0; k < 3; ++k) {
            s.blocks.push_back(block(core::BlockKind::Character, k % 2 ? "WILL" : "EDWARD"));
            if (k == 1) {
                s.blocks.push_back(block(core::BlockKind::Parenthetical, "(quietly)"));
            }
            s.blocks.push_back(
                block(core::BlockKind::Dialogue,
                      std::string(lines[(scene + k) % 4]) + " (" + std::to_string(k) + ")"));
        }
        s.blocks.push_back(block(core::BlockKind::Action, action[(scene + 1) % 4]));
    }
    return s;
}

// `scenes` scenes of an Urdu serial: a heading, action, and four speeches of several sentences.
inline core::Script urdu_scenes(int scenes) {
    static const std::array<const char*, 12> sentences = {
        "بارش کی رات تھی اور گلی میں کوئی نہیں تھا۔",
        "وہ کھڑکی کے پاس بیٹھی چائے پی رہی تھی اور باہر دیکھ رہی تھی۔",
        "تم نے مجھے کبھی اس کہانی کا انجام نہیں بتایا۔",
        "کہانی کا کوئی انجام نہیں ہوتا، یہی تو اس کی خوبصورتی ہے۔",
        "دروازے پر دستک ہوئی تو سب خاموش ہو گئے۔",
        "میں تم سے اس بارے میں بحث نہیں کروں گا۔",
        "ٹھیک ہے، پھر سنو، میں تمہیں شروع سے سناتا ہوں۔",
        "پرانے گھر کی دیواروں پر بارش کے نشان تھے۔",
        "اس نے آہستہ سے کتاب بند کی اور چراغ بجھا دیا۔",
        "صبح ہونے میں ابھی بہت وقت باقی تھا۔",
        "کیا تمہیں یاد ہے ہم پہلی بار کہاں ملے تھے؟",
        "شہر کی روشنیاں دور سے ستاروں جیسی لگ رہی تھیں۔",
    };
    static const std::array<const char*, 3> names = {"ندیم", "زارا", "امی"};
    core::Script s;
    s.settings.language = core::Language::Urdu;
    int n = 0;
    for (int scene = 0; scene < scenes; ++scene) {
        s.blocks.push_back(block(core::BlockKind::SceneHeading,
                                 "اندرونی۔ پرانا گھر " + std::to_string(scene) + " ۔ رات"));
        std::string action = sentences[n++ % 12];
        action += ' ';
        action += sentences[n++ % 12];
        s.blocks.push_back(block(core::BlockKind::Action, std::move(action)));
        for (int k = 0; k < 4; ++k) {
            s.blocks.push_back(block(core::BlockKind::Character, names[(scene + k) % 3]));
            std::string speech;
            // Six sentences: about 500 bytes.
            for (int j = 0; j < 6; ++j) {
                speech += sentences[(n + j * 5) % 12];
                speech += ' ';
            }
            n += 7;
            speech += std::to_string(scene * 4 + k);
            s.blocks.push_back(block(core::BlockKind::Dialogue, std::move(speech)));
        }
    }
    return s;
}

// A scene in English or in Urdu whose one speech is a single paragraph of `words` words (a long
// monologue, as plays and serials have), between short blocks.
// With `emphasis`, one word a third of the way into the speech carries it.
inline core::Script long_speech_scene(bool urdu, int words, core::Emphasis emphasis = {}) {
    static const std::array<const char*, 16> english_words = {
        "the",    "river", "never", "told",   "anyone", "where", "it",      "was",
        "going,", "Edward", "and",  "I",      "believed", "every", "word.", "Sandra"};
    static const std::array<const char*, 16> urdu_words = {
        "بارش", "کی", "رات", "تھی", "اور", "گلی", "میں", "کوئی",
        "نہیں", "تھا۔", "امی", "دروازہ", "کھولو", "شہر", "روشنیاں", "خاموشی"};
    core::Script s;
    if (urdu) {
        s.settings.language = core::Language::Urdu;
    }
    s.blocks.push_back(block(core::BlockKind::SceneHeading,
                             urdu ? "اندرونی۔ پرانا گھر ۔ رات" : "INT. OLD HOUSE - NIGHT"));
    s.blocks.push_back(block(core::BlockKind::Action, urdu ? "وہ کھڑکی کے پاس بیٹھی ہے۔"
                                                           : "She sits by the window."));
    s.blocks.push_back(block(core::BlockKind::Character, urdu ? "زارا" : "SANDRA"));
    std::string speech;
    std::uint32_t state = 12345;
    for (int w = 0; w < words; ++w) {
        if (w > 0) {
            speech += ' ';
        }
        // Words in an order that does not repeat, as a writer's do: lines end at many different
        // words, and the lines after an edit come back to the same breaks as before.
        state = state * 1103515245u + 12345u;
        speech += (urdu ? urdu_words : english_words)[(state >> 16) % 16];
    }
    core::Block dialogue = block(core::BlockKind::Dialogue, std::move(speech));
    if (emphasis != core::Emphasis{}) {
        const std::size_t start = dialogue.text.find(' ', dialogue.text.size() / 3) + 1;
        core::Mark mark;
        mark.range = {start, dialogue.text.find(' ', start)};
        mark.emphasis = emphasis;
        dialogue.marks.push_back(mark);
    }
    s.blocks.push_back(std::move(dialogue));
    s.blocks.push_back(block(core::BlockKind::Action, urdu ? "خاموشی۔" : "Silence."));
    return s;
}

// The generator's script with as many scenes as make it about `pages` pages long.
inline core::Script fit_pages(const std::function<core::Script(int)>& make, int pages,
                              const layout::FontContext& fonts) {
    layout::Typesetter ts(fonts, layout::default_font_settings());
    int scenes = pages;
    for (int round = 0; round < 3; ++round) {
        const auto got = layout::paginate(ts, make(scenes)).pages.size();
        if (int(got) == pages) {
            break;
        }
        scenes = std::max(1, int(std::lround(double(scenes) * pages / double(got))));
    }
    return make(scenes);
}

} // namespace darv::bench
