// The main of the program that holds all the application's benchmarks (see benchmark_main.h);
// --benchmark_filter picks those of one file, e.g. --benchmark_filter=BM_Open.
#include "support/benchmark_main.h"

BENCHMARK_MAIN();
