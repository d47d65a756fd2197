#include "support/scripts.h"

#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>

#include <gtest/gtest.h>

namespace darv::formats {
namespace {

using testing::corpus_file;

TEST(Corpus, FinalDraftSamplesOpen) {
    for (std::string_view name :
         {"fdx/screenplay-tools-finaldraft-a4.fdx", "fdx/screenplay-tools-fadein.fdx",
          "fdx/screenplain-dual-dialogue.fdx", "fdx/afterwriting-scriptnote.fdx"}) {
        SCOPED_TRACE(name);
        const std::string text = corpus_file(name);
        ASSERT_FALSE(text.empty());
        auto script = read_fdx(text);
        ASSERT_TRUE(script.has_value()) << script.error().text();
        EXPECT_FALSE(script->blocks.empty());
    }
}

} // namespace
} // namespace darv::formats
