#include "app/state.h"

namespace darv::app {

App::App(layout::Typesetter typesetter_) : typesetter(std::move(typesetter_)) {
    pages.paginated = layout::paginate(typesetter, editor.script());
    input.last_activity = ui::Clock::now();
}

} // namespace darv::app
