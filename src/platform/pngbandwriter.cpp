#include "pngbandwriter.h"

#include "freememory.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

namespace {

constexpr char Signature[] = "\x89PNG\r\n\x1a\n";
constexpr int SignatureBytes = 8;
// An empty IEND chunk: length, type, CRC.
constexpr char EndChunk[] = "\0\0\0\0IEND\xae\x42\x60\x82";
constexpr int EndChunkBytes = 12;

constexpr int MemoryLevel = 6;
// zlib writes the file into pages mapped ahead of it: half of what is written so far, so that a
// large file takes a few calls, within these bounds (the upper one keeps the pages mapped and
// not written at the end few).
constexpr qsizetype MinMapAheadBytes = 32 * 1024;
constexpr qsizetype MaxMapAheadBytes = 1024 * 1024;
// Bytes past a packed row that the packers may write (one 16 byte store from its last pixels).
constexpr size_t RowSlack = 16;

enum FilterType : uchar { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

void AppendBigEndian(QByteArray *out, quint32 value)
{
    const quint32 big = qToBigEndian(value);
    out->append(reinterpret_cast<const char *>(&big), 4);
}

void AppendBigEndian16(QByteArray *out, quint16 value)
{
    const quint16 big = qToBigEndian(value);
    out->append(reinterpret_cast<const char *>(&big), 2);
}

void AppendChunk(QByteArray *out, const char *type, const QByteArray &data)
{
    AppendBigEndian(out, quint32(data.size()));
    const int start = out->size();
    out->append(type, 4);
    out->append(data);
    AppendBigEndian(out,
        quint32(crc32(0, reinterpret_cast<const Bytef *>(out->constData() + start),
            uInt(out->size() - start))));
}

// a - b in each of the four bytes, modulo 256.
inline quint32 BytesMinus(quint32 a, quint32 b)
{
    return ((a | 0x80808080u) - (b & 0x7f7f7f7fu)) ^ ((a ^ ~b) & 0x80808080u);
}

// Stores the red, green and blue bytes of `word` (0x..RRGGBB) in that order at `out`, and one
// byte more that the next store overwrites.
inline void StoreRgb(uchar *out, quint32 word)
{
    const quint32 bytes = qToBigEndian(quint32(word << 8));
    std::memcpy(out, &bytes, 4);
}

// Pixels [x, width) of a row, written from `out` on.
inline void PackSubFilteredFrom(const QRgb *pixels, int x, int width, uchar *out)
{
    quint32 previous = x > 0 ? pixels[x - 1] : 0;
    for (; x < width; ++x, out += 3) {
        const quint32 pixel = pixels[x];
        StoreRgb(out, BytesMinus(pixel, previous));
        previous = pixel;
    }
}

// A row of 0xAARRGGBB words as RGB bytes with the Sub filter, in one pass. `out` has room for
// RowSlack bytes past the row.
void PackSubFilteredPlain(const QRgb *pixels, int width, uchar *out)
{
    PackSubFilteredFrom(pixels, 0, width, out);
}

// zlib's window and tables, written through from the first rows on: their pages are mapped at
// once.
voidpf AllocateMapped(voidpf, uInt items, uInt size)
{
    const size_t bytes = size_t(items) * size;
    void *block = std::malloc(bytes);
    if (block)
        MapPagesNow(block, bytes, true);
    return block;
}

void FreeMapped(voidpf, voidpf block)
{
    std::free(block);
}

uLong Adler32Plain(uLong adler, const uchar *data, size_t length)
{
    return adler32_z(adler, data, length);
}

using PackRow = void (*)(const QRgb *, int, uchar *);
using Checksum = uLong (*)(uLong, const uchar *, size_t);

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a step: bytes minus those of the pixel before, then B G R A -> R G B.
__attribute__((target("ssse3"))) void PackSubFilteredSsse3(
    const QRgb *pixels, int width, uchar *out)
{
    const __m128i toRgb = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    __m128i last = _mm_setzero_si128(); // the pixel before, in the lowest word
    int x = 0;
    for (; x + 4 <= width; x += 4, out += 12) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + x));
        const __m128i before = _mm_or_si128(_mm_slli_si128(four, 4), last);
        last = _mm_srli_si128(four, 12);
        const __m128i rgb = _mm_shuffle_epi8(_mm_sub_epi8(four, before), toRgb);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), rgb);
    }
    PackSubFilteredFrom(pixels, x, width, out);
}

