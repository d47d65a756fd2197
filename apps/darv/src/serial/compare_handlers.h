#pragma once

// The handlers of the comparison with a version.

#include "app/task.h"
#include "versions/messages.h"

namespace darv::app::serial {

Task on_compare_with_version(App& app, const versions::CompareWithVersion& m);
Task on_close_compare(App& app);

} // namespace darv::app::serial
