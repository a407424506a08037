/*
 * Tests LargeImage::Create, which returns a QImage over its own memory mapping. It checks size,
 * format and line padding, huge-page alignment of the pixel start, Qt's copy-on-write, and that
 * the mapping lasts exactly as long as the last QImage sharing it. IsMappedAddress reads
 * /proc/self/maps to tell whether an address is still mapped.
 */
#include "largeimage.h"

#include <QFile>
#include <QtTest>

#include <cstdint>

namespace {

// Whether some mapping of this process covers `address`.
bool IsMappedAddress(uintptr_t address)
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // Each line starts with "start-end" in hex, a half-open range.
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> range = line.split(' ').value(0).split('-');
        // Lines without a two-part range, such as the empty last line, are skipped.
        if (range.size() == 2 && range[0].toULongLong(nullptr, 16) <= address
            && address < range[1].toULongLong(nullptr, 16))
            return true;
    }
    return false;
}

} // namespace

class TestLargeImage : public QObject
{
    Q_OBJECT

private slots:
    void imagesHaveTheirSizeAndFormat_data();
    void imagesHaveTheirSizeAndFormat();
    void copiesShareUntilWritten();
    void mappingGoesWithTheLastCopy();
};

void TestLargeImage::imagesHaveTheirSizeAndFormat_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("aligned");

    QTest::newRow("4K desktop") << QSize(3840, 2160) << int(QImage::Format_RGB32) << true;
    QTest::newRow("odd width, 3 bytes a pixel")
        << QSize(2001, 1999) << int(QImage::Format_RGB888) << true;
    // A buffer this small is not expected to start on a HugePageBytes boundary.
    QTest::newRow("below one huge page") << QSize(801, 799) << int(QImage::Format_RGB888) << false;
    QTest::newRow("one long line") << QSize(600000, 1) << int(QImage::Format_ARGB32) << true;
}

void TestLargeImage::imagesHaveTheirSizeAndFormat()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QFETCH(bool, aligned);

    QImage image = LargeImage::Create(size, QImage::Format(format));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
    QCOMPARE(int(image.format()), format);
    // Lines are padded to 4 bytes; 2001 pixels at 3 bytes need 6003, so at least 6004.
    QCOMPARE(image.bytesPerLine() % 4, 0);
    QVERIFY(image.bytesPerLine() >= size.width() * image.depth() / 8);
    const auto start = reinterpret_cast<uintptr_t>(image.constBits());
    QCOMPARE(start % LargeImage::HugePageBytes == 0, aligned);

    // Every pixel is writable up to the last one and reads back.
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(size.width() - 1, size.height() - 1, QColor(200, 100, 50));
    QCOMPARE(image.pixelColor(0, 0), QColor(10, 20, 30));
    QCOMPARE(image.pixelColor(size.width() - 1, size.height() - 1), QColor(200, 100, 50));
    // Writing pixels must not move the buffer.
    QCOMPARE(reinterpret_cast<uintptr_t>(image.constBits()), start);
}

void TestLargeImage::copiesShareUntilWritten()
{
    QImage image = LargeImage::Create(QSize(2000, 1000), QImage::Format_RGB32);
    image.fill(Qt::blue);
    QImage copy = image;
    // The copy shares the buffer until written; setPixelColor then detaches it and leaves the
    // original blue.
    QCOMPARE(copy.constBits(), image.constBits());
    copy.setPixelColor(5, 5, Qt::red);
    QVERIFY(copy.constBits() != image.constBits());
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(copy.pixelColor(5, 5), QColor(Qt::red));
}

void TestLargeImage::mappingGoesWithTheLastCopy()
{
    QImage image = LargeImage::Create(QSize(3840, 2160), QImage::Format_RGB32);
    const auto start = reinterpret_cast<uintptr_t>(image.constBits());
    QVERIFY(IsMappedAddress(start));
    {
        const QImage copy = image;
        // Dropping the original must keep the mapping alive while the copy holds it.
        image = QImage();
        QVERIFY(IsMappedAddress(start));
        QCOMPARE(reinterpret_cast<uintptr_t>(copy.constBits()), start);
    }
    // The copy has gone out of scope, so the mapping is gone too.
    QVERIFY(!IsMappedAddress(start));
}

QTEST_GUILESS_MAIN(TestLargeImage)
#include "tst_largeimage.moc"
