/*
 * Computes a 128-bit equality digest by running the same 64-bit hash twice over the bytes with
 * different seeds. Hash64 mixes 32-byte stripes in four lanes and folds them into one value. It
 * then takes the remaining 8-, 4- and 1-byte pieces and ends with an avalanche step. AnswerDigest
 * packs both results into 16 bytes.
 */
#include "answerdigest.h"

#include <QtEndian>

#include <cstdint>
#include <cstring>

namespace {

constexpr uint64_t Prime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t Prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t Prime3 = 0x165667B19E3779F9ULL;
constexpr uint64_t Prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t Prime5 = 0x27D4EB2F165667C5ULL;

// Every call site uses a shift between 1 and 63, so neither shift is by 64.
inline uint64_t Rotate(uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

// memcpy allows unaligned input, and the little-endian read gives the same hash on any host.
inline uint64_t Read64(const uchar *p)
{
    uint64_t v;
    memcpy(&v, p, sizeof(v));
    return qFromLittleEndian(v);
}

inline uint32_t Read32(const uchar *p)
{
    uint32_t v;
    memcpy(&v, p, sizeof(v));
    return qFromLittleEndian(v);
}

inline uint64_t Round(uint64_t acc, uint64_t input)
{
    acc += input * Prime2;
    acc = Rotate(acc, 31);
    return acc * Prime1;
}

inline uint64_t Merge(uint64_t acc, uint64_t value)
{
    acc ^= Round(0, value);
    return acc * Prime1 + Prime4;
}

uint64_t Hash64(const uchar *p, size_t size, uint64_t seed)
{
    const uchar *const end = p + size;
    uint64_t h;
    if (size >= 32) {
        uint64_t v1 = seed + Prime1 + Prime2;
        uint64_t v2 = seed + Prime2;
        uint64_t v3 = seed;
        uint64_t v4 = seed - Prime1;
        const uchar *const limit = end - 32;
        do {
            v1 = Round(v1, Read64(p));
            v2 = Round(v2, Read64(p + 8));
            v3 = Round(v3, Read64(p + 16));
            v4 = Round(v4, Read64(p + 24));
            p += 32;
        } while (p <= limit);
        h = Rotate(v1, 1) + Rotate(v2, 7) + Rotate(v3, 12) + Rotate(v4, 18);
        h = Merge(h, v1);
        h = Merge(h, v2);
        h = Merge(h, v3);
        h = Merge(h, v4);
    } else {
        h = seed + Prime5;
    }
    // Example: 45 bytes take one 32-byte stripe, then one 8-byte word, one 4-byte word and one
    // single byte.
    h += uint64_t(size);
    for (; p + 8 <= end; p += 8) {
        h ^= Round(0, Read64(p));
        h = Rotate(h, 27) * Prime1 + Prime4;
    }
    if (p + 4 <= end) {
        h ^= uint64_t(Read32(p)) * Prime1;
        h = Rotate(h, 23) * Prime2 + Prime3;
        p += 4;
    }
    for (; p < end; ++p) {
        h ^= uint64_t(*p) * Prime5;
        h = Rotate(h, 11) * Prime1;
    }
    h ^= h >> 33;
    h *= Prime2;
    h ^= h >> 29;
    h *= Prime3;
    h ^= h >> 32;
    return h;
}

} // namespace

QPair<quint64, quint64> AnswerDigestPair(const char *data, qsizetype size)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    // A negative size is hashed as empty input.
    const size_t n = size > 0 ? size_t(size) : 0;
    return { Hash64(bytes, n, 0), Hash64(bytes, n, Prime3) };
}

QByteArray AnswerDigest(const char *data, qsizetype size)
{
    const QPair<quint64, quint64> pair = AnswerDigestPair(data, size);
    const uint64_t parts[2] = { pair.first, pair.second };
    // The 16 bytes are the two values in host byte order, with the first hash first.
    return QByteArray(reinterpret_cast<const char *>(parts), sizeof(parts));
}
