// A lazy part of the view: built and laid out once while its key holds, yet drawn, pressed and
// dumped as if it were built every frame.

#include "support/test_app.h"

#include <darv/ui/lazy.h>

#include <gtest/gtest.h>

#include <memory>

using namespace darv::ui;
using namespace darv::ui::testing;

namespace {

struct Part {
    std::uint64_t key = 1;
    int builds = 0;
};

Element view_of(const std::shared_ptr<Part>& part, const AppState& s) {
    return Element(column(text("pressed " + std::to_string(s.presses)),
                          lazy(part->key,
                               [part] {
                                   ++part->builds;
                                   return Element(
                                       column(container(button(text("go " + std::to_string(part->key)))
                                                            .on_press(Message(Pressed{"go"})))
                                                  .id("go"),
                                              container(text("wide"))
                                                  .width(Length::fill())
                                                  .id("wide")));
                               }))
                       .width(Length::fill()));
}

} // namespace

TEST(Lazy, BuiltOnceWhileItsKeyHoldsAndAgainWhenItChanges) {
    auto part = std::make_shared<Part>();
    Harness<AppState, Message> h({300, 200},
                                 program_with([part](const AppState& s) { return view_of(part, s); }),
                                 options());
    h.render();
    ASSERT_EQ(part->builds, 1);
    const Rectangle go = h.dump().find_id("go")->bounds;

    // Each press is an update and a new view; the part is neither built nor laid out again,
    // and its button still takes presses.
    h.click({go.x + 4, go.y + 4});
    h.click({go.x + 4, go.y + 4});
    h.render();
    EXPECT_EQ(h.state().presses, 2);
    EXPECT_EQ(part->builds, 1);
    DumpNode d = h.dump();
    EXPECT_NE(d.find_text("pressed 2"), nullptr);
    EXPECT_EQ(d.find_id("go")->bounds, go);
    EXPECT_NE(d.find_text("go 1"), nullptr);

    // A new key: built again, showing what it shows now.
    part->key = 2;
    h.click({go.x + 4, go.y + 4});
    h.render();
    EXPECT_EQ(part->builds, 2);
    EXPECT_NE(h.dump().find_text("go 2"), nullptr);
    EXPECT_EQ(h.state().presses, 3);
}

TEST(Lazy, LaidOutAgainWhenItsRoomChanges) {
    auto part = std::make_shared<Part>();
    Harness<AppState, Message> h({300, 200},
                                 program_with([part](const AppState& s) { return view_of(part, s); }),
                                 options());
    h.render();
    EXPECT_FLOAT_EQ(h.dump().find_id("wide")->bounds.width, 300);
    h.resize({420, 200});
    h.render();
    EXPECT_FLOAT_EQ(h.dump().find_id("wide")->bounds.width, 420);
    EXPECT_EQ(part->builds, 1) << "a new size lays the part out again without building it";
}
