#pragma once

// The open serial: which episode is open, which are stored beside it, and the operations that
// change either. Exactly one episode lives in the editor; every other one is a stored image with
// a digest. Opening another episode always decodes the target first, then stores the open one,
// and only then rearranges the lists, so a failure on either side leaves the serial as it was.

#include "app/state.h"
#include "app/task.h"

#include <darv/core/script.h>
#include <darv/store/document.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace darv::app::serial {

// The parts of a script that belong to the serial as a whole and follow the open episode.
struct Carried {
    std::vector<core::Profile> profiles;
    std::vector<core::WritingDay> writing;
};

// The open episode as it was just stored.
struct StoredOpen {
    Carried carried;
    store::Episode episode;
};

// Sets up the serial state of a freshly installed document: the digest of every stored episode
// (the only time all of them are decoded), no carets and no undo records.
void open_serial(App& app, std::optional<store::Serial> serial);

std::uint64_t episode_count(const App& app);
std::uint64_t open_position(const App& app);

// The serial's word total: the open script's words and every stored episode's.
std::uint64_t serial_word_total(const App& app);
// Today's writing-log entry takes the serial's word total now.
void record_writing_progress(App& app);
// The local calendar day of now, as the writing log names days.
std::string today_text();

std::optional<StoredOpen> save_open_episode(App& app);
std::optional<core::Script> load_episode_image(App& app, const store::Episode& episode);
void install_episode(App& app, std::int64_t id, core::Script script, Carried carried,
                     bool mark_changed);
void install_episode_script(App& app, core::Script script, std::optional<editor::TextPos> caret,
                            bool mark_changed);
// Marks the document changed so that autosave and the unsaved-changes prompt see it.
void mark_document_changed(App& app);
void refresh_find_after_episode_change(App& app);

Task go_to_episode(App& app, std::uint64_t position);
Task go_to_episode_offset(App& app, std::int64_t offset);
Task add_episode(App& app);
Task cut_episode(App& app);
Task restore_removed_episode(App& app);
void move_episode(App& app, std::int64_t direction);

// The number on a title page's first "Episode 3" or "قسط ۳" line, if it has one.
std::optional<std::uint64_t> title_episode_number(const std::vector<core::TitleField>& fields);
// The fields with every such line set to `number`, in the digits the line had.
std::vector<core::TitleField> renumbered_title_page(std::vector<core::TitleField> fields,
                                                    std::uint64_t number);
// Every episode's title page numbered for its place in the serial: after a new episode, a cut,
// a restore or a move, episode 2 that became 3 says "قسط ۳" and exports under that number.
void keep_episode_numbers(App& app);
std::vector<core::TitleField> new_episode_title_page(const editor::Editor& editor,
                                                     std::uint64_t number);
std::vector<core::Block> new_episode_blocks(const editor::Editor& editor);

// Closes every transient sheet, panel, picker and bar, and forgets the comment composer with
// its filter, which belongs to the episode left.
void close_transient_overlays(App& app);

} // namespace darv::app::serial
