#pragma once

#include <QString>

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

// The text as Latin-1, "?" for what Latin-1 lacks (as QString::toLatin1()).
inline char *PutLatin1(char *p, const QString &text)
{
    const ushort *data = text.utf16();
    const int size = text.size();
    for (int i = 0; i < size; ++i)
        *p++ = data[i] < 0x100 ? char(data[i]) : '?';
    return p;
}

} // namespace LogBytes
