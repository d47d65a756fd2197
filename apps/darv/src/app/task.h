#pragma once

// The follow-up of an update: a toolkit task over the application's message type. Declared
// apart from the message so that each family's header can name it before `Message` is complete.

#include <darv/ui/task.h>

namespace darv::app {

struct App;
struct Message;
using Task = ui::Task<Message>;

} // namespace darv::app
