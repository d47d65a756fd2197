#include "app/character_set.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <clocale>
#include <langinfo.h>
#include <string>

namespace darv::app {

bool is_utf8_codeset(std::string_view codeset) {
    std::string folded;
    for (char c : codeset)
        if (c != '-' && c != '_')
            folded += char(std::tolower(static_cast<unsigned char>(c)));
    return folded == "utf8";
}

void use_utf8_character_set() {
    if (std::setlocale(LC_CTYPE, "") && is_utf8_codeset(nl_langinfo(CODESET)))
        return;
    // The environment names no locale, or one that is not installed, or one of another
    // character set: the title would still lose every letter outside it.
    for (const char* fallback : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, fallback) && is_utf8_codeset(nl_langinfo(CODESET)))
            return;
    spdlog::warn("no UTF-8 locale is installed; the window title may show only ASCII");
}

} // namespace darv::app
