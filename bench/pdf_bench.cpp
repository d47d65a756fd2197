// PDF export of a whole script (big-fish.fountain, about 120 pages, by default): writing the
// PDF from its pages, and the whole open-paginate-write pipeline with a fresh typesetter, as the
// export job runs it. Each runs on one thread (argument 1) and on every processor the machine's
// load leaves free (argument 0), shaping and writing alike. The pipeline starts with an empty shaping cache, as a fresh
// process does; the distinct form exports five copies of the script whose lower-case letters
// are shifted by one to five places, so that no copy's words are shaped by another's.
// Usage: pdf_bench [script.fountain] [benchmark options]
//
// Goal: a distinct copy opened, paginated and written on every processor within a tenth of the
// common open-source converter's whole run on Big Fish (0.965 s), about 96 ms.
// Figures (Release, the 8-core shared VM, medians of three repetitions, the program before and
// after run back to back; after: shaping workers and runs of pages on FreeType faces of their
// own, the page fonts' configuration and HarfBuzz data made once for the program, English kept
// out of the shape cache):
//   load 3 to 5.5, four rounds: OpenPaginateWrite/0 126 to 145 ms before, 70 to 77 ms after
//   (0.073 to 0.080 of the converter's run); FiveDistinct/0 123 to 156 ms a copy before, 69 to
//   82 ms after (0.072 to 0.085); WritePdf/0 47 to 53 ms before, 26 to 33 ms after.
//   load 8 to 9, four rounds: OpenPaginateWrite/0 296 to 324 ms before, 165 to 201 ms after;
//   FiveDistinct/0 300 to 359 ms a copy before, 171 to 186 ms after.
// The first export in a fresh process takes longer (at load 7 about 220 ms, 245 before): Pango,
// fontconfig and the fonts are set up then, once for the program.
// A copy costs about 150 ms of processor time on one thread: Pango's layout and HarfBuzz two
// thirds, cairo's drawing and writing a third (zlib a twentieth); malloc and free are a sixth of
// it all. Runs of pages are written only on processors the load leaves free, so a busy machine
// writes on one thread; and no run can start before the whole script is shaped, since each
// begins by drawing the first use of every glyph of the document (see pdf_writer.cpp).

#include "support/generated_scripts.h"
#include "support/script_argument.h"

#include <darv/layout/fonts.h>
#include <darv/layout/pagination.h>
#include <darv/layout/shape_cache.h>
#include <darv/layout/typesetter.h>
#include <darv/pdf/pdf_writer.h>

#include <benchmark/benchmark.h>

#if __has_include(<darv/formats/fountain.h>)
#include <darv/formats/fountain.h>
#define DARV_BENCH_HAS_FOUNTAIN 1
#endif

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace {

using namespace darv;

std::string g_script_path = DARV_CORPUS_DIR "/fountain/big-fish.fountain";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

core::Script parse(const std::string& text) {
#ifdef DARV_BENCH_HAS_FOUNTAIN
    return formats::read_fountain(text);
#else
    // Without a Fountain reader: one action block per paragraph.
    core::Script script;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        core::Block block;
        block.text = line;
        script.blocks.push_back(block);
    }
    return script;
#endif
}

layout::Typesetter make_typesetter(unsigned workers) {
    layout::Typesetter typesetter(layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR)),
                                  layout::default_font_settings());
    if (workers != pdf::all_processors)
        typesetter.set_worker_threads(workers);
    return typesetter;
}

struct Exported {
    std::size_t pages = 0;
    std::size_t bytes = 0;
};

// Opens, paginates and writes one script as the export does, with a typesetter of its own.
std::optional<Exported> export_script(const std::string& text, unsigned workers,
                                      benchmark::State& state) {
    layout::Typesetter typesetter = make_typesetter(workers);
    core::Script script = parse(text);
    layout::PaginatedScript pages = layout::paginate(typesetter, script);
    auto pdf = pdf::write_pdf(pages, pdf::pdf_export_inputs(script, pages, std::nullopt), nullptr,
                              workers);
    if (!pdf) {
        state.SkipWithError(pdf.error().message().c_str());
        return std::nullopt;
    }
    return Exported{pages.pages.size(), pdf->size()};
}

