/*
 * Flattens possibly overlapping marks into ordered, adjoining runs that cover the whole text,
 * unmarked stretches included, each with the combined emphasis of the marks over it.
 */
#include "style_runs.h"

#include <algorithm>

namespace darv::layout {

std::vector<core::Mark> style_runs(std::uint64_t text_len, const std::vector<core::Mark>& marks) {
    std::vector<std::uint64_t> cuts{0, text_len};
    for (const core::Mark& mark : marks) {
        cuts.push_back(std::min(mark.range.start, text_len));
        cuts.push_back(std::min(mark.range.end, text_len));
    }
    std::sort(cuts.begin(), cuts.end());
    // Empty text leaves a single cut here, hence no runs.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    std::vector<core::Mark> runs;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        core::Mark run{{cuts[i], cuts[i + 1]}, {}};
        for (const core::Mark& mark : marks) {
            // Both ends of every mark are cuts, so a mark covers a piece whole or not at all.
            if (mark.range.start <= run.range.start && mark.range.end >= run.range.end) {
                run.emphasis.bold |= mark.emphasis.bold;
                run.emphasis.italic |= mark.emphasis.italic;
                run.emphasis.underline |= mark.emphasis.underline;
            }
        }
        // Bold 2-5 and bold 5-8 come out as one run, 2-8.
        if (!runs.empty() && runs.back().emphasis == run.emphasis &&
            runs.back().range.end == run.range.start) {
            runs.back().range.end = run.range.end;
        } else {
            runs.push_back(run);
        }
    }
    return runs;
}

} // namespace darv::layout
