// Reading and writing a feature-length script in every interchange format.
//
//   formats_bench [script.fountain] [benchmark options]
//
// Without a path the feature-length corpus sample is used.

#include "support/script_argument.h"

#include <darv/formats/docx.h>
#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/fountain_keep.h>
#include <darv/formats/inpage.h>
#include <darv/formats/reading.h>
#include <darv/formats/text.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string g_fountain;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

const darv::core::Script& script() {
    static const darv::core::Script s = darv::formats::read_fountain(g_fountain);
    return s;
}

const std::string& fdx_text() {
    static const std::string text = darv::formats::write_fdx(script());
    return text;
}

void set_bytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ReadFountain(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::read_fountain(g_fountain));
    set_bytes(state, g_fountain.size());
}

void BM_WriteFountain(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::write_fountain(script()));
}

void BM_ReadFdx(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::read_fdx(fdx_text()));
    set_bytes(state, fdx_text().size());
}

// The question before a save over a Final Draft file reads the file a second time, marking
// every part it keeps; opening a feature-length file pays for both readings.
void BM_FdxFacts(benchmark::State& state) {
    const darv::core::Script read = *darv::formats::read_fdx(fdx_text());
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::fdx_facts(fdx_text(), read));
    set_bytes(state, fdx_text().size());
}

void BM_WriteFdx(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::write_fdx(script()));
}

void BM_WriteDocx(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::write_docx(script()));
}

// The Word file as the program writes it: the four screenplay faces carried and a page start
// every 25 blocks, a third of them inside a block's text (what a feature's pages give).
void BM_WriteDocxWithFacesAndPageStarts(benchmark::State& state) {
    const std::vector<std::uint8_t> face(70000, 0x5A);
    darv::formats::DocxFaces faces;
    faces.regular = faces.bold = faces.italic = faces.bold_italic = face;
    std::vector<darv::formats::DocxPageStart> starts;
    const auto& blocks = script().blocks;
    for (std::size_t i = 25; i < blocks.size(); i += 25) {
        darv::formats::DocxPageStart start;
        start.block = i;
        if (i % 75 == 0)
            start.offset = blocks[i].text.find(' ') == std::string::npos
                               ? 0
                               : blocks[i].text.find(' ') + 1;
        starts.push_back(start);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::write_docx(script(), faces, starts));
}

void BM_WritePlainText(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::write_plain_text(script()));
}

// One block whose every other word is emphasised, as a long pasted passage can be: writing it
// must stay proportional to its marks (6,000 and 75,000 of them).
darv::core::Script many_marks_script(std::size_t words) {
    darv::core::Block block;
    block.kind = darv::core::BlockKind::Action;
    for (std::size_t i = 0; i < words; ++i) {
        const std::uint64_t start = block.text.size();
        block.text += "word ";
        if (i % 2 == 0) {
            darv::core::Mark mark;
            mark.range = {start, start + 4};
            mark.emphasis.bold = i % 4 == 0;
            mark.emphasis.italic = i % 4 == 2;
            block.marks.push_back(mark);
        }
    }
    darv::core::Script script;
    script.blocks.push_back(std::move(block));
    return script;
}

