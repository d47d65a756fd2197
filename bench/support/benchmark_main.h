#pragma once
// The application's benchmark files end in DARV_BENCHMARK_MAIN(): Google Benchmark's main where
// each file is a program of its own, as where they are measured. Where they are built only to
// keep them compiling (DARV_BENCH_ONE_APP_PROGRAM, on in the sanitizer build) they are linked
// together into one program, app_benches, so that the sanitized application is linked once
// rather than once a file; that program's main is support/benchmark_main.cpp.
#include <benchmark/benchmark.h>

#ifdef DARV_BENCH_ONE_PROGRAM
#define DARV_BENCHMARK_MAIN() static_assert(true)
#else
#define DARV_BENCHMARK_MAIN() BENCHMARK_MAIN()
#endif
