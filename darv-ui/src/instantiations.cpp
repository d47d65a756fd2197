// The toolkit's own task type over untyped messages, instantiated once for every user.
#include "darv/ui/task.h"

namespace darv::ui {

template class Task<std::any>;

} // namespace darv::ui
