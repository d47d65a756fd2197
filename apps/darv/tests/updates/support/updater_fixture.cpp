/*
 * Helpers that prepare files for the updater's tests and look at what a started program left
 * behind. A test can lay out a scratch folder, fill it through write_file or installed_copy, and
 * run the script text from recording_installer, whose record wait_for_file then picks up.
 */
#include "updates/support/updater_fixture.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace darv::app::updates::testing {

namespace fs = std::filesystem;

fs::path scratch_folder(std::string_view name) {
    fs::path folder = fs::path(::testing::TempDir()) /
                      ("darv-updates-" + std::string(name) + "-" + std::to_string(::getpid()));
    // Leftovers from an earlier process with the same id are removed. An error there is ignored,
    // but create_directories throws if the folder cannot be made.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    return folder;
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        // The high half comes first: the byte 0x3A becomes "3a", so the 32 bytes give 64
        // lower-case digits.
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0xF];
    }
    return text;
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

fs::path installed_copy(const fs::path& folder) {
    fs::create_directories(folder);
    write_file(folder / "darv", "program");
    write_file(folder / "unins000.exe", "uninstaller");
    return folder / "darv";
}

std::string recording_installer(const fs::path& record) {
    // The path stands in single quotes in the script, so it must not contain one itself.
    return "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() + ".tmp' && mv '" +
           record.string() + ".tmp' '" + record.string() + "'\n";
}

std::optional<std::string> wait_for_file(const fs::path& file, std::chrono::seconds wait) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        // Reading at first sight suits only files that appear whole, as the installer's record
        // does through its rename.
        if (fs::exists(file))
            return read_file(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

} // namespace darv::app::updates::testing
