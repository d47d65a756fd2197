/*
 * Names render types so headers can mention them without their definitions.
 */
#pragma once

namespace darv::render {

struct Rgb;
struct PageColours;
struct BandImage;
struct Watermark;
class PageRenderer;

} // namespace darv::render
