#pragma once

#include <QString>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Pieces of a log line written straight into a byte buffer, without a QString in between.
namespace LogBytes {

// `value` in decimal with at least `width` characters, zeros after the sign (as "%0*d").
inline char *PutNumber(char *p, int value, int width)
{
    unsigned rest = unsigned(value);
    if (value < 0) {
        *p++ = '-';
        rest = 0u - rest;
        --width;
    }
    char digits[12];
    int n = 0;
    do {
        digits[n++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    while (n < width)
        digits[n++] = '0';
    while (n > 0)
        *p++ = digits[--n];
    return p;
}

inline char Latin1Byte(ushort c)
{
    return c < 0x100 ? char(c) : '?';
}

// The text as Latin-1, "?" for what Latin-1 lacks (as QString::toLatin1()).
inline char *PutLatin1(char *p, const QString &text)
{
    const ushort *data = text.utf16();
    const int size = text.size();
    int i = 0;
#if defined(__SSE2__)
    // Eight characters a step; a step with any beyond Latin-1 goes one by one.
    const __m128i high = _mm_set1_epi16(short(0xff00));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8, p += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(chars, high), zero)) == 0xffff) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(chars, chars));
        } else {
            for (int k = 0; k < 8; ++k)
                p[k] = Latin1Byte(data[i + k]);
        }
    }
#endif
    for (; i < size; ++i)
        *p++ = Latin1Byte(data[i]);
    return p;
}

} // namespace LogBytes
