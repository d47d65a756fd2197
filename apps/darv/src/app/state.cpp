/*
 * Builds the state with its first pages already laid out, and holds the one definition of the
 * moves, the destructor and the toolkit adapter.
 */
#include "app/state.h"

namespace darv::app {

App::App(layout::Typesetter typesetter_) : typesetter(std::move(typesetter_)) {
    // Reads the member, since the parameter has been moved from.
    pages.paginated = layout::paginate(typesetter, editor.script());
    pages.paginated_editor = editor.serial();
    pages.paginated_change = editor.change_count();
    input.last_activity = ui::Clock::now();
}

App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

} // namespace darv::app

namespace darv::ui {
template class ProgramAdapter<app::App, app::Message>;
} // namespace darv::ui
