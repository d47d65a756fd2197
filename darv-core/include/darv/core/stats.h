#pragma once

// The lists behind the side rail, the index cards and the shaded lines of one character: who
// speaks and how much, the scenes as cards, and the places. A character is a cue's
// character_key; two names are one character when their full Unicode upper-case forms are equal,
// and a character keeps the form first met.

#include "darv/core/script.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace darv::core {

// One character of the character list.
struct CharacterStat {
    std::string name;
    std::vector<std::size_t> cues;
    std::uint64_t speeches = 0;
    std::uint64_t words = 0;

    bool operator==(const CharacterStat&) const = default;
};

// One scene: its heading block, the first non-blank action (trimmed) and the characters with
// cues in it, each as first met in the scene.
struct SceneCard {
    std::size_t block = 0;
    std::string summary;
    std::vector<std::string> characters;

    bool operator==(const SceneCard&) const = default;
};

// One line of a speech: a parenthetical, dialogue or lyric block's kind and text.
struct SpeechLine {
    BlockKind kind = BlockKind::Dialogue;
    std::string text;

    bool operator==(const SpeechLine&) const = default;
};

// One speech: the cue block and the lines under it.
struct Speech {
    std::size_t cue = 0;
    std::vector<SpeechLine> lines;

    bool operator==(const Speech&) const = default;
};

// One place: the upper-cased place of the headings set there, and those heading blocks.
struct PlaceStat {
    std::string name;
    std::vector<std::size_t> scenes;

    bool operator==(const PlaceStat&) const = default;
};

// Whether two names are one character (full Unicode upper-case forms equal).
bool same_character(std::string_view a, std::string_view b);

// Characters by speeches, most first, then by words; ties keep the order of first appearance.
std::vector<CharacterStat> collect_characters(const Script& script);
// The same with each block's words already counted (`block_words[i]` the words of block i, one
// per block), as the editor keeps them between changes.
std::vector<CharacterStat> collect_characters(const Script& script,
                                              const std::vector<std::uint64_t>& block_words);
// The character's cues and the parentheticals, dialogue and lyrics under them.
std::vector<std::size_t> character_block_indices(const Script& script, std::string_view name);
std::vector<Speech> character_speeches(const Script& script, std::string_view name);
std::vector<SceneCard> scene_cards(const Script& script);
// Places by number of scenes, most first; ties keep the order of first appearance.
std::vector<PlaceStat> collect_places(const Script& script);

} // namespace darv::core
