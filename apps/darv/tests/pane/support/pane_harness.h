#pragma once

// The editor pane shown offscreen over a prepared App: every message the pane sends is kept for
// the test to read, and applied to the App when the test asks for it. The page view's own scroll
// reports are dropped so the view's size stays what the test set.

#include "app/state.h"

#include <darv/ui/harness.h>

#include <functional>
#include <memory>
#include <vector>

namespace darv::app::testing {

struct PaneState {
    std::shared_ptr<App> app;
    std::vector<Message> sent;
    bool apply = false;
    bool dark = false;
    std::function<ui::Element(const App&)> view;
};

using PaneHarness = ui::Harness<PaneState, Message>;

// The pane of `app` in a window `size` big; `view` replaces the pane when given.
std::unique_ptr<PaneHarness> pane_harness(App app, ui::Size size, bool apply = false,
                                          std::function<ui::Element(const App&)> view = {});

// Every sent message of type M, in order.
template <typename M>
std::vector<M> sent_of(const PaneState& state) {
    std::vector<M> out;
    for (const Message& m : state.sent)
        if (const M* leaf = m.get_if<M>())
            out.push_back(*leaf);
    return out;
}

} // namespace darv::app::testing
