// Peak memory of the readers against the size of the file read and of the script they make.
//
//   formats_memory_bench [scale]
//
// Each input is read in a child process of its own, so that what one reader leaves in the
// allocator does not count against the next. The child makes its input first, resets its
// high-water mark to what it holds then (writing "5" to /proc/self/clear_refs) and reads; the
// peak is the high-water mark above that, the memory the reading took. "script" is what the result
// itself holds: the blocks and title fields by size, their strings and marks by what they allocate.
// Crafted inputs are made in code; `scale` (default 1) multiplies their size: 3.5 million
// one-letter Fountain blocks, 50 MB of InPage records and 10 MB of Final Draft paragraphs at 1.

#include "support/peak_memory.h"

#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/inpage.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using darv::core::Script;

double g_scale = 1.0;

std::size_t scaled(double count) {
    return static_cast<std::size_t>(count * g_scale);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::size_t heap_of(const std::string& text) {
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

template <typename T>
std::size_t heap_of(const std::vector<T>& items) {
    return items.capacity() * sizeof(T);
}

// What the script holds: its blocks counted by number rather than by the list's capacity, so
// that spare room the reader reserved and never touched does not count.
std::size_t script_bytes(const Script& script) {
    std::size_t bytes = sizeof(Script) + script.blocks.size() * sizeof(darv::core::Block);
    for (const darv::core::Block& block : script.blocks) {
        bytes += heap_of(block.text) + heap_of(block.marks) + heap_of(block.note);
        if (block.scene_number)
            bytes += heap_of(*block.scene_number);
    }
    bytes += heap_of(script.title.fields);
    for (const darv::core::TitleField& field : script.title.fields)
        bytes += heap_of(field.key) + heap_of(field.value) + heap_of(field.marks);
    return bytes;
}

struct Input {
    const char* name;
    std::function<std::string()> make;
    std::function<Script(std::string_view)> read;
};

struct Figures {
    std::size_t file = 0;
    std::size_t peak = 0;
    std::size_t script = 0;
    std::size_t blocks = 0;
    bool measured = false;
};

Figures measure_in_child(const Input& input) {
    return darv::bench::in_child_process<Figures>([&] {
        Figures figures;
        const std::string file = input.make();
        figures.file = file.size();
        const darv::bench::PeakMemory peak;
        figures.measured = peak.is_measured();
        const Script script = input.read(file);
        figures.peak = peak.bytes();
        figures.script = script_bytes(script);
        figures.blocks = script.blocks.size();
        return figures;
    });
}

std::string repeated(std::string_view unit, std::size_t count) {
    std::string out;
    out.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out.append(unit);
    return out;
}

std::string one_letter_fountain() {
    return repeated("a\n\n", scaled(3.5e6));
}

void append_u32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// A text marker, then records of `record` (a 4-byte length and the bytes it counts, the last
// one a paragraph end) up to 50 MB, then the end of the text.
std::string inpage_records(std::string_view record_text) {
    std::string record;
    append_u32(record, static_cast<std::uint32_t>(record_text.size()));
    record.append(record_text);
    std::string out("\x0D\0\0\0\0\0", 6);
    // One paragraph with text, so that a file of empty ones is still read.
    append_u32(out, 6);
    out.append("scene\x0D");
    const std::size_t target = scaled(50e6);
    out.reserve(target + 16);
    while (out.size() + record.size() <= target)
        out.append(record);
    append_u32(out, 0xFFFFFFFF);
    return out;
}

std::string one_letter_fdx() {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<FinalDraft DocumentType=\"Script\" Version=\"5\"><Content>\n";
    const std::string_view paragraph = "<Paragraph Type=\"Action\"><Text>a</Text></Paragraph>\n";
    const std::size_t count = scaled(10e6) / paragraph.size();
    return head + repeated(paragraph, count) + "</Content></FinalDraft>\n";
}

Script read_fountain(std::string_view text) {
    return darv::formats::read_fountain(text);
}

Script read_inpage(std::string_view bytes) {
    auto script = darv::formats::read_inpage(bytes);
    return script ? std::move(*script) : Script{};
}

Script read_fdx(std::string_view text) {
    auto script = darv::formats::read_fdx(text);
    return script ? std::move(*script) : Script{};
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        g_scale = std::strtod(argv[1], nullptr);
    const std::string corpus(DARV_CORPUS_DIR);
    const std::string big_fish = corpus + "/fountain/big-fish.fountain";
    const std::string a4_fdx = corpus + "/fdx/screenplay-tools-finaldraft-a4.fdx";

    const std::vector<Input> inputs = {
        {"fountain, one-letter blocks", one_letter_fountain, read_fountain},
        {"inpage, one-letter records", [] { return inpage_records("a\x0D"); }, read_inpage},
        {"inpage, empty records", [] { return inpage_records("\x0D"); }, read_inpage},
        {"fdx, one-letter paragraphs", one_letter_fdx, read_fdx},
        {"fountain, big-fish", [&] { return read_file(big_fish); }, read_fountain},
        {"fountain, big-fish x40", [&] { return repeated(read_file(big_fish), 40); },
         read_fountain},
        {"fdx, finaldraft-a4", [&] { return read_file(a4_fdx); }, read_fdx},
        {"fdx, big-fish x40",
         [&] {
             return darv::formats::write_fdx(
                 darv::formats::read_fountain(repeated(read_file(big_fish), 40)));
         },
         read_fdx},
    };
    std::printf("sizeof(Block) = %zu\n", sizeof(darv::core::Block));
    std::printf("%-30s %12s %9s %12s %12s %10s %10s %10s\n", "input", "file", "blocks", "peak",
                "script", "peak/file", "scr/file", "peak/scr");
    for (const Input& input : inputs) {
        const Figures f = measure_in_child(input);
        if (!f.measured || f.file == 0) {
            std::printf("%-30s not measured\n", input.name);
            continue;
        }
        const double file = static_cast<double>(f.file);
        std::printf("%-30s %12zu %9zu %12zu %12zu %10.1f %10.1f %10.2f\n", input.name, f.file,
                    f.blocks, f.peak, f.script, static_cast<double>(f.peak) / file,
                    static_cast<double>(f.script) / file,
                    static_cast<double>(f.peak) / static_cast<double>(f.script));
    }
    return 0;
}