// The Adler-32 sums of the SIMD forms below, which take a block of bytes in steps of a few
// bytes each and fold it in here before a 32 bit lane could overflow (every 5552 bytes at most).
struct AdlerSums
{
    explicit AdlerSums(uLong adler)
        : a(adler & 0xffff)
        , b(adler >> 16)
    { }

    // A block of `n` bytes, `step` a step; per lane: sums of its bytes, of those sums before each
    // step, and of its bytes weighted by their distance to the end of their step.
    template<size_t Lanes>
    void Fold(size_t n, size_t step, const quint32 (&lanes)[3][Lanes])
    {
        constexpr quint32 Modulus = 65521;
        quint64 bytes = 0, before = 0, weighted = 0;
        for (size_t lane = 0; lane < Lanes; ++lane) {
            bytes += lanes[0][lane];
            before += lanes[1][lane];
            weighted += lanes[2][lane];
        }
        b = (b + a * n + step * before + weighted) % Modulus;
        a = (a + bytes) % Modulus;
    }

    uLong Value() const { return uLong(b << 16 | a); }

    quint64 a;
    quint64 b;
};

// zlib's checksum of the uncompressed bytes (Adler-32), 16 bytes a step.
__attribute__((target("ssse3"))) uLong Adler32Ssse3(uLong adler, const uchar *data, size_t length)
{
    constexpr size_t Block = 5552 / 16 * 16;
    AdlerSums adlerSums(adler);
    const __m128i weights = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    while (length >= 16) {
        const size_t n = qMin(length, Block) & ~size_t(15);
        __m128i sums = zero; // of the bytes so far (two 64 bit halves)
        __m128i sumsBefore = zero; // of `sums` before each step
        __m128i weighted = zero;
        for (size_t i = 0; i < n; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            sumsBefore = _mm_add_epi32(sumsBefore, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
            weighted
                = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_maddubs_epi16(bytes, weights), ones));
        }
        alignas(16) quint32 lanes[3][4];
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes[0]), sums);
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes[1]), sumsBefore);
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes[2]), weighted);
        adlerSums.Fold(n, 16, lanes);
        data += n;
        length -= n;
    }
    return adler32(adlerSums.Value(), data, uInt(length));
}

// As PackSubFilteredSsse3, eight pixels a step: the pixel before each is read from memory.
// Ends with the upper register halves cleared, which the SSE code after it would pay for.
__attribute__((target("avx2"))) void PackSubFilteredAvx2(
    const QRgb *pixels, int width, uchar *out)
{
    const __m256i toRgb = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i oneOn = _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6);
    int x = 0;
    for (; x + 8 <= width; x += 8, out += 24) {
        const __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + x));
        const __m256i before = x > 0
            ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + x - 1))
            : _mm256_blend_epi32(_mm256_permutevar8x32_epi32(eight, oneOn),
                _mm256_setzero_si256(), 0x01);
        const __m256i rgb = _mm256_shuffle_epi8(_mm256_sub_epi8(eight, before), toRgb);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(rgb));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 12), _mm256_extracti128_si256(rgb, 1));
    }
    _mm256_zeroupper();
    PackSubFilteredFrom(pixels, x, width, out);
}

