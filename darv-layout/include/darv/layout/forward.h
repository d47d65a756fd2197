/*
 * Lets headers name the layout types through pointers and references without including their
 * definitions.
 */
#pragma once

// Forward declarations of the page layout's types.

#include <cstdint>
#include <memory>

namespace darv::layout {

class FontCollection;
class FontFace;
class Typesetter;
struct CaretRect;
struct FontSettings;
struct Highlight;
struct LaidPage;
struct OffsetMap;
struct PageLine;
struct PaginatedScript;
struct PlacedItem;
struct TextLayout;

// The underlying type given here must match the enum's definition.
enum class PlacedItemKind : std::uint8_t;
enum class TextAlign : std::uint8_t;

using TextLayoutPtr = std::shared_ptr<const TextLayout>;

} // namespace darv::layout
