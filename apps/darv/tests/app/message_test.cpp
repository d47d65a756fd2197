#include "app/message.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace darv::app {
namespace {

// Messages from several families, first and last leaves among them, some with payloads that own
// memory (a path, a nested variant, a string), so that a copy or a move that put a value into the
// wrong slot, or left the default one there, shows as a different message.
std::vector<Message> samples() {
    documents::PendingAction pending{documents::PendingAction::OpenPath{"older draft.darv"}};
    return {
        Message::TypePendingText{},
        Message::EditorKey{ui::Key::named(ui::NamedKey::Escape), "x", {}, true},
        Message::RenameInputChanged{"NADIA"},
        Message::GoToScene{3},
        Message::SaveAsPathChosen{"/tmp/پہلا مسودہ.darv", pending, "no dialog"},
        Message::EndRequested{},
        Message::TitleContactEdited{{panels::AreaAction::Drag{{4.0F, 5.0F}, 2}, 17}},
        Message::StartSprint{40},
        Message::RestartToUpdate{},
    };
}

TEST(Message, CopiesAndMovesKeepTheLeafAndItsPayload) {
    const std::vector<Message> originals = samples();
    for (std::size_t i = 0; i < originals.size(); ++i) {
        SCOPED_TRACE(i);
        const Message& original = originals[i];
        Message copy = original;
        EXPECT_EQ(copy, original);
        Message moved = std::move(copy);
        EXPECT_EQ(moved, original);
        for (std::size_t j = 0; j < originals.size(); ++j) {
            SCOPED_TRACE(j);
            // Onto a message of another family or another leaf of the same one.
            Message assigned = originals[j];
            assigned = original;
            EXPECT_EQ(assigned, original);
            Message move_assigned = originals[j];
            Message source = original;
            move_assigned = std::move(source);
            EXPECT_EQ(move_assigned, original);
            EXPECT_EQ(i == j, originals[j] == original);
        }
    }
}

TEST(Message, AssigningItselfKeepsIt) {
    for (Message message : samples()) {
        const Message before = message;
        Message& same = message;
        message = same;
        EXPECT_EQ(message, before);
        message = std::move(same);
        EXPECT_EQ(message, before);
    }
}

} // namespace
} // namespace darv::app
