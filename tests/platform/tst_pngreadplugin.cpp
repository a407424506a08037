/*
 * Checks that the program's PNG read plugin decodes, scales and fails exactly as the toolkit's own
 * PNG reader does. EncodePng makes test files with libpng in many colour types, depths and
 * interlacing, each with a "Title" text chunk. Read runs a QImageReader forced to the "png"
 * handler and records what it reports before and after reading. ToolkitRead does the same while a
 * PngReadPlugin::ToolkitReading object is alive, which switches the current thread, and only that
 * thread, to the toolkit's reader. CompareReadings then requires every recorded field to match.
 */
#include "imageplugins.h"
#include "knownimagereader.h"
#include "pngreadplugin.h"

#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <png.h>

#include <vector>

namespace {

// A PNG written by libpng: every colour type and depth, interlaced or not, with a text chunk;
// the toolkit's writer cannot make most of them (and its writers map the plugins).
QByteArray EncodePng(int colorType, int bitDepth, bool interlaced, QSize size = QSize(13, 7))
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    QByteArray out;
    // libpng reports errors by jumping back here, and the half-written result is dropped in favour
    // of an empty array.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // The write callback appends each chunk of output to `out`; no flush function is given.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<QByteArray *>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char *>(data), int(length));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), bitDepth,
        colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette holds 2^bitDepth entries, 16 at 4 bits and 256 at 8, and is handed to libpng
    // only for palette images.
    std::vector<png_color> palette(size_t(1) << bitDepth);
    std::vector<png_byte> alpha(palette.size());
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        for (size_t i = 0; i < palette.size(); ++i) {
            palette[i] = { png_byte(i * 37), png_byte(255 - i), png_byte(i * 11) };
            alpha[i] = png_byte(255 - i * 3);
        }
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    }
    png_text text {};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char *>("Title");
    text.text = const_cast<char *>("team room");
    // The text chunk is what Read later returns through reader.text("Title"), so the plugin must
    // pass text through as the toolkit does.
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);

    // libpng derives the row length from the header: 13 pixels of 8-bit RGBA take 52 bytes, and 13
    // pixels of 1-bit gray take 2.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_byte> pixels(rowBytes * size_t(size.height()));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = png_byte(i * 29 + i / rowBytes * 53);
    std::vector<png_bytep> rows;
    for (int y = 0; y < size.height(); ++y)
        rows.push_back(pixels.data() + rowBytes * size_t(y));
    // For Adam7 files png_write_image writes all passes itself from the full rows.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What a reader of bytes with the format named gives, and what it told before reading.
struct Reading
{
    QImage image;
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    // The defaults differ from any successful reading, so a field that was never filled in cannot
    // pass a comparison by accident.
    QImageReader::ImageReaderError error = QImageReader::UnknownError;
    QString title;
};

Reading Read(const QByteArray &bytes, const QSize &scaled = QSize())
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // Turning off detection forces the "png" handler even when the bytes are in another format.
    reader.setAutoDetectImageFormat(false);
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    Reading r;
    // Size, format and text are queried before read(), because a reader may report them from the
    // header before decoding.
    r.size = reader.size();
    r.format = reader.imageFormat();
    r.title = reader.text(QStringLiteral("Title"));
    r.image = reader.read();
    r.error = reader.error();
    return r;
}

Reading ToolkitRead(const QByteArray &bytes, const QSize &scaled = QSize())
{
    // The object exists only for this call, so only the Read below goes through the toolkit's
    // reader.
    PngReadPlugin::ToolkitReading toolkit;
    return Read(bytes, scaled);
}

// A mismatch stops only this helper; the calling test records the failure and continues.
void CompareReadings(const Reading &actual, const Reading &expected)
{
    QCOMPARE(actual.image.format(), expected.image.format());
    QCOMPARE(actual.image, expected.image);
    QCOMPARE(actual.image.text(), expected.image.text());
    QCOMPARE(actual.size, expected.size);
    QCOMPARE(actual.format, expected.format);
    QCOMPARE(actual.title, expected.title);
    QCOMPARE(actual.error, expected.error);
}

} // namespace

