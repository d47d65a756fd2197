/*
 * Packs a script into the bytes of an in-memory database and unpacks it again, using the same row
 * writer and reader as script_rows. An Episode pairs such bytes with their hash and an id, and
 * shares the bytes through a pointer instead of copying them. The hash is taken once when the
 * episode is built, so the bytes and the hash must be changed together.
 */
#include "siphash.h"

#include <darv/store/document_database.h>
#include <darv/store/script_image.h>
#include <darv/store/script_rows.h>

namespace darv::store {

StoreResult<Bytes> script_to_blob(const core::Script& script) {
    auto db = DARV_TRY(Database::open_memory());
    DARV_TRY(db.execute(script_schema()));
    auto transaction = DARV_TRY(Transaction::begin(db));
    DARV_TRY(write_script(db, script));
    DARV_TRY(transaction.commit());
    return db.serialize();
}

StoreResult<core::Script> blob_to_script(std::span<const std::uint8_t> image) {
    auto db = DARV_TRY(Database::open_memory());
    DARV_TRY(db.deserialize_read_only(image));
    return read_script(db);
}

// The length goes in ahead of the content, lowest byte first whatever the machine's byte order:
// 258 is fed as 2, 1 and six zeros.
std::uint64_t image_hash(std::span<const std::uint8_t> image) {
    SipHasher13 hasher(0, 0);
    std::uint8_t length[8];
    const std::uint64_t size = image.size();
    for (unsigned k = 0; k < 8; ++k)
        length[k] = static_cast<std::uint8_t>(size >> (8 * k));
    hasher.write(length);
    hasher.write(image);
    return hasher.finish();
}

Episode Episode::from_image(Bytes image, std::int64_t id) {
    return from_image(std::make_shared<const Bytes>(std::move(image)), id);
}

Episode Episode::from_image(SharedImage image, std::int64_t id) {
    // A null image becomes an empty one, so the hash below always has bytes to read.
    if (image == nullptr)
        image = std::make_shared<const Bytes>();
    Episode episode;
    episode.hash = image_hash(*image);
    episode.image = std::move(image);
    episode.id = id;
    return episode;
}

bool Episode::operator==(const Episode& other) const {
    if (id != other.id || hash != other.hash)
        return false;
    // Cheap checks come first, and bytes are compared only when the two pointers differ. A null
    // image equals an empty one.
    if (image == other.image)
        return true;
    const Bytes none;
    return (image ? *image : none) == (other.image ? *other.image : none);
}

StoreResult<Bytes> episode_image_from_editor(const core::Script& script) {
    // Profiles and the writing log are cleared on a copy, so the image leaves them out and the
    // caller's script keeps them.
    core::Script copy = script;
    copy.profiles.clear();
    copy.writing.clear();
    return script_to_blob(copy);
}

StoreResult<core::Script> episode_script_from_image(std::span<const std::uint8_t> image) {
    return blob_to_script(image);
}

} // namespace darv::store
