/*
 * Builds errors through each of three PdfError factories and compares their messages word for
 * word.
 */
#include <darv/pdf/pdf_error.h>

#include <gtest/gtest.h>

#include <limits>

namespace darv::pdf {
namespace {

TEST(PdfError, MessagesAreTheDisplayTexts) {
    struct Case {
        PdfError error;
        std::string message;
    };
    for (const auto& c : {
             // Sizes print in their shortest form: 792 has no decimal point, and 0.1f gives "0.1",
             // not the longer digits it has when widened to double. Infinity prints as "inf".
             Case{PdfError::page_size(0, 792), "invalid page size 0x792"},
             Case{PdfError::page_size(612.5f, -1), "invalid page size 612.5x-1"},
             Case{PdfError::page_size(0.1f, 842), "invalid page size 0.1x842"},
             Case{PdfError::page_size(std::numeric_limits<float>::infinity(), 842),
                  "invalid page size infx842"},
             Case{PdfError::font(), "could not load font for PDF embedding"},
             Case{PdfError::serialize("out of memory"), "PDF serialization failed: out of memory"},
         }) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.error.message(), c.message);
    }
}

} // namespace
} // namespace darv::pdf