void BM_WritePdf(benchmark::State& state) {
    const auto workers = unsigned(state.range(0));
    layout::Typesetter typesetter = make_typesetter(workers);
    core::Script script = parse(read_file(g_script_path));
    layout::PaginatedScript pages = layout::paginate(typesetter, script);
    pdf::PdfInput input = pdf::pdf_export_inputs(script, pages, std::nullopt);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto pdf = pdf::write_pdf(pages, input, nullptr, workers);
        if (!pdf) {
            state.SkipWithError(pdf.error().message().c_str());
            return;
        }
        bytes = pdf->size();
    }
    state.counters["pages"] = double(pages.pages.size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WritePdf)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPaginateWrite(benchmark::State& state) {
    const auto workers = unsigned(state.range(0));
    const std::string text = read_file(g_script_path);
    Exported last;
    for (auto _ : state) {
        state.PauseTiming();
        layout::clear_shape_cache();
        state.ResumeTiming();
        auto exported = export_script(text, workers, state);
        if (!exported)
            return;
        last = *exported;
    }
    state.counters["pages"] = double(last.pages);
    state.counters["bytes"] = double(last.bytes);
}
BENCHMARK(BM_OpenPaginateWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPaginateWriteFiveDistinct(benchmark::State& state) {
    const auto workers = unsigned(state.range(0));
    const std::string text = read_file(g_script_path);
    std::vector<std::string> copies;
    for (int shift = 1; shift <= 5; ++shift)
        copies.push_back(bench::shifted_script(text, shift));
    std::size_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        layout::clear_shape_cache();
        state.ResumeTiming();
        pages = 0;
        for (const std::string& copy : copies) {
            auto exported = export_script(copy, workers, state);
            if (!exported)
                return;
            pages += exported->pages;
        }
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_OpenPaginateWriteFiveDistinct)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// An Urdu script of about twenty pages (the corpus sample, its scenes five times over): the
// export as the job runs it (open, paginate, write, on one thread, from an empty shaping cache)
// and the writing alone, each with the invisible text layer (argument 1) and without (0).
// Goal: the layer makes an export at most a fifth slower, and its file at most half larger.
// Figures (Release, the 8-core shared VM at load 24, each benchmark run on its own, alternately,
// twice; processor time): UrduExport 60.4 and 80.2 ms without the layer, 67.1 and 92.9 ms with
// it (+11 % and +16 %); UrduWritePdf 22.1 and 20.0 ms without, 29.4 and 25.8 ms with (the
// layer's own cost, 5 to 7 ms for 14 pages); 83.1 KB without, 103.9 KB with (+25 %).
std::string urdu_script() {
    const std::string sample = read_file(DARV_CORPUS_DIR "/urdu/barish-ki-raat.fountain");
    std::string text = sample;
    for (int copy = 0; copy < 5; ++copy)
        text += "\n\n" + sample.substr(sample.find("\n\n") + 2);
    return text;
}

pdf::TextLayer layer_of(benchmark::State& state) {
    return state.range(0) ? pdf::TextLayer::Needed : pdf::TextLayer::Omit;
}

void BM_UrduExport(benchmark::State& state) {
    const std::string text = urdu_script();
    std::size_t bytes = 0, page_count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        layout::clear_shape_cache();
        state.ResumeTiming();
        layout::Typesetter typesetter = make_typesetter(1);
        core::Script script = parse(text);
        script.settings.language = core::Language::Urdu;
        layout::PaginatedScript pages = layout::paginate(typesetter, script);
        auto pdf = pdf::write_pdf(pages, pdf::pdf_export_inputs(script, pages, std::nullopt),
                                  nullptr, 1, layer_of(state));
        if (!pdf) {
            state.SkipWithError(pdf.error().message().c_str());
            return;
        }
        bytes = pdf->size();
        page_count = pages.pages.size();
    }
    state.counters["pages"] = double(page_count);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_UrduExport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UrduWritePdf(benchmark::State& state) {
    layout::Typesetter typesetter = make_typesetter(1);
    core::Script script = parse(urdu_script());
    script.settings.language = core::Language::Urdu;
    layout::PaginatedScript pages = layout::paginate(typesetter, script);
    pdf::PdfInput input = pdf::pdf_export_inputs(script, pages, std::nullopt);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto pdf = pdf::write_pdf(pages, input, nullptr, 1, layer_of(state));
        if (!pdf) {
            state.SkipWithError(pdf.error().message().c_str());
            return;
        }
        bytes = pdf->size();
    }
    state.counters["pages"] = double(pages.pages.size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_UrduWritePdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (auto path_argument = darv::bench::take_script_argument(argc, argv))
        g_script_path = *path_argument;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
