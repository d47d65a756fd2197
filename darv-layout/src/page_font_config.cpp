#include "page_font_config.h"

#include "file_state.h"
#include "freetype_faces.h"

#include <darv/layout/fonts.h>
#include <darv/layout/kept_for_process.h>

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

// Adds the patterns of `queried` (a set of fonts read by another configuration) to the
// configuration's application fonts; false when it has no such set to add them to.
bool add_queried_fonts(FcConfig* config, const FcFontSet& queried) {
    // A file name that names no file makes the (empty) set of application fonts and adds
    // nothing to it.
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(""));
    FcFontSet* own = FcConfigGetFonts(config, FcSetApplication);
    if (own == nullptr || own->nfont != 0) {
        return false;
    }
    for (int i = 0; i < queried.nfont; ++i) {
        FcPattern* copy = FcPatternDuplicate(queried.fonts[i]);
        if (copy == nullptr || !FcFontSetAdd(own, copy)) {
            if (copy != nullptr) {
                FcPatternDestroy(copy);
            }
            return false;
        }
    }
    return true;
}

// With `queried` (the collection's files as another lane's configuration read them, before any
// face was attached) the files are not read again: reading them through FreeType was most of
// what a lane's configuration cost, on every worker of a fresh process.
FcConfig* make_config(const FontCollection& fonts, unsigned lane,
                      const FcFontSet* queried = nullptr) {
    KeptForProcess kept;
    FcConfig* config = fonts.uses_system_fonts() ? FcInitLoadConfigAndFonts() : FcConfigCreate();
    if (queried == nullptr || !add_queried_fonts(config, *queried)) {
        if (queried != nullptr) {
            FcConfigDestroy(config);
            config = FcConfigCreate();
        }
        for (const auto& file : fonts.files()) {
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
        }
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
    // The files' patterns as first read, without faces, for the other lanes' configurations.
    std::map<std::vector<FileState>, FcFontSet*> queried;
};

// A copy of the configuration's application fonts before faces are attached to them.
FcFontSet* copy_of_fonts(const FontCollection& fonts) {
    KeptForProcess kept;
    FcConfig* config = FcConfigCreate();
    for (const auto& file : fonts.files()) {
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
    }
    FcFontSet* copy = FcFontSetCreate();
    if (FcFontSet* own = FcConfigGetFonts(config, FcSetApplication)) {
        for (int i = 0; i < own->nfont; ++i) {
            if (FcPattern* p = FcPatternDuplicate(own->fonts[i]); p && !FcFontSetAdd(copy, p)) {
                FcPatternDestroy(p);
            }
        }
    }
    FcConfigDestroy(config);
    return copy;
}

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
        auto queried = c.queried.find(key.first);
        if (queried == c.queried.end()) {
            queried = c.queried.emplace(key.first, copy_of_fonts(fonts)).first;
        }
        found = c.by_files.emplace(std::move(key), make_config(fonts, lane, queried->second)).first;
    }
    return FcConfigReference(found->second);
}

} // namespace darv::layout
