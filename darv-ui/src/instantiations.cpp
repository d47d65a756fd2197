// The toolkit's own task and subscription types over untyped messages, instantiated once for
// every user.
#include "darv/ui/subscription.h"
#include "darv/ui/task.h"

namespace darv::ui {

template class Task<std::any>;
template struct Subscription<std::any>;

} // namespace darv::ui
