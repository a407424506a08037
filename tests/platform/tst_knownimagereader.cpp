/*
 * Tests KnownImageReader, which decodes in-memory image bytes through a QImageReader with a named
 * format, and its Signature, which names a format from the leading bytes. The first slot runs
 * before anything else in the process reads an image, and uses kwtest::MappedImagePlugins to check
 * which image plugin libraries got mapped. The other slots compare results with a plain
 * QImageReader over the same bytes, so the wrapper must decode exactly as that does and differ
 * only in whether it auto-detects the format.
 */
#include "imageplugins.h"
#include "knownimagereader.h"

#include <QBuffer>
#include <QFile>
#include <QSet>
#include <QtTest>

namespace {

// Encodes through a QBuffer into memory, so no file is touched.
QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Every pixel differs in colour and alpha, so a lossless round trip can be compared pixel by
// pixel.
QImage Sample()
{
    QImage image(12, 8, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 20, y * 30, 90, 255 - x * 10));
    }
    return image;
}

// A 4×2 PNG and JPEG, written once by another program: Qt's own writers load the plugins.
QByteArray Png()
{
    return QByteArray::fromHex(
        "89504e470d0a1a0a0000000d49484452000000040000000201030000004566ef2000000003504c54453080c0"
        "23f682b10000000c4944415408d7636060600000000400012734270a0000000049454e44ae426082");
}

QByteArray Jpeg()
{
    return QByteArray::fromHex(
        "ffd8ffe000104a46494600010100000100010000ffdb0043000d090a0b0a080d0b0a0b0e0e0d0f1320151312"
        "1213271c1e17202e2931302e292d2c333a4a3e333646372c2d405741464c4e525352323e5a615a50604a5152"
        "4fffdb0043010e0e0e131113261515264f352d354f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f"
        "4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4fffc000110800020004030111000211010311"
        "01ffc40014000100000000000000000000000000000004ffc400141001000000000000000000000000000000"
        "00ffc40014010100000000000000000000000000000005ffc400141101000000000000000000000000000000"
        "00ffda000c03010002110311003f0029a0afffd9");
}

} // namespace

class TestKnownImageReader : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing else in this process has read an image yet.
    void loadsOnlyTheNamedFormatsPlugin()
    {
        QVERIFY(kwtest::MappedImagePlugins().isEmpty());
        const QImage png = KnownImageReader::Read(Png(), "PNG");
        QCOMPARE(png.pixel(3, 1), qRgb(0x30, 0x80, 0xc0));
        // PNG support is built into Qt GUI, so reading it maps no plugin library.
        QCOMPARE(kwtest::MappedImagePlugins(), QSet<QString>());
        // The lower-case alias "jpg" still leads to the jpeg plugin, and only to it.
        const QImage jpeg = KnownImageReader::Read(Jpeg(), "jpg");
        QCOMPARE(jpeg.size(), QSize(4, 2));
        // JPEG is lossy, so only the balance of channels is checked, not exact values.
        QVERIFY(qBlue(jpeg.pixel(0, 0)) > qRed(jpeg.pixel(0, 0)));
        QCOMPARE(kwtest::MappedImagePlugins(), QSet<QString> { "libqjpeg.so" });
    }

    void signature_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("png") << Encoded(Sample(), "PNG") << QByteArray("png");
        QTest::newRow("jpeg") << Jpeg() << QByteArray("jpeg");
        QTest::newRow("ico") << Encoded(Sample(), "ICO") << QByteArray("ico");
        // GIF gets no name: Signature only recognises the formats in the rows above it.
        QTest::newRow("gif") << kwtest::GifBytes() << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // Six bytes of the PNG signature are not enough to be recognised.
        QTest::newRow("png cut short") << QByteArray("\x89PNG\r\n", 6) << QByteArray();
    }

    void signature()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QCOMPARE(KnownImageReader::Signature(bytes), expected);
    }

    // Whatever the bytes, the picture is the one a plain reader with the format named gives.
    void readsAsAPlainReader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        // Auto-detection is on exactly in the rows whose bytes lack the named format's signature:
        // jpeg or gif named png, empty and text.
        QTest::addColumn<bool>("detecting");
        QTest::addColumn<bool>("valid");
        const QByteArray png = Encoded(Sample(), "PNG");
        QTest::newRow("png") << png << QByteArray("png") << false << true;
        QTest::newRow("PNG") << png << QByteArray("PNG") << false << true;
        QTest::newRow("jpeg") << Jpeg() << QByteArray("jpeg") << false << true;
        QTest::newRow("ico") << Encoded(Sample(), "ICO") << QByteArray("ico") << false << true;
        QTest::newRow("jpeg named png") << Jpeg() << QByteArray("png") << true << false;
        QTest::newRow("gif named png") << kwtest::GifBytes() << QByteArray("png") << true << true;
        // The signature is intact, so no detection; decoding half the data fails as it does for
        // the plain reader.
        QTest::newRow("truncated png")
            << png.left(png.size() / 2) << QByteArray("png") << false << false;
        QTest::newRow("empty") << QByteArray() << QByteArray("png") << true << false;
        QTest::newRow("text") << QByteArray("<html>not found</html>") << QByteArray("png") << true
                              << false;
    }

    void readsAsAPlainReader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QFETCH(bool, detecting);
        QFETCH(bool, valid);
        KnownImageReader known(bytes, format);
        QCOMPARE(known.Reader().autoDetectImageFormat(), detecting);
        const QImage image = known.Reader().read();
        QCOMPARE(!image.isNull(), valid);

        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader plain(&buffer, format);
        // Both images must match, including both being null.
        QCOMPARE(image, plain.read());
    }

    // The reader keeps what callers ask of it: the size before decoding, a scaled read.
    void sizeAndScaledRead()
    {
        KnownImageReader known(Encoded(Sample(), "PNG"), "png");
        QImageReader &reader = known.Reader();
        // The size is read from the header before any decoding.
        QCOMPARE(reader.size(), QSize(12, 8));
        reader.setScaledSize(QSize(6, 4));
        QCOMPARE(reader.read().size(), QSize(6, 4));
    }
};

QTEST_GUILESS_MAIN(TestKnownImageReader)
#include "tst_knownimagereader.moc"
