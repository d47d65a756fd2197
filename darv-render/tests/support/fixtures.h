#pragma once

// Small scripts and a shared typesetter over the shipped fonts, for rendering tests.

#include <darv/core/script.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>
#include <darv/render/band_image.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace darv::render::testing {

// One typesetter for the whole test program (building one registers every font file).
layout::Typesetter& typesetter();

core::Block block(core::BlockKind kind, std::string text, std::vector<core::Mark> marks = {});
core::Script script_of(std::vector<core::Block> blocks, core::Paper paper = core::Paper::UsLetter);

// A page with a bold underlined heading, action, a speech and a mixed Urdu/English line.
core::Script sample_script();

layout::PaginatedScript paginate(const core::Script& script);

std::array<std::uint8_t, 4> pixel(const BandImage& image, std::uint32_t x, std::uint32_t y);
// How many pixels differ from `background` (any channel).
std::size_t inked_pixels(const BandImage& image, std::array<std::uint8_t, 4> background);

} // namespace darv::render::testing
