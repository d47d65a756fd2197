#pragma once

// Script images: a whole script held as the bytes of a serialized in-memory database of the
// thirteen script tables. Versions and the stored episodes of a serial are kept as images.

#include <darv/core/script.h>
#include <darv/store/database.h>

#include <cstdint>
#include <memory>
#include <span>

namespace darv::store {

// Image bytes, immutable once made and shared by every copy of an Episode.
using SharedImage = std::shared_ptr<const Bytes>;

StoreResult<Bytes> script_to_blob(const core::Script& script);
// Reads an image of any origin; bytes that are no image, or a truncated one, give an error.
StoreResult<core::Script> blob_to_script(std::span<const std::uint8_t> image);

// SipHash-1-3 with zero keys over the image length (64-bit little-endian) and the bytes.
std::uint64_t image_hash(std::span<const std::uint8_t> image);

// One stored episode of a serial.
struct Episode {
    SharedImage image = std::make_shared<const Bytes>();
    std::int64_t id = 0;
    std::uint64_t hash = image_hash({});

    static Episode from_image(Bytes image, std::int64_t id);
    static Episode from_image(std::int64_t id, Bytes image) {
        return from_image(std::move(image), id);
    }
    static Episode from_image(SharedImage image, std::int64_t id);

    // Same id and hash and byte-identical images.
    bool operator==(const Episode& other) const;
};

// The open script as an episode image: a copy without profiles and writing log.
StoreResult<Bytes> episode_image_from_editor(const core::Script& script);
StoreResult<core::Script> episode_script_from_image(std::span<const std::uint8_t> image);

} // namespace darv::store
