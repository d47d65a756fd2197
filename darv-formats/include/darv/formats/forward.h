#pragma once

// Forward declarations of the interchange formats' public types.

namespace darv::formats {

struct FdxError;
struct InPageError;
struct TitleLine;
class ZipWriter;

} // namespace darv::formats
