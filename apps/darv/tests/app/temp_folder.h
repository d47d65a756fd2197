#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace darv::app::testing {

// A fresh folder of this test's own (made by mkdtemp, so tests running side by side never share
// one), removed with everything in it when the value goes.
class TempFolder {
public:
    TempFolder() {
        std::error_code ec;
        std::string name = (std::filesystem::temp_directory_path(ec) / "darv-test-XXXXXX").string();
        if (::mkdtemp(name.data()))
            m_path = name;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / std::string(name); }

private:
    std::filesystem::path m_path;
};

} // namespace darv::app::testing
