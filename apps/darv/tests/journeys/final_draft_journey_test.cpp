// A writer brings a script from Final Draft: its script notes and scene summaries open as the
// notes of their blocks, and a save over the file keeps them; what Darv has no place for (an
// act break, a scene title) is named before the file is written over, and Cancel leaves the
// file as it was.

#include "journeys/support/journey.h"

#include <gtest/gtest.h>

namespace darv::app::journeys {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view noted = R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<FinalDraft DocumentType="Script" Template="No" Version="5">
  <Content>
    <Paragraph Type="Scene Heading"><SceneProperties Length="1/8" Page="1" Title=""><Summary><Paragraph><Text>Zara finds the letter.</Text></Paragraph></Summary></SceneProperties><Text>INT. ROOM - DAY</Text></Paragraph>
    <Paragraph Type="Action"><ScriptNote ID="1"><Paragraph><Text>Check the rain rig.</Text></Paragraph></ScriptNote><Text>Rain on the window.</Text></Paragraph>
  </Content>
</FinalDraft>
)";

constexpr std::string_view with_act = R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<FinalDraft DocumentType="Script" Template="No" Version="5">
  <Content>
    <Paragraph Type="New Act"><Text>ACT ONE</Text></Paragraph>
    <Paragraph Type="Scene Heading"><SceneProperties Title="The letter"/><Text>INT. ROOM - DAY</Text></Paragraph>
    <Paragraph Type="Action"><Text>Rain on the window.</Text></Paragraph>
  </Content>
</FinalDraft>
)";

TEST(FinalDraftJourney, NotesOpenAndSaveWithTheScriptAndWhatCannotBeKeptIsNamed) {
    Journey j;
    const fs::path pilot = j.documents() / "pilot.fdx";
    write_file(pilot, noted);
    j.restart({pilot.string()});
    ASSERT_EQ(j.app().document.document_path, pilot) << j.where();
    ASSERT_EQ(j.script().blocks.size(), 2u) << j.blocks();
    EXPECT_EQ(j.script().blocks[0].note, "Zara finds the letter.");
    EXPECT_EQ(j.script().blocks[1].note, "Check the rain rig.");

    // Everything in the file has a place in Darv: Ctrl+S asks nothing and the notes stay.
    j.press("Ctrl+End");
    j.type(" More.");
    j.press("Ctrl+S");
    EXPECT_TRUE(j.dialogs().message_requests.empty()) << j.where();
    EXPECT_FALSE(j.app().editor.has_unsaved_changes())
        << j.where() << ": " << j.notice().value_or("");
    const std::string saved = read_file(pilot);
    EXPECT_NE(saved.find("Zara finds the letter."), std::string::npos) << saved;
    EXPECT_NE(saved.find("Check the rain rig."), std::string::npos) << saved;

    // An act break and a scene title have no place: the question names both.
    const fs::path second = j.documents() / "acts.fdx";
    write_file(second, with_act);
    j.restart({second.string()});
    ASSERT_EQ(j.app().document.document_path, second) << j.where();
    j.press("Ctrl+End");
    j.type(" More.");
    j.dialogs().button_answers.emplace_back(std::size_t{2}); // Cancel
    j.press("Ctrl+S");
    ASSERT_EQ(j.dialogs().message_requests.size(), 1u) << j.where();
    const std::string& asked = j.dialogs().message_requests[0].message;
    EXPECT_NE(asked.find("paragraph types Darv doesn’t have (read as Action)"), std::string::npos)
        << asked;
    EXPECT_NE(asked.find("scene titles"), std::string::npos) << asked;
    EXPECT_EQ(read_file(second), with_act);
    EXPECT_TRUE(j.app().editor.has_unsaved_changes()) << j.where();
}

} // namespace
} // namespace darv::app::journeys
