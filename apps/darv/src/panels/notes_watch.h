#pragma once

// Keeps the side editors' block indices on their paragraphs. The scene note, the comment
// composer and the alternates list name blocks by index; when blocks are added or removed
// before them while they are open (an undo, a paste on the page, a moved scene), the index is
// moved with its paragraph, and an editor whose paragraph cannot be found any more closes, its
// text kept in its area. Run after every message.

namespace darv::app {
struct App;
}

namespace darv::app::panels {

void follow_script_edits(App& app);

} // namespace darv::app::panels
