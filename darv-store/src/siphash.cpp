/*
 * Computes a keyed 64-bit hash over bytes that may arrive in pieces. write() gathers them into
 * little-endian 64-bit words and passes each full word to compress(), while up to seven leftover
 * bytes wait in the tail for the next call. finish() mixes the tail and the length into a copy of
 * the state, so how a message was split between calls does not change its hash.
 */
#include "siphash.h"

#include <bit>

namespace darv::store {

namespace {

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
};

} // namespace

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1)
    : m_v0(k0 ^ 0x736f6d6570736575ull), m_v1(k1 ^ 0x646f72616e646f6dull),
      m_v2(k0 ^ 0x6c7967656e657261ull), m_v3(k1 ^ 0x7465646279746573ull) {}

void SipHasher13::compress(std::uint64_t m) {
    State s{m_v0, m_v1, m_v2, m_v3};
    s.v3 ^= m;
    s.round();
    s.v0 ^= m;
    m_v0 = s.v0;
    m_v1 = s.v1;
    m_v2 = s.v2;
    m_v3 = s.v3;
}

void SipHasher13::write(std::span<const std::uint8_t> bytes) {
    m_length += bytes.size();
    std::size_t i = 0;
    while (m_tail_length != 0 && i < bytes.size()) {
        // The tail fills from its low end: with three bytes held, the next is shifted by 24 bits.
        m_tail |= static_cast<std::uint64_t>(bytes[i++]) << (8 * m_tail_length);
        if (++m_tail_length == 8) {
            compress(m_tail);
            m_tail = 0;
            m_tail_length = 0;
        }
    }
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        for (unsigned k = 0; k < 8; ++k)
            word |= static_cast<std::uint64_t>(bytes[i + k]) << (8 * k);
        compress(word);
    }
    for (; i < bytes.size(); ++i)
        m_tail |= static_cast<std::uint64_t>(bytes[i]) << (8 * m_tail_length++);
}

std::uint64_t SipHasher13::finish() const {
    State s{m_v0, m_v1, m_v2, m_v3};
    // The top byte is the length modulo 256, and the tail never holds more than seven bytes, so
    // the two cannot overlap.
    const std::uint64_t b = ((m_length & 0xff) << 56) | m_tail;
    s.v3 ^= b;
    s.round();
    s.v0 ^= b;
    s.v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> message) {
    SipHasher13 hasher(k0, k1);
    hasher.write(message);
    return hasher.finish();
}

} // namespace darv::store
