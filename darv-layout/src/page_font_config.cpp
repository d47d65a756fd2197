#include "page_font_config.h"

#include "file_state.h"
#include "freetype_faces.h"

#include <darv/layout/fonts.h>

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace darv::layout {
namespace {

// A bare fontconfig configuration has no generic aliases and no synthetic styles. Generic
// families resolve to our own faces, and a family without a bold or italic face (Gulzar) gets
// emboldened or slanted outlines, as the system's 90-synthetic.conf would do.
constexpr const char* private_rules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same"><family>monospace</family><prefer><family>Courier Prime</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>Inter</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>Courier Prime</family></prefer></alias>
  <match target="font">
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
  <match target="font">
    <test name="slant"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name>
        <matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix>
      </times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
</fontconfig>
)";

FcConfig* make_config(const FontCollection& fonts, unsigned lane) {
    FcConfig* config = fonts.uses_system_fonts() ? FcInitLoadConfigAndFonts() : FcConfigCreate();
    for (const auto& file : fonts.files()) {
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
    }
    if (!fonts.uses_system_fonts()) {
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(private_rules),
                                       FcTrue);
    }
    // Our own faces go to cairo with the patterns (see freetype_faces.h): engines on other
    // threads then never make cairo open or close a file under one another.
    if (FcFontSet* own = FcConfigGetFonts(config, FcSetApplication)) {
        for (int i = 0; i < own->nfont; ++i) {
            attach_freetype_face(own->fonts[i], lane);
        }
    }
    return config;
}

std::vector<FileState> file_states(const FontCollection& fonts) {
    std::vector<FileState> states;
    for (const auto& file : fonts.files()) {
        // A file that cannot be read keys as it stands; fontconfig skips it.
        std::error_code ec;
        states.push_back(file_state(file.string(), ec));
    }
    return states;
}

struct Configs {
    std::mutex mutex;
    std::map<std::pair<std::vector<FileState>, unsigned>, FcConfig*> by_files;
};

Configs& configs() {
    // Never destroyed, like the faces the configurations' patterns hold.
    static Configs* const instance = new Configs;
    return *instance;
}

} // namespace

FcConfig* page_font_config(const FontCollection& fonts, unsigned lane) {
    lane %= lane_count;
    if (fonts.uses_system_fonts()) {
        return make_config(fonts, lane);
    }
    std::pair key{file_states(fonts), lane};
    Configs& c = configs();
    // Held while a configuration is made, so that engines starting together read the files once.
    std::lock_guard lock(c.mutex);
    auto found = c.by_files.find(key);
    if (found == c.by_files.end()) {
        found = c.by_files.emplace(std::move(key), make_config(fonts, lane)).first;
    }
    return FcConfigReference(found->second);
}

} // namespace darv::layout
