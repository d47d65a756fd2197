#pragma once

// Plays a script of key-like steps against an Editor, the way the key handler would call it.
// Plain characters are typed one keystroke each; special steps are written in braces:
//
//     {Enter} {S-Enter} {Tab} {S-Tab} {BS} {Del} {C-BS} {Undo} {Redo} {Cut}
//     {Paste:text}           paste (the text may hold "\n" and "\r", but no "}")
//     {Select:1.0-2.3}       anchor block.byte, caret block.byte
//     {Caret:1.4}            place the caret
//     {Wait:1600}            let that many milliseconds pass
//
// Every step first advances the test clock by 100 ms, so typed keystrokes merge unless a
// {Wait} longer than the merge window comes between them.

#include "darv/editor/editor.h"
#include "darv/editor/history.h"

#include <chrono>
#include <string>
#include <string_view>

namespace darv::editor::testing {

// A monotonic clock that only moves when told to.
class FakeClock {
public:
    Instant now() const { return m_now; }
    void advance(std::chrono::milliseconds by) { m_now += by; }
    // A Clock reading this one; it must outlive the editor it is given to.
    Clock clock() {
        return [this] { return m_now; };
    }

private:
    Instant m_now{std::chrono::seconds(1000)};
};

void play_keys(Editor& editor, FakeClock& clock, std::string_view steps);

// An editor made from marked text (see marked_text.h) running on a fake clock.
struct Session {
    explicit Session(std::string_view marked);
    // The editor holds a clock that points at `clock`.
    Session(Session&&) = delete;
    void play(std::string_view steps) { play_keys(editor, clock, steps); }
    std::string marked() const;

    FakeClock clock;
    Editor editor;
};

} // namespace darv::editor::testing
