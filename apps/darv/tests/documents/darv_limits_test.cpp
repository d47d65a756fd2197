#include "documents/document_io.h"

#include "app/temp_folder.h"

#include <darv/formats/fountain.h>
#include <darv/store/document.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace darv::app::documents {
namespace {

namespace fs = std::filesystem;

// A ".darv" whose one block holds more text than any script: the store refuses it from its
// measured size, and the writer reads the same words as for any script past the limit.
TEST(DarvLimits, TextPastTheLimitIsRefusedInTheInterfaceLanguage) {
    testing::TempFolder folder;
    const fs::path file = folder / "huge.darv";
    ASSERT_TRUE(store::save_document(file, formats::read_fountain("INT. HOUSE - DAY\n")));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(
        db, "UPDATE blocks SET text = substr(hex(zeroblob(9000000)), 1, 17000000);", nullptr,
        nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);

    const auto english = read_document_file(file, UiLanguage::English);
    ASSERT_FALSE(english.has_value());
    EXPECT_EQ(english.error(), "its text is longer than 16 MB, more than any screenplay holds");
    const auto urdu = read_document_file(file, UiLanguage::Urdu);
    ASSERT_FALSE(urdu.has_value());
    EXPECT_NE(urdu.error().find("اس کا متن"), std::string::npos) << urdu.error();
}

} // namespace
} // namespace darv::app::documents