// As Adler32Ssse3, 32 bytes a step.
__attribute__((target("avx2"))) uLong Adler32Avx2(uLong adler, const uchar *data, size_t length)
{
    constexpr size_t Block = 5552 / 32 * 32;
    AdlerSums adlerSums(adler);
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20,
        19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    while (length >= 32) {
        const size_t n = qMin(length, Block) & ~size_t(31);
        __m256i sums = zero; // of the bytes so far (four 64 bit quarters)
        __m256i sumsBefore = zero; // of `sums` before each step
        __m256i weighted = zero;
        for (size_t i = 0; i < n; i += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + i));
            sumsBefore = _mm256_add_epi32(sumsBefore, sums);
            sums = _mm256_add_epi32(sums, _mm256_sad_epu8(bytes, zero));
            weighted = _mm256_add_epi32(
                weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
        }
        alignas(32) quint32 lanes[3][8];
        _mm256_store_si256(reinterpret_cast<__m256i *>(lanes[0]), sums);
        _mm256_store_si256(reinterpret_cast<__m256i *>(lanes[1]), sumsBefore);
        _mm256_store_si256(reinterpret_cast<__m256i *>(lanes[2]), weighted);
        adlerSums.Fold(n, 32, lanes);
        data += n;
        length -= n;
    }
    _mm256_zeroupper();
    return Adler32Ssse3(adlerSums.Value(), data, length);
}
#else
// Elsewhere the plain forms serve.
constexpr PackRow PackSubFilteredSsse3 = PackSubFilteredPlain;
constexpr Checksum Adler32Ssse3 = Adler32Plain;
constexpr PackRow PackSubFilteredAvx2 = PackSubFilteredPlain;
constexpr Checksum Adler32Avx2 = Adler32Plain;
#endif

bool HasSsse3()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

bool HasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

void PackRgb(const QRgb *pixels, int width, uchar *out)
{
    for (int x = 0; x < width; ++x, out += 3)
        StoreRgb(out, pixels[x]);
}

inline int PaethPredictor(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Row `raw` under `type` (bytes of the row above in `above`) into `out`; returns the sum of the
// filtered bytes taken as signed, the usual guess of which filter compresses best.
quint64 FilterRow(FilterType type, const uchar *raw, const uchar *above, size_t bytes, uchar *out)
{
    constexpr size_t Step = 3;
    quint64 cost = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const int left = i >= Step ? raw[i - Step] : 0;
        const int upLeft = i >= Step ? above[i - Step] : 0;
        int predicted = 0;
        switch (type) {
        case None:
            break;
        case Sub:
            predicted = left;
            break;
        case Up:
            predicted = above[i];
            break;
        case Average:
            predicted = (left + above[i]) / 2;
            break;
        case Paeth:
            predicted = PaethPredictor(left, above[i], upLeft);
            break;
        }
        const auto value = uchar(raw[i] - predicted);
        out[i] = value;
        cost += value < 128 ? value : 256 - value;
    }
    return cost;
}

} // namespace

struct PngBandWriter::Encoder
{
    z_stream stream {};
    bool streaming = false;
    int level = -1; // of the stream
    RowFilter filter = RowFilter::Sub;
    size_t rowBytes = 0; // RGB bytes of a row, without the filter type
    PackRow packSubFiltered = nullptr;
    // The zlib stream is written here around raw deflate, with a faster checksum.
    Checksum adler32 = nullptr;
    uLong adler = 1;
    std::vector<uchar> row; // filter type + filtered bytes + RowSlack
    // Adaptive filter: the unfiltered row and the one above, and a trial filtering.
    std::vector<uchar> raw;
    std::vector<uchar> above;
    std::vector<uchar> trial;
    qsizetype dataStart = 0; // offset of the IDAT chunk's length field
    qsizetype used = 0; // bytes of m_bytes written so far
    qsizetype mapped = 0; // bytes of m_bytes whose pages were mapped ahead of zlib's writes
    uLong crc = 0; // of the IDAT chunk so far
};

PngBandWriter::PngBandWriter(const QSize &size, int level, RowFilter filter)
    : m_encoder(std::make_unique<Encoder>())
{
    Restart(size, level, filter);
}

