// Every App this test program makes gets an updater without a release server, so that no test
// here, whatever jobs it runs, can reach beyond the machine. The updater's own tests put in the
// loopback server's address instead.

#include <cstdlib>

namespace {

const bool offline = [] { return ::setenv("DARV_UPDATES_OFFLINE", "1", 1) == 0; }();

} // namespace
