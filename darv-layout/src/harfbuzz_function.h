#pragma once

// HarfBuzz's own definition of a function this library defines in its place (to keep or answer
// what Pango asks of HarfBuzz), found past ours in the shared library.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace darv::layout {

template <typename Function>
Function harfbuzz_function(const char* name) {
    auto found = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (found == nullptr) {
        // Only a program linking HarfBuzz statically gets here: there is no definition past ours.
        std::fprintf(stderr, "darv: HarfBuzz's %s not found: %s\n", name, dlerror());
        std::abort();
    }
    return found;
}

} // namespace darv::layout
