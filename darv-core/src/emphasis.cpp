/*
 * Keeps bold, italic and underline marks on a text in step with edits and turns them into runs for
 * display or testing. Marks are half-open ranges that may overlap, and the insert, delete, split
 * and concat functions shift or cut them without merging. The run functions collect mark ends as
 * boundaries, sort them, and let emphasis_runs work out the flags between neighbours. set_emphasis
 * goes through those runs and rebuilds the marks as single-flag stretches.
 */
#include "darv/core/emphasis.h"

#include <algorithm>

namespace darv::core {

namespace {

// A flag that is not wanted is ignored, so asking for no flags gives true.
bool has_all(const Emphasis& e, EmphasisFlags wanted) {
    return (!wanted.bold || e.bold) && (!wanted.italic || e.italic) &&
           (!wanted.underline || e.underline);
}

// emphasis_runs searches the boundaries by bisection, so they must be ascending. Boundaries are
// taken by value because they are sorted and thinned here.
std::vector<Run> runs_from(std::vector<std::uint64_t> boundaries, const std::vector<Mark>& marks) {
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
    return emphasis_runs(boundaries, marks);
}

std::vector<std::uint64_t> mark_boundaries(std::uint64_t length, const std::vector<Mark>& marks) {
    std::vector<std::uint64_t> out = {0, length};
    // Room for 0, length and both ends of each mark, plus the two range ends that runs_in_range
    // appends.
    out.reserve(2 + 2 * marks.size() + 2);
    for (const Mark& m : marks) {
        // Clamping keeps runs inside the text: with length 5, a mark [3, 10) cuts at 3 and 5 and
        // still covers [3, 5).
        out.push_back(std::min(m.range.start, length));
        out.push_back(std::min(m.range.end, length));
    }
    return out;
}

} // namespace

// Text inserted at a mark's end joins the mark; text inserted at its start pushes it right.
// Inserting 3 turns [2, 5) into [5, 8) at position 2 and into [2, 8) at position 5, and leaves it
// alone at 6. Of two touching marks, the left one therefore takes the new text.
std::vector<Mark> marks_after_insert(const std::vector<Mark>& marks, std::uint64_t position,
                                     std::uint64_t length) {
    std::vector<Mark> out = marks;
    for (Mark& m : out) {
        auto& [s, e] = m.range;
        // An empty mark at the position grows over the inserted text instead of moving: [2, 2)
        // becomes [2, 5) when 3 are inserted at 2.
        bool empty_at_position = s == position && e == position;
        if (s >= position && !empty_at_position) {
            s += length;
            e += length;
        } else if (e >= position) {
            e += length;
        }
    }
    return out;
}

// Positions inside the deleted range collapse onto its start, and later ones move left by its
// length. Deleting [3, 6) turns [2, 8) into [2, 5) and [7, 9) into [4, 6).
std::vector<Mark> marks_after_delete(const std::vector<Mark>& marks, std::uint64_t start,
                                     std::uint64_t end) {
    auto moved = [&](std::uint64_t p) {
        if (p <= start) {
            return p;
        }
        if (p < end) {
            return start;
        }
        return p - (end - start);
    };
    std::vector<Mark> out;
    out.reserve(marks.size());
    // moved captures end by reference, so this must run before the loop. A reversed range then
    // deletes nothing.
    if (end < start) {
        end = start;
    }
    for (const Mark& m : marks) {
        Mark n = m;
        n.range.start = moved(m.range.start);
        n.range.end = moved(m.range.end);
        // Drops marks left without text, such as [4, 5) when [3, 6) is deleted, which becomes [3,
        // 3).
        if (n.range.start < n.range.end) {
            out.push_back(n);
        }
    }
    return out;
}

// A mark across the position is cut in two, the second part counted from the split: [2, 8) at 5
// gives [2, 5) and [0, 3).
std::pair<std::vector<Mark>, std::vector<Mark>> split_marks_at(const std::vector<Mark>& marks,
                                                               std::uint64_t position) {
    std::pair<std::vector<Mark>, std::vector<Mark>> out;
    for (const Mark& m : marks) {
        if (m.range.start < position) {
            out.first.push_back({{m.range.start, std::min(m.range.end, position)}, m.emphasis});
        }
        if (m.range.end > position) {
            std::uint64_t s = m.range.start < position ? 0 : m.range.start - position;
            out.second.push_back({{s, m.range.end - position}, m.emphasis});
        }
    }
    return out;
}

// Marks that touch at the join stay separate; merge_marks joins their runs later.
std::vector<Mark> marks_concat(const std::vector<Mark>& first, const std::vector<Mark>& second,
                               std::uint64_t shift) {
    std::vector<Mark> out = first;
    out.reserve(first.size() + second.size());
    for (const Mark& m : second) {
        out.push_back({{m.range.start + shift, m.range.end + shift}, m.emphasis});
    }
    return out;
}

std::vector<Run> emphasis_runs(const std::vector<std::uint64_t>& boundaries,
                               const std::vector<Mark>& marks) {
    // A mark covers [b, c) when it starts at or before b and ends at or after c. Over ascending
    // boundaries the pairs it covers are therefore one consecutive stretch, found by two binary
    // searches; a count per flag is raised where the stretch begins and lowered where it ends,
    // and one walk over the pairs reads the flags off the running counts. Testing every mark
    // against every pair instead made a text with thousands of marks take seconds.
    const std::size_t pairs = boundaries.empty() ? 0 : boundaries.size() - 1;
    // Counts rather than booleans, because overlapping marks may carry the same flag and the end
    // of one must not switch it off for the others.
    struct Counts {
        std::int64_t bold = 0, italic = 0, underline = 0;
    };
    // One slot more than there are pairs, for marks that end at the last boundary.
    std::vector<Counts> delta(pairs + 1);
    const auto add = [](Counts& c, const Emphasis& e, std::int64_t by) {
        c.bold += e.bold ? by : 0;
        c.italic += e.italic ? by : 0;
        c.underline += e.underline ? by : 0;
    };
    for (const Mark& m : marks) {
        if (!m.emphasis.bold && !m.emphasis.italic && !m.emphasis.underline) {
            continue;
        }
        // Pairs i with boundaries[i] >= start and boundaries[i + 1] <= end.
        const std::size_t first = static_cast<std::size_t>(
            std::lower_bound(boundaries.begin(), boundaries.end(), m.range.start) -
            boundaries.begin());
        const std::size_t past = static_cast<std::size_t>(
            std::upper_bound(boundaries.begin(), boundaries.end(), m.range.end) -
            boundaries.begin());
        // past - 1 is the last boundary at or before the mark's end. For boundaries 0 2 5 9 and
        // mark [2, 9), first is 1 and past is 4, so counts rise at pair 1 and fall at slot 3. The
        // past == 0 test keeps the subtraction from wrapping; the other skips marks that cover no
        // whole pair.
        if (past == 0 || first >= past - 1) {
            continue;
        }
        add(delta[first], m.emphasis, 1);
        add(delta[past - 1], m.emphasis, -1);
    }
    std::vector<Run> out;
    out.reserve(pairs);
    Counts open;
    for (std::size_t i = 0; i < pairs; ++i) {
        open.bold += delta[i].bold;
        open.italic += delta[i].italic;
        open.underline += delta[i].underline;
        const std::uint64_t b = boundaries[i];
        const std::uint64_t c = boundaries[i + 1];
        // Repeated boundaries give an empty pair. The counts are updated before this skip, or
        // later runs would miss its changes.
        if (b >= c) {
            continue;
        }
        out.push_back({{b, c}, {open.bold > 0, open.italic > 0, open.underline > 0}});
    }
    return out;
}

// Returns runs for the whole text, not just the range. The range merely adds cuts at its ends, so
// each run lies wholly inside or outside, and callers filter by position.
std::vector<Run> runs_in_range(std::uint64_t length, const std::vector<Mark>& marks,
                               std::uint64_t start, std::uint64_t end) {
    std::vector<std::uint64_t> boundaries = mark_boundaries(length, marks);
    boundaries.push_back(std::min(start, length));
    boundaries.push_back(std::min(end, length));
    return runs_from(std::move(boundaries), marks);
}

// Joins touching runs with equal flags, plain ones included. Bold marks [0, 2) and [2, 4) in a
// text of length 6 give bold [0, 4) and plain [4, 6).
std::vector<Run> merge_marks(std::uint64_t length, const std::vector<Mark>& marks) {
    std::vector<Run> runs = runs_from(mark_boundaries(length, marks), marks);
    std::vector<Run> out;
    out.reserve(runs.size());
    for (const Run& r : runs) {
        if (!out.empty() && out.back().emphasis == r.emphasis &&
            out.back().range.end == r.range.start) {
            out.back().range.end = r.range.end;
        } else {
            out.push_back(r);
        }
    }
    return out;
}

// An empty or reversed range gives false; otherwise one run inside the range lacking a wanted flag
// decides the answer.
bool range_has_emphasis(const std::vector<Mark>& marks, std::uint64_t length, std::uint64_t start,
                        std::uint64_t end, EmphasisFlags wanted) {
    if (start >= end) {
        return false;
    }
    for (const Run& r : runs_in_range(length, marks, start, end)) {
        if (r.range.start >= start && r.range.end <= end && !has_all(r.emphasis, wanted)) {
            return false;
        }
    }
    return true;
}

std::vector<Mark> set_emphasis(const std::vector<Mark>& marks, std::uint64_t length,
                               std::uint64_t start, std::uint64_t end, EmphasisFlags which,
                               bool value) {
    // 1. Cut the text into runs, also at the range ends, and set the flags inside the range.
    std::vector<Run> runs = runs_in_range(length, marks, start, end);
    for (Run& r : runs) {
        if (r.range.start >= start && r.range.end <= end) {
            if (which.bold) {
                r.emphasis.bold = value;
            }
            if (which.italic) {
                r.emphasis.italic = value;
            }
            if (which.underline) {
                r.emphasis.underline = value;
            }
        }
    }

    // 2. One single-flag mark per maximal stretch of runs carrying the flag, flag by flag.
    std::vector<Mark> out;
    // Stretches are built per flag, so a mark with two flags comes back as two marks. Clearing
    // bold on [1, 3) of a bold [0, 4) leaves bold marks [0, 1) and [3, 4).
    auto collect = [&](bool Emphasis::*flag, Emphasis only) {
        std::size_t i = 0;
        while (i < runs.size()) {
            if (!(runs[i].emphasis.*flag)) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j + 1 < runs.size() && runs[j + 1].emphasis.*flag &&
                   runs[j + 1].range.start == runs[j].range.end) {
                ++j;
            }
            out.push_back({{runs[i].range.start, runs[j].range.end}, only});
            i = j + 1;
        }
    };
    collect(&Emphasis::bold, {true, false, false});
    collect(&Emphasis::italic, {false, true, false});
    collect(&Emphasis::underline, {false, false, true});

    // 3. Order by start then end; the stable sort keeps bold, italic, underline for equal ranges.
    std::stable_sort(out.begin(), out.end(), [](const Mark& a, const Mark& b) {
        if (a.range.start != b.range.start) {
            return a.range.start < b.range.start;
        }
        return a.range.end < b.range.end;
    });
    return out;
}

} // namespace darv::core
