#pragma once

// Scripts and a typesetter for the page view's tests: a script of one scene per page, so that
// "page 3" is "scene 3" and an edit there touches no other page.

#include "pages/page_view_state.h"

#include <darv/core/script.h>
#include <darv/layout/typesetter.h>

#include <cstddef>

namespace darv::app::pages::testing {

layout::Typesetter& shared_typesetter();

// `pages` scenes, each beginning a page: a heading, two action paragraphs and a short speech.
core::Script one_scene_per_page(std::size_t pages);

// A page view of the script in a window wide enough for zoom 1 (viewport 1400 × 800),
// paginated and with one empty slot per page; nothing rendered yet.
PageViewState view_of(const core::Script& script);

} // namespace darv::app::pages::testing
