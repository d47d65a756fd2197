#include "app/preferences.h"

#include <gtest/gtest.h>

namespace darv::app {
namespace {

TEST(Preferences, DefaultWriteIsThirteenLinesInOrder) {
    EXPECT_EQ(prefs_text(Preferences{}),
              "ui=en\nzoom=1\nrail=1\nrail_tab=scenes\nappearance=system\ntypewriter=0\n"
              "daily_goal=0\nnight_page=0\nurdu_keys=0\nurdu_layout=crulp\ncheck_updates=1\n"
              "last_update_check=0\nskipped_update=\n");
}

} // namespace
} // namespace darv::app
