#pragma once

// The screenshot tour: with DARV_QA naming a folder, every tick of its timer runs one step of a
// fixed script of user actions through `App::update` (typing, selecting, undo, panels, sheets,
// both interface languages, every appearance) and, after the steps worth looking at, writes a
// picture of the window into the folder. A picture is taken on the tick after its step, so the
// window has drawn the step's result by then. After the last step the tour prints where the
// pictures are, removes this run's recovery files and closes the window.

#include "app/message.h"
#include "app/task.h"
#include "input/messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app {

struct App;

// Steps 0 to 93 act; the tick that takes step 94 ends the tour.
inline constexpr std::uint64_t qa_step_count = 94;

// One step of the tour: its messages in order and the picture to take after it.
struct QaStepPlan {
    std::vector<Message> messages;
    std::optional<std::string> picture;
};

// The step's messages and picture for the App as it stands before the step (clicks are placed
// with the current pages). Steps past the table plan nothing.
QaStepPlan qa_step_plan(const App& app, std::uint64_t step);

// One tick of the tour: takes a pending picture, else runs the next step, else ends the tour.
Task qa_step(App& app);

// The picture the step takes, if any.
std::optional<std::string_view> qa_step_picture(std::uint64_t step);
// Every picture name of the table, in the order the tour takes them.
std::vector<std::string> qa_picture_names();

// The key press that types one character (a UTF-8 sequence) with no modifiers.
Message key_press_from_char(std::string_view character);
// The key presses for every character of a text, in order.
std::vector<Message> qa_collect_key_presses(std::string_view text);
void qa_extend_key_presses(std::vector<Message>& messages, std::string_view text);

// The scene-note edits (and for `_b` the comment edits) that insert a text character by
// character.
std::vector<Message> qa_type_text(std::string_view text);
std::vector<Message> qa_type_text_b(std::string_view text);

// The block index of the first (0) or second (1) scene heading; 0 when there is none.
std::uint64_t qa_scene_heading(const App& app, std::uint64_t which);

// The point on the pages of a text position: the caret rectangle's page, half a point right of
// its x, halfway down it. None when the position is on no page.
std::optional<input::PagePoint> qa_click_point(const App& app, std::uint64_t block,
                                               std::uint64_t offset);

} // namespace darv::app
