// PDF export of a whole script (big-fish.fountain, about 120 pages, by default): writing the
// PDF from its pages, and the whole open-paginate-write pipeline with a fresh typesetter, as the
// export job runs it.
// Usage: pdf_bench [script.fountain] [benchmark options]

#include "support/script_argument.h"

#include <darv/layout/fonts.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>
#include <darv/pdf/pdf_writer.h>

#include <benchmark/benchmark.h>

#if __has_include(<darv/formats/fountain.h>)
#include <darv/formats/fountain.h>
#define DARV_BENCH_HAS_FOUNTAIN 1
#endif

#include <fstream>
#include <iostream>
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

layout::Typesetter make_typesetter() {
    return layout::Typesetter(layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR)),
                              layout::default_font_settings());
}

void BM_WritePdf(benchmark::State& state) {
    layout::Typesetter typesetter = make_typesetter();
    core::Script script = parse(read_file(g_script_path));
    layout::PaginatedScript pages = layout::paginate(typesetter, script);
    pdf::PdfInput input = pdf::pdf_export_inputs(script, pages, std::nullopt);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto pdf = pdf::write_pdf(pages, input);
        if (!pdf) {
            state.SkipWithError(pdf.error().message().c_str());
            return;
        }
        bytes = pdf->size();
    }
    state.counters["pages"] = double(pages.pages.size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPaginateWrite(benchmark::State& state) {
    std::size_t bytes = 0, page_count = 0;
    for (auto _ : state) {
        layout::Typesetter typesetter = make_typesetter();
        core::Script script = parse(read_file(g_script_path));
        layout::PaginatedScript pages = layout::paginate(typesetter, script);
        auto pdf = pdf::write_pdf(pages, pdf::pdf_export_inputs(script, pages, std::nullopt));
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
BENCHMARK(BM_OpenPaginateWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (auto path_argument = darv::bench::take_script_argument(argc, argv))
        g_script_path = *path_argument;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