void BM_WriteFountainManyMarks(benchmark::State& state) {
    const darv::core::Script s = many_marks_script(2 * static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::write_fountain(s));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadFountainManyMarks(benchmark::State& state) {
    const std::string text = darv::formats::write_fountain(
        many_marks_script(2 * static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::read_fountain(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The filler scan over a large file without any text in it (4 MiB of near-misses).
void BM_InPageFillerScan(benchmark::State& state) {
    std::vector<std::uint8_t> near_miss(2048, 0);
    for (std::uint8_t n = 1; n <= 20; ++n)
        near_miss[(n - 1) * 4] = n;
    near_miss[80] = 0xFE;
    for (std::size_t i = 81; i < 512; ++i)
        near_miss[i] = 0xFF;
    near_miss.back() = 1;
    std::vector<std::uint8_t> file;
    for (int i = 0; i < 2048; ++i)
        file.insert(file.end(), near_miss.begin(), near_miss.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::inpage_paragraphs(std::span(file)));
    set_bytes(state, file.size());
}

// A file of one-letter paragraphs, each a record of its own (a million of them): reading it
// decodes every record twice, once to count the blocks and once to make them.
void BM_ReadInPageTinyRecords(benchmark::State& state) {
    std::string file("\x0D\0\0\0\0\0", 6);
    for (int i = 0; i < 1000000; ++i)
        file.append("\x02\0\0\0a\x0D", 6);
    file.append("\xFF\xFF\xFF\xFF");
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::read_inpage(file));
    set_bytes(state, file.size());
}

// Readers must stay linear in their input whatever its shape: a Final Draft paragraph of many
// attributes and a Fountain file of one huge word, each at doubling sizes, so that the reported
// complexity shows time growing with the size rather than its square.
void BM_ReadFdxManyAttributes(benchmark::State& state) {
    std::string text = "<FinalDraft><Content><Paragraph Type=\"Action\"";
    for (std::int64_t i = 0; i < state.range(0); ++i)
        text += " a" + std::to_string(i) + "=\"\"";
    text += "><Text>x</Text></Paragraph></Content></FinalDraft>";
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::read_fdx(text));
    state.SetComplexityN(state.range(0));
    set_bytes(state, text.size());
}

void BM_ReadFountainOneWord(benchmark::State& state) {
    const std::string text = "\n" + std::string(static_cast<std::size_t>(state.range(0)), 'w') + "\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::read_fountain(text));
    state.SetComplexityN(state.range(0));
    set_bytes(state, text.size());
}

BENCHMARK(BM_ReadFdxManyAttributes)
    ->RangeMultiplier(2)
    ->Range(25000, 400000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFountainOneWord)
    ->RangeMultiplier(2)
    ->Range(1 << 20, 16 << 20)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
darv::core::Script edited_in_the_middle() {
    darv::core::Script edited = script();
    edited.blocks[edited.blocks.size() / 2].text += " Then silence.";
    return edited;
}

// A save of the feature script back into the Fountain file it came from, after one edit in the
// middle: the blocks left alone keep the file's bytes. It runs on the main thread at Ctrl+S, with
// the layout the file was read with (or the last save left).
void BM_WriteFountainKeeping(benchmark::State& state) {
    const darv::core::Script edited = edited_in_the_middle();
    const auto layout = darv::formats::fountain_layout(g_fountain, script());
    if (!layout) {
        state.SkipWithError("the script cannot be laid out");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            darv::formats::write_fountain_keeping(g_fountain, *layout, edited));
    set_bytes(state, g_fountain.size());
}
// The same save with no layout at hand: the file is read and cut up first, as every save did
// before the layout was kept.
void BM_WriteFountainKeepingLayingOut(benchmark::State& state) {
    const darv::core::Script edited = edited_in_the_middle();
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::write_fountain_keeping(g_fountain, edited));
    set_bytes(state, g_fountain.size());
}
// Cutting the file up, once when it is opened (in the background job that reads it).
void BM_FountainLayout(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::fountain_layout(g_fountain, script()));
    set_bytes(state, g_fountain.size());
}
// The same save into the Final Draft file of the feature script: each paragraph is read on its
// own to see whether its bytes may stay, and the result is read twice more to check it.
void BM_WriteFdxKeeping(benchmark::State& state) {
    darv::core::Script edited = *darv::formats::read_fdx(fdx_text());
    edited.blocks[edited.blocks.size() / 2].text += " Then silence.";
    for (auto _ : state)
        benchmark::DoNotOptimize(darv::formats::write_fdx_keeping(fdx_text(), edited));
    set_bytes(state, fdx_text().size());
}
BENCHMARK(BM_WriteFountainKeeping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFdxKeeping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFountainKeepingLayingOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FountainLayout)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ReadFountain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFountain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFountainManyMarks)->Arg(6000)->Arg(75000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFountainManyMarks)->Arg(6000)->Arg(75000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFdx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFdx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FdxFacts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDocx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDocxWithFacesAndPageStarts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InPageFillerScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadInPageTinyRecords)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    std::string path = std::string(DARV_CORPUS_DIR) + "/fountain/big-fish.fountain";
    if (auto path_argument = darv::bench::take_script_argument(argc, argv))
        path = *path_argument;
    g_fountain = read_file(path);
    if (g_fountain.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::fprintf(stderr, "script: %s (%zu bytes, %zu blocks)\n", path.c_str(), g_fountain.size(),
                 script().blocks.size());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
