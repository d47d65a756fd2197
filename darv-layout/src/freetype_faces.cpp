#include "freetype_faces.h"

#include "file_state.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fcfreetype.h>

#include <spdlog/spdlog.h>

#include <map>
#include <mutex>
#include <system_error>

namespace darv::layout {
namespace {

struct FileFace {
    FileState file;
    int index = 0;
    unsigned lane = 0;

    auto operator<=>(const FileFace&) const = default;
};

// FreeType opens faces of one library one thread at a time; the table is read by every engine.
struct Registry {
    std::mutex mutex;
    FT_Library library = nullptr;
    bool failed = false;
    std::map<FileFace, FT_Face> faces;
};

Registry& registry() {
    // Never destroyed, like the faces it holds: cairo may use them until the program ends.
    static Registry* const instance = new Registry;
    return *instance;
}

} // namespace

FT_Face shared_freetype_face(const std::string& path, int index, unsigned lane) {
    std::error_code ec;
    FileFace key{file_state(path, ec), index, lane % lane_count};
    if (ec)
        return nullptr;

    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto found = r.faces.find(key); found != r.faces.end())
        return found->second;
    if (r.library == nullptr && !r.failed && FT_Init_FreeType(&r.library) != 0) {
        r.failed = true;
        r.library = nullptr;
        spdlog::warn("FreeType could not be started; fonts are opened by cairo");
    }
    if (r.library == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(r.library, path.c_str(), index, &face) != 0) {
        spdlog::warn("{}: face {} cannot be opened", path, index);
        face = nullptr;
    }
    // A failure is kept too, so that a broken file is not read again for every engine.
    r.faces.emplace(std::move(key), face);
    return face;
}

bool attach_freetype_face(FcPattern* pattern, unsigned lane) {
    FT_Face existing = nullptr;
    if (FcPatternGetFTFace(pattern, FC_FT_FACE, 0, &existing) == FcResultMatch)
        return true;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        return false;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    FT_Face face = shared_freetype_face(reinterpret_cast<const char*>(file), index, lane);
    return face != nullptr && FcPatternAddFTFace(pattern, FC_FT_FACE, face) == FcTrue;
}

} // namespace darv::layout
