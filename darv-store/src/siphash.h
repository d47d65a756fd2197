#pragma once

#include <cstdint>
#include <span>

namespace darv::store {

// SipHash-1-3 (one compression round, three finalisation rounds) with a 128-bit key.
std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> message);

// The incremental form, for hashing a message given in pieces.
class SipHasher13 {
public:
    SipHasher13(std::uint64_t k0, std::uint64_t k1);
    void write(std::span<const std::uint8_t> bytes);
    std::uint64_t finish() const;

private:
    void compress(std::uint64_t m);

    std::uint64_t m_v0, m_v1, m_v2, m_v3;
    std::uint64_t m_tail = 0;
    unsigned m_tail_length = 0;
    std::uint64_t m_length = 0;
};

} // namespace darv::store
