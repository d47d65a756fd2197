/*
 * Renames a character through a whole serial and keeps what is needed to undo it. The open episode
 * changes in its own editor; a stored one is decoded, edited in a scratch editor and encoded
 * again. The episodes replaced this way are filed under a tag in undo_tag_images, and undoing or
 * redoing the tagged step swaps them with those in the serial. Both paths take the serial's word
 * total before they change anything, because the writing log is corrected by the difference at the
 * end.
 */
#include "serial/cross_episode.h"

#include "app/counts.h"
#include "app/notices.h"
#include "editing/refresh.h"
#include "kit/ui_text.h"
#include "serial/digests.h"
#include "serial/serial_state.h"

#include <darv/core/text.h>
#include <darv/store/script_image.h>

#include <spdlog/spdlog.h>

#include <atomic>

namespace darv::app::serial {

namespace {

// The rename notice's ending when other episodes changed too, saying what Ctrl+Z undoes.
constexpr std::size_t slot_renamed_across_serial = 70;

// Starts at 1 because 0 stands for a step without a tag in undo_command and undo_across_episodes.
std::atomic<std::uint64_t> undo_tag_counter{1};

// Searches the stored episodes on both sides of the open one. The pointer leads into the list
// itself, so it holds only until episodes are added, moved or removed.
store::Episode* stored_episode(store::Serial& serial, std::int64_t id) {
    for (auto* list : {&serial.before, &serial.after})
        for (auto& episode : *list)
            if (episode.id == id)
                return &episode;
    return nullptr;
}

} // namespace

std::uint64_t take_undo_tag() {
    std::uint64_t tag = undo_tag_counter.fetch_add(1);
    // The unsigned counter wraps to 0 after its highest value; whoever draws that 0 draws again.
    while (tag == 0)
        tag = undo_tag_counter.fetch_add(1);
    return tag;
}

// Takes the episodes as they were before the change. Without a serial the history is still tagged,
// but no record is kept.
void record_cross_episode_undo(App& app, std::uint64_t revision_before,
                               std::vector<store::Episode> replaced) {
    const std::uint64_t tag = take_undo_tag();
    app.editor.tag_history(tag, revision_before);
    if (app.document.serial)
        app.document.undo_tag_images[tag] = std::move(replaced);
}

// Serves undo and redo alike, because a swap is its own reverse. If the serial holds B and the
// record A, undoing leaves A in the serial and B in the record, and redoing swaps them back. The
// record therefore stays in the map after use.
void undo_across_episodes(App& app, std::uint64_t tag) {
    auto& doc = app.document;
    if (tag == 0 || !doc.serial)
        return;
    auto record = doc.undo_tag_images.find(tag);
    if (record == doc.undo_tag_images.end())
        return;
    const std::uint64_t previous_total = serial_word_total(app);
    for (store::Episode& kept : record->second) {
        store::Episode* stored = stored_episode(*doc.serial, kept.id);
        if (!stored)
            continue; // cut since the change
        std::swap(*stored, kept);
        // Made after the swap, from the image that is now in the serial; made earlier it would
        // describe the other one.
        doc.episode_digests[stored->id] = digest_of_image(*stored);
    }
    // An older image may carry the number of a place the episode has left since.
    keep_episode_numbers(app);
    // A new generation also makes open_episode_digest discard its cached digest.
    doc.document_generation += 1;
    mark_document_changed(app);
    refresh_find_after_episode_change(app);
    log_serial_word_change(app, previous_total);
}

// An episode that cannot be read, has no match or cannot be stored keeps its old image while the
// others go on, so a rename may reach only part of the serial. With 3, 0 and 5 places changed in
// three episodes the result is 8, and two episodes are recorded for undo.
std::uint64_t rename_across_episodes(App& app, std::string_view old_name,
                                     std::string_view new_name, std::uint64_t revision_before) {
    auto& doc = app.document;
    if (!doc.serial)
        return 0;
    const std::uint64_t previous_total = serial_word_total(app);
    std::uint64_t total = 0;
    std::vector<store::Episode> replaced;
    for (auto* list : {&doc.serial->before, &doc.serial->after}) {
        for (auto& episode : *list) {
            auto script = store::episode_script_from_image(*episode.image);
            if (!script) {
                spdlog::warn("rename: episode {} left out, its image cannot be read: {}",
                             episode.id, script.error().message());
                continue;
            }
            // Stored episodes go through the same rename_character as the open one; the scratch
            // editor's own history is dropped with it.
            editor::Editor scratch(std::move(*script));
            const std::size_t n = scratch.rename_character(old_name, new_name);
            if (n == 0)
                continue;
            auto image = store::episode_image_from_editor(scratch.script());
            if (!image) {
                spdlog::warn("rename: episode {} left out, it cannot be stored: {}", episode.id,
                             image.error().message());
                continue;
            }
            // Copied before the next line overwrites it, and only once encoding has worked, so the
            // record holds just the episodes that really changed.
            replaced.push_back(episode);
            episode = store::Episode::from_image(episode.id, std::move(*image));
            // The renamed script is still at hand, which saves decoding the new image.
            doc.episode_digests[episode.id] =
                std::make_shared<const EpisodeDigest>(episode_digest(scratch.script()));
            total += n;
        }
    }
    if (total > 0) {
        record_cross_episode_undo(app, revision_before, std::move(replaced));
        doc.document_generation += 1;
        mark_document_changed(app);
        refresh_find_after_episode_change(app);
        log_serial_word_change(app, previous_total);
    }
    return total;
}

Task undo_command(App& app, bool redo) {
    const std::uint64_t count = app.editor.change_count();
    const editor::Selection before = app.editor.selection();
    // The tag has to be read before the step is taken, because stepping changes which step is next
    // to undo or redo.
    const std::uint64_t tag = redo ? app.editor.redo_tag() : app.editor.undo_tag();
    const bool stepped = redo ? app.editor.redo() : app.editor.undo();
    if (stepped && tag != 0)
        undo_across_episodes(app, tag);
    return editing::refresh_after_edit(app, count, before);
}

Task rename_command(App& app) {
    std::optional<RenameState> rename = std::move(app.overlays.rename);
    // Moving from an optional leaves it holding a value, so it takes this reset to clear the
    // rename state.
    app.overlays.rename.reset();
    if (!rename)
        return Task::none();
    const std::uint64_t count = app.editor.change_count();
    const editor::Selection before = app.editor.selection();
    // The open script comes first, so that its undo step is there when rename_across_episodes tags
    // the history.
    const std::uint64_t n_open = app.editor.rename_character(rename->old_name, rename->new_name);
    const std::uint64_t n_other =
        rename_across_episodes(app, rename->old_name, rename->new_name, count);
    if (n_open + n_other > 0) {
        // The count covers the whole serial: 2 places here and 5 elsewhere are announced as 7, and
        // the ending about other episodes is added because the 5 is not zero.
        const auto text = [&](bool urdu) {
            std::string done = rename_done_notice(urdu, rename->old_name,
                                                  core::trim_white_space(rename->new_name),
                                                  n_open + n_other);
            if (n_other > 0)
                done += ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English)
                            .get(slot_renamed_across_serial);
            return done;
        };
        show_notice(app, text, NoticeKind::Success);
    }
    return editing::refresh_after_edit(app, count, before);
}

} // namespace darv::app::serial