void PngBandWriter::Restart(const QSize &size, int level, RowFilter filter)
{
    m_size = size;
    m_rowsWritten = 0;
    m_bytes = QByteArray();
    m_failed = size.isEmpty();
    if (m_failed)
        return;
    Encoder &e = *m_encoder;
    e.filter = filter;
    e.rowBytes = size_t(size.width()) * 3;
    const bool ssse3 = HasSsse3();
    const bool avx2 = ssse3 && HasAvx2();
    e.packSubFiltered = avx2 ? PackSubFilteredAvx2
        : ssse3              ? PackSubFilteredSsse3
                             : PackSubFilteredPlain;
    e.row.assign(1 + e.rowBytes + RowSlack, 0);
    e.row[0] = filter == RowFilter::Sub ? Sub : None;
    if (filter == RowFilter::Adaptive) {
        e.raw.assign(e.rowBytes + RowSlack, 0);
        e.above.assign(e.rowBytes + RowSlack, 0);
        e.trial.assign(e.rowBytes, 0);
    }
    level = qBound(0, level, 9);
    if (e.streaming && e.level == level) {
        // The stream's tables are cleared as a new stream's are.
        if (deflateReset(&e.stream) != Z_OK) {
            Fail(e.stream.msg ? e.stream.msg : "zlib did not start");
            return;
        }
    } else {
        if (e.streaming)
            deflateEnd(&e.stream);
        e.stream = z_stream {};
        e.stream.zalloc = AllocateMapped;
        e.stream.zfree = FreeMapped;
        e.streaming = false;
        // A smaller hash table than zlib's default (memory level 8): less to rebuild each time
        // the window moves on, for 0.1-0.3 % more bytes (bench_capture zlib).
        if (deflateInit2(&e.stream, level, Z_DEFLATED, -15, MemoryLevel, Z_DEFAULT_STRATEGY)
            != Z_OK) {
            Fail(e.stream.msg ? e.stream.msg : "zlib did not start");
            return;
        }
        e.streaming = true;
        e.level = level;
    }
    e.adler = 1;

    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    // compression, filter method and interlace: 0
    m_bytes.reserve(
        int(qMin<qint64>(64 << 20, qint64(e.rowBytes + 1) * size.height() / 8)) + 64 * 1024);
    m_bytes.append(Signature, SignatureBytes);
    AppendChunk(&m_bytes, "IHDR", header);
    // The image data as one IDAT chunk; its length is filled in at the end.
    e.dataStart = m_bytes.size();
    AppendBigEndian(&m_bytes, 0);
    m_bytes.append("IDAT", 4);
    // The zlib header zlib itself writes: deflate, 32 KiB window, how hard it looks for repeats.
    const int effort = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    int zlibHeader = 0x7800 | effort << 6;
    zlibHeader += 31 - zlibHeader % 31;
    AppendBigEndian16(&m_bytes, quint16(zlibHeader));
    e.adler32 = avx2 ? Adler32Avx2 : ssse3 ? Adler32Ssse3 : Adler32Plain;
    e.crc = crc32(0, reinterpret_cast<const Bytef *>(m_bytes.constData() + e.dataStart + 4), 6);
    e.used = m_bytes.size();
    e.mapped = e.used;
}

PngBandWriter::~PngBandWriter()
{
    if (m_encoder->streaming)
        deflateEnd(&m_encoder->stream);
}

void PngBandWriter::Fail(const char *message)
{
    qCWarning(lcCapture) << "PNG encoding failed:" << message;
    m_failed = true;
}

