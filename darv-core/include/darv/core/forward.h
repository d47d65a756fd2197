/*
 * Declares the records and enumerations by name alone, so a header can use them in pointers,
 * references and function signatures without including their definitions; code that creates a
 * record or reads its members still needs the full definition.
 */
#pragma once

// Forward declarations of the script model's records, for headers that only pass them along.

#include <cstdint>

namespace darv::core {

struct Alternate;
struct BlockChange;
struct CastRow;
struct ChangedBlocks;
struct CharacterStat;
struct HeadingParts;
struct PlaceStat;
struct SceneCard;
struct SceneRow;
struct Speech;
struct WordDiff;
struct WordRun;
struct WritingStreak;
struct Block;
struct ByteRange;
struct Comment;
struct Emphasis;
struct IndexedBlock;
struct Mark;
struct PageLock;
struct Profile;
struct RevisionColour;
struct Script;
struct ScriptSettings;
struct TextVersion;
struct TitleField;
struct TitlePage;
struct WritingDay;

// The underlying type must match the one in each enumeration's definition, or the program won't
// compile.
enum class BlockKind : std::uint8_t;
enum class DayNight : std::uint8_t;
enum class Direction : std::uint8_t;
enum class IntExt : std::uint8_t;
enum class UrduLayout : std::uint8_t;
enum class Language : std::uint8_t;
enum class Numerals : std::uint8_t;
enum class Paper : std::uint8_t;
enum class TagColour : std::uint8_t;

} // namespace darv::core
