// The Fountain reader over crafted texts whose size doubles from one run to the next: each
// shape is one that a quadratic pass would make slow (one long paragraph, many blocks, runs of
// emphasis markers, boneyards and notes left open, long lines). A reader that is linear takes
// about twice the time for twice the text, so the time per byte stays level across a shape's
// runs.
//
// The C library hands buffers above a threshold (at most 32 MB) back to the system when they are
// freed, and each run then pays again for the first touch of every page; a size just past the
// threshold would look several times slower than the one before for no fault of the reader's.
// With DARV_BENCH_SYSTEM_MALLOC unset, every buffer comes from the heap and stays there, so that
// every size measures the reader's own work.
//
//   formats_fountain_scaling_bench [benchmark options]

#include <darv/formats/fountain.h>
#include <darv/formats/reading.h>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// A text of about `bytes` bytes: `unit` repeated.
std::string repeated(std::string_view unit, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes)
        text += unit;
    return text;
}

struct Shape {
    const char* name;
    std::function<std::string(std::size_t)> make;
};

const Shape shapes[] = {
    {"one_word", [](std::size_t n) { return std::string(n, 'a'); }},
    {"one_paragraph", [](std::size_t n) { return repeated("a line of action\n", n); }},
    {"one_letter_blocks", [](std::size_t n) { return repeated("a\n\n", n); }},
    {"headings", [](std::size_t n) { return repeated("INT. HOUSE - DAY\n\n", n); }},
    {"speeches", [](std::size_t n) { return repeated("BOB\n(quietly)\nHello there.\n\n", n); }},
    {"star_runs", [](std::size_t n) { return repeated("*a **b _c ", n); }},
    {"markers_only", [](std::size_t n) { return std::string(n, '_'); }},
    {"backslashes", [](std::size_t n) { return std::string(n, '\\'); }},
    {"lyrics", [](std::size_t n) { return repeated("~la\n", n); }},
    {"cr_line_ends", [](std::size_t n) { return repeated("a\r\r", n); }},
    {"paired_emphasis", [](std::size_t n) { return repeated("*a* **b** _c_ ", n); }},
    {"open_boneyards", [](std::size_t n) { return repeated("x /* y\n", n); }},
    {"closed_boneyards", [](std::size_t n) { return repeated("x /* y */ z\n", n); }},
    {"open_notes", [](std::size_t n) { return repeated("x [[ y\n", n); }},
    {"open_notes_no_blank", [](std::size_t n) { return "[[" + repeated("x [[ y\n", n) + "]]"; }},
    {"note_lines", [](std::size_t n) { return repeated("Text.\n[[a note]]\n", n); }},
    {"closers", [](std::size_t n) { return repeated("]] x\n", n); }},
    {"long_line_of_brackets", [](std::size_t n) { return repeated("[[", n); }},
    {"synopses_and_sections", [](std::size_t n) { return repeated("# Act\n= gist\n\n", n); }},
    {"title_page", [](std::size_t n) { return "Title: A\n" + repeated("  more\n", n); }},
    {"centred_lines", [](std::size_t n) { return repeated("> A <\n", n); }},
    {"cues_in_a_row", [](std::size_t n) { return repeated("BOB\n", n); }},
};

void BM_ReadFountainScaling(benchmark::State& state, const Shape* shape) {
    const std::string text = shape->make(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::read_fountain(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_FountainLossesScaling(benchmark::State& state, const Shape* shape) {
    const std::string text = shape->make(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::fountain_losses(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const int registered = [] {
    if (!std::getenv("DARV_BENCH_SYSTEM_MALLOC")) {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    for (const Shape& shape : shapes) {
        benchmark::RegisterBenchmark((std::string("BM_ReadFountainScaling/") + shape.name).c_str(),
                                     BM_ReadFountainScaling, &shape)
            ->RangeMultiplier(2)
            ->Range(64 << 10, 512 << 10)
            ->Unit(benchmark::kMillisecond);
    }
    for (const Shape& shape : shapes) {
        benchmark::RegisterBenchmark(
            (std::string("BM_FountainLossesScaling/") + shape.name).c_str(),
            BM_FountainLossesScaling, &shape)
            ->RangeMultiplier(2)
            ->Range(64 << 10, 512 << 10)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

} // namespace

BENCHMARK_MAIN();