// Compresses what the stream holds as input, growing m_bytes as needed.
bool PngBandWriter::Deflate(int flush)
{
    Encoder &e = *m_encoder;
    for (;;) {
        if (e.used == m_bytes.size()) {
            // Grows by half; resize() keeps the bytes written.
            const qint64 wanted
                = qMax<qint64>(m_bytes.capacity(), e.used + qMax<qint64>(64 * 1024, e.used / 2));
            if (wanted > std::numeric_limits<int>::max() - 64) {
                Fail("the picture is too large");
                return false;
            }
            m_bytes.resize(int(wanted));
        }
        auto *out = reinterpret_cast<Bytef *>(m_bytes.data() + e.used);
        if (e.used >= e.mapped) {
            // The next part of the file's pages in one call, not one fault each.
            e.mapped = qMin<qsizetype>(m_bytes.size(),
                e.used + qBound(MinMapAheadBytes, e.used / 2, MaxMapAheadBytes));
            MapPagesNow(out, size_t(e.mapped - e.used), true);
        }
        e.stream.next_out = out;
        e.stream.avail_out = uInt(e.mapped - e.used);
        const int result = deflate(&e.stream, flush);
        const auto produced = uInt(e.stream.next_out - out);
        e.crc = crc32(e.crc, out, produced);
        e.used += produced;
        const bool inputTaken = flush == Z_NO_FLUSH && e.stream.avail_in == 0;
        // Z_BUF_ERROR: nothing left to do with this input.
        if (result == Z_STREAM_END || (inputTaken && result == Z_BUF_ERROR))
            return true;
        if (result != Z_OK) {
            Fail(e.stream.msg ? e.stream.msg : "zlib stopped");
            return false;
        }
        if (inputTaken && e.stream.avail_out != 0)
            return true;
    }
}

bool PngBandWriter::AddRow(const QRgb *pixels)
{
    if (m_failed || m_rowsWritten >= m_size.height()) {
        m_failed = true;
        return false;
    }
    Encoder &e = *m_encoder;
    uchar *row = e.row.data();
    if (e.filter == RowFilter::Sub) {
        e.packSubFiltered(pixels, m_size.width(), row + 1);
    } else {
        PackRgb(pixels, m_size.width(), e.raw.data());
        quint64 best = FilterRow(None, e.raw.data(), e.above.data(), e.rowBytes, row + 1);
        row[0] = None;
        for (const FilterType type : { Sub, Up, Average, Paeth }) {
            const quint64 cost
                = FilterRow(type, e.raw.data(), e.above.data(), e.rowBytes, e.trial.data());
            if (cost < best) {
                best = cost;
                row[0] = type;
                std::memcpy(row + 1, e.trial.data(), e.rowBytes);
            }
        }
        e.raw.swap(e.above);
    }
    e.adler = e.adler32(e.adler, row, 1 + e.rowBytes);
    e.stream.next_in = row;
    e.stream.avail_in = uInt(1 + e.rowBytes);
    if (!Deflate(Z_NO_FLUSH))
        return false;
    ++m_rowsWritten;
    return true;
}

bool PngBandWriter::AddRows(const QImage &rows)
{
    if (m_failed || rows.width() != m_size.width()
        || m_rowsWritten + rows.height() > m_size.height()) {
        m_failed = true;
        return false;
    }
    const bool plain
        = rows.format() == QImage::Format_RGB32 || rows.format() == QImage::Format_ARGB32;
    const QImage converted = plain ? QImage() : rows.convertToFormat(QImage::Format_RGB32);
    const QImage &source = plain ? rows : converted;
    for (int y = 0; y < source.height(); ++y) {
        if (!AddRow(reinterpret_cast<const QRgb *>(source.constScanLine(y))))
            return false;
    }
    return true;
}

QByteArray PngBandWriter::Finish()
{
    if (m_failed || m_rowsWritten != m_size.height() || !Deflate(Z_FINISH)) {
        m_failed = true;
        return QByteArray();
    }
    m_failed = true; // written: no more rows
    Encoder &e = *m_encoder;
    m_bytes.resize(int(e.used));
    AppendBigEndian(&m_bytes, quint32(e.adler));
    e.crc = crc32(e.crc, reinterpret_cast<const Bytef *>(m_bytes.constData() + e.used), 4);
    const qsizetype dataBytes = m_bytes.size() - e.dataStart - 8;
    qToBigEndian(quint32(dataBytes), m_bytes.data() + e.dataStart);
    AppendBigEndian(&m_bytes, quint32(e.crc));
    m_bytes.append(EndChunk, EndChunkBytes);
    // The buffer grew in steps; the caller keeps only the file. Done here, on the encoding
    // thread, while the bytes are not shared (otherwise it would be a copy).
    m_bytes.squeeze();
    return std::exchange(m_bytes, QByteArray());
}
