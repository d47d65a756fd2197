#include "shared_font_data.h"

#include "file_state.h"
#include "harfbuzz_function.h"

#include <hb.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace darv::layout {
namespace {

using BlobFromFile = hb_blob_t* (*)(const char*);
using FaceCreate = hb_face_t* (*)(hb_blob_t*, unsigned int);

BlobFromFile real_blob_from_file() {
    static const BlobFromFile function =
        harfbuzz_function<BlobFromFile>("hb_blob_create_from_file");
    return function;
}

FaceCreate real_face_create() {
    static const FaceCreate function = harfbuzz_function<FaceCreate>("hb_face_create");
    return function;
}

// Every blob and face here holds a reference of the table's own, so none is ever destroyed:
// a blob's address is never reused for other data while the table may be asked about it.
struct Table {
    std::mutex mutex;
    std::map<FileState, hb_blob_t*> blobs;
    std::map<std::pair<hb_blob_t*, unsigned int>, hb_face_t*> faces;
    // The blobs above, for telling ours from any other.
    std::set<hb_blob_t*> ours;
};

Table& table() {
    static Table* const instance = new Table;
    return *instance;
}

} // namespace

void install_shared_font_data() {
    real_blob_from_file();
    real_face_create();
}

} // namespace darv::layout

extern "C" {

hb_blob_t* hb_blob_create_from_file(const char* file_name) {
    using namespace darv::layout;
    std::error_code ec;
    FileState key = file_state(file_name != nullptr ? file_name : "", ec);
    if (ec) {
        return real_blob_from_file()(file_name); // HarfBuzz's empty blob, or its own reading
    }
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto found = t.blobs.find(key);
    if (found == t.blobs.end()) {
        hb_blob_t* blob = real_blob_from_file()(file_name);
        if (hb_blob_get_length(blob) == 0) {
            return blob;
        }
        hb_blob_make_immutable(blob);
        found = t.blobs.emplace(std::move(key), blob).first;
        t.ours.insert(blob);
    }
    return hb_blob_reference(found->second);
}

hb_face_t* hb_face_create(hb_blob_t* blob, unsigned int index) {
    using namespace darv::layout;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (!t.ours.contains(blob)) {
        return real_face_create()(blob, index);
    }
    auto [at, inserted] = t.faces.emplace(std::pair{blob, index}, nullptr);
    if (inserted) {
        at->second = real_face_create()(blob, index);
    }
    return hb_face_reference(at->second);
}

} // extern "C"