class TestPngReadPlugin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // An empty path means the file could not be opened or was written only in part.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    // Runs first: the toolkit's ways of reading a picture by its file name, and the program's
    // reads of bytes, map no image-format plugin.
    void readsByFileNameWithoutThePlugins()
    {
        // The check is made before any reading and again at the end, so plugins mapped along the
        // way are caught.
        QVERIFY(kwtest::MappedImagePlugins().isEmpty());
        const QByteArray bytes = EncodePng(PNG_COLOR_TYPE_RGB_ALPHA, 8, false);
        const QString path = writeFile("picture.png", bytes);
        QVERIFY(!path.isEmpty());

        QCOMPARE(QImage(path).size(), QSize(13, 7));
        QCOMPARE(QPixmap(path).size(), QSize(13, 7));
        QCOMPARE(QIcon(path).availableSizes(), QList<QSize> { QSize(13, 7) });
        QImageReader byName(path);
        QCOMPARE(byName.format(), QByteArray("png"));
        QCOMPARE(byName.read().size(), QSize(13, 7));
        // The program's own read of bytes is included in the calls that must map no plugin.
        QVERIFY(!KnownImageReader::Read(bytes, "PNG").isNull());
        QCOMPARE(QImageReader::imageFormat(path), QByteArray("png"));
        QCOMPARE(kwtest::MappedImagePlugins(), QSet<QString>());
    }

    void decodesAsTheToolkit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const struct
        {
            const char *name;
            int colorType;
            int bitDepth;
            bool interlaced;
        } cases[] = {
            { "gray", PNG_COLOR_TYPE_GRAY, 8, false },
            { "gray 1 bit", PNG_COLOR_TYPE_GRAY, 1, false },
            { "gray 16 bit", PNG_COLOR_TYPE_GRAY, 16, false },
            { "gray and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false },
            { "rgb", PNG_COLOR_TYPE_RGB, 8, false },
            { "rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false },
            { "rgb 16 bit", PNG_COLOR_TYPE_RGB, 16, false },
            { "rgba 16 bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false },
            { "palette with alpha", PNG_COLOR_TYPE_PALETTE, 8, false },
            { "palette 4 bit", PNG_COLOR_TYPE_PALETTE, 4, false },
            { "interlaced rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, true },
            { "interlaced palette", PNG_COLOR_TYPE_PALETTE, 8, true },
            { "interlaced gray 16 bit", PNG_COLOR_TYPE_GRAY, 16, true },
        };
        for (const auto &c : cases)
            QTest::newRow(c.name) << EncodePng(c.colorType, c.bitDepth, c.interlaced);
    }

    // Whole, scaled on reading, and by file name: pixel for pixel what the toolkit's reader gives.
    void decodesAsTheToolkit()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const Reading expected = ToolkitRead(bytes);
        QVERIFY(!expected.image.isNull());
        QCOMPARE(expected.title, QStringLiteral("team room"));
        CompareReadings(Read(bytes), expected);
        // A scaled size makes the plugin's scaling match the toolkit's as well, here 13x7 down to
        // 5x3.
        CompareReadings(Read(bytes, QSize(5, 3)), ToolkitRead(bytes, QSize(5, 3)));

        const QString path = writeFile("case.png", bytes);
        QImage toolkitFromFile;
        {
            PngReadPlugin::ToolkitReading toolkit;
            toolkitFromFile = QImage(path);
        }
        QCOMPARE(QImage(path), toolkitFromFile);
        QCOMPARE(toolkitFromFile, expected.image);
    }

    // Broken files fail as the toolkit's reader fails: a null picture and its error.
    void brokenAsTheToolkit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray png = EncodePng(PNG_COLOR_TYPE_RGB, 8, false, QSize(64, 64));
        QTest::newRow("truncated") << png.left(png.size() / 2);
        // 33 bytes are the 8-byte signature plus the whole 25-byte IHDR chunk, so the size is
        // known but there is no image data.
        QTest::newRow("header only") << png.left(33);
        QTest::newRow("signature only") << png.left(8);
        QByteArray corrupt = png;
        // XOR with 0x55 changes four bits of one byte in the middle of the file.
        corrupt[png.size() / 2] = char(corrupt[png.size() / 2] ^ 0x55);
        QTest::newRow("corrupt data") << corrupt;
        QTest::newRow("empty") << QByteArray();
    }

    void brokenAsTheToolkit()
    {
        QFETCH(QByteArray, bytes);
        const Reading expected = ToolkitRead(bytes);
        QVERIFY(expected.image.isNull());
        CompareReadings(Read(bytes), expected);
        QVERIFY(KnownImageReader::Read(bytes, "png").isNull());
    }

    // A file named .png that holds another format is read by its contents, as before.
    void otherFormatNamedPng()
    {
        // The contents are GIF, so reading by file name must detect the real format instead of
        // trusting the extension.
        const QString path = writeFile("really.png", kwtest::GifBytes());
        QImage expected;
        {
            PngReadPlugin::ToolkitReading toolkit;
            expected = QImage(path);
        }
        QVERIFY(!expected.isNull());
        QCOMPARE(QImage(path), expected);
    }

    // The plugin is found by its key, declines formats it does not read, and steps aside on a
    // thread that asks for the toolkit's reader while other threads still get it.
    void declinesOtherFormats()
    {
        QVERIFY(QImageReader::supportedImageFormats().contains("png"));
        QBuffer gif;
        gif.setData(kwtest::GifBytes());
        gif.open(QIODevice::ReadOnly);
        QImageReader reader(&gif, "png");
        reader.setAutoDetectImageFormat(false);
        // With the handler forced to "png", GIF bytes give a null image and InvalidDataError
        // instead of a fallback to GIF.
        QVERIFY(reader.read().isNull());
        QCOMPARE(reader.error(), QImageReader::InvalidDataError);

        PngReadPlugin::ToolkitReading toolkit;
        QVERIFY(PngReadPlugin::ToolkitReading::Active());
        bool activeElsewhere = true;
        // The other thread reports whether the scope is active there; it must not be, because the
        // scope is per thread.
        std::unique_ptr<QThread> other(QThread::create(
            [&activeElsewhere] { activeElsewhere = PngReadPlugin::ToolkitReading::Active(); }));
        other->start();
        QVERIFY(other->wait(5000));
        QVERIFY(!activeElsewhere);
    }
};

QTEST_MAIN(TestPngReadPlugin)
#include "tst_pngreadplugin.moc"
