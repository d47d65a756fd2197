#pragma once

// Everything a view needs: the element tree, the stock widgets, tasks and subscriptions.

#include "darv/ui/button.h"
#include "darv/ui/canvas.h"
#include "darv/ui/layout_widgets.h"
#include "darv/ui/mouse_area.h"
#include "darv/ui/program.h"
#include "darv/ui/scrollable.h"
#include "darv/ui/subscription.h"
#include "darv/ui/task.h"
#include "darv/ui/text_widgets.h"
