#pragma once

// spdlog, with fmt's formatting engine taken from the fmt library instead of compiled into every
// unit that logs. Each logging call hands its arguments to `fmt::detail::vformat_to`; fmt's
// headers leave that template to be instantiated wherever it is called, so every such unit
// generated the whole engine (integer, float and padding writers: about half a megabyte of
// sanitizer-built code per unit). The shared fmt library the program links already holds this
// very instance, so it is declared here and used from there.

#include <spdlog/spdlog.h>

#if !defined(FMT_HEADER_ONLY) && defined(FMT_VERSION) && FMT_VERSION >= 90000 && \
    FMT_VERSION < 100000
FMT_BEGIN_NAMESPACE
namespace detail {
extern template FMT_API void vformat_to(buffer<char>&, string_view,
                                        basic_format_args<FMT_BUFFER_CONTEXT(char)>, locale_ref);
} // namespace detail
FMT_END_NAMESPACE
#endif
