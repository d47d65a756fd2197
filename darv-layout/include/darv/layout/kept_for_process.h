#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace darv::layout {

// While one of these lives, what this thread allocates is kept for the life of the process on
// purpose and is not a leak. fontconfig stores a pattern's values and a character set's leaves
// as offsets from the record that holds them, which the leak checker cannot follow: a font
// configuration kept to the end (our own, and the one Pango's font maps load and never drop)
// looks lost to it. Each report it found had to be matched to a suppression by name at exit,
// which reads the whole program's line tables: a second or two for every test program. Only
// configurations built to be kept are made under one of these.
class [[maybe_unused]] KeptForProcess {
public:
#if defined(__SANITIZE_ADDRESS__)
    KeptForProcess() { __lsan_disable(); }
    ~KeptForProcess() { __lsan_enable(); }
#else
    KeptForProcess() = default;
#endif
    KeptForProcess(const KeptForProcess&) = delete;
    KeptForProcess& operator=(const KeptForProcess&) = delete;
};

} // namespace darv::layout
