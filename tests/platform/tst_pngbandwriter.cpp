#include "fake/fakedesktopcapture.h"
#include "pngbandwriter.h"
#include "previewscaler.h"

#include <QtTest>

// PNG written band by band, and the banded capture every back end gets from its whole grab.
class TestPngBandWriter : public QObject
{
    Q_OBJECT

    // Every row and column differs, so that a lost, doubled or swapped row shows.
    static QImage Pattern(const QSize &size, QImage::Format format)
    {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
        }
        return image.convertToFormat(format);
    }

    static QImage Rgb(const QImage &image) { return image.convertToFormat(QImage::Format_RGB888); }

private slots:
    void desktopComesBackAsPng_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("previewSize");

        QTest::newRow("one pixel") << QSize(1, 1) << int(QImage::Format_RGB32) << QSize(1, 1);
        QTest::newRow("short last band")
            << QSize(300, 130) << int(QImage::Format_RGB32) << QSize(160, 69);
        QTest::newRow("with alpha") << QSize(64, 64) << int(QImage::Format_ARGB32) << QSize(64, 64);
        QTest::newRow("16-bit desktop")
            << QSize(640, 200) << int(QImage::Format_RGB16) << QSize(160, 50);
    }
    void desktopComesBackAsPng()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        QFETCH(QSize, previewSize);

        FakeDesktopCapture capture;
        const QImage desktop = Pattern(size, QImage::Format(format));
        capture.SetDesktop(desktop);
        const DesktopCapture::PngCapture png = capture.GrabDesktopPng(1, QSize(160, 90));
        QCOMPARE(png.size, size);
        QCOMPARE(Rgb(QImage::fromData(png.png, "PNG")), Rgb(desktop));
        QCOMPARE(png.preview.size(), previewSize);
        QCOMPARE(capture.GrabCount(), 1);
    }

    void nothingGrabbedNothingEncoded()
    {
        FakeDesktopCapture capture;
        const DesktopCapture::PngCapture png = capture.GrabDesktopPng(1, QSize(160, 90));
        QVERIFY(png.png.isEmpty());
        QVERIFY(png.preview.isNull());
    }

    void rowsThatDoNotFitFail_data()
    {
        QTest::addColumn<QList<QSize>>("bands");
        QTest::addColumn<bool>("complete");

        QTest::newRow("all rows") << QList<QSize> { { 8, 3 }, { 8, 2 } } << true;
        QTest::newRow("rows missing") << QList<QSize> { { 8, 3 } } << false;
        QTest::newRow("rows past the end") << QList<QSize> { { 8, 3 }, { 8, 3 } } << false;
        QTest::newRow("wrong width") << QList<QSize> { { 8, 3 }, { 9, 2 } } << false;
    }
    void rowsThatDoNotFitFail()
    {
        QFETCH(QList<QSize>, bands);
        QFETCH(bool, complete);

        PngBandWriter writer(QSize(8, 5), 6);
        for (const QSize &band : bands)
            writer.AddRows(Pattern(band, QImage::Format_RGB32));
        const QByteArray png = writer.Finish();
        QCOMPARE(!png.isEmpty(), complete);
        if (complete) {
            QCOMPARE(QImage::fromData(png, "PNG").size(), QSize(8, 5));
            // No growth slack is handed on (it would be trimmed later by a copy).
            QCOMPARE(png.capacity(), png.size());
        }
    }

    // Each preview pixel against the mean worked out pixel by pixel, with runs of source
    // columns of unequal length, and bands that split preview rows.
    void previewMatchesPlainMeans_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("bandRows");

        QTest::newRow("uneven runs") << QSize(10, 7) << QSize(3, 3) << 2;
        QTest::newRow("odd ratio") << QSize(333, 101) << QSize(160, 90) << 64;
        QTest::newRow("fits already") << QSize(7, 5) << QSize(100, 100) << 3;
        QTest::newRow("one column") << QSize(1, 9) << QSize(4, 4) << 1;
    }
    void previewMatchesPlainMeans()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, box);
        QFETCH(int, bandRows);

        const QImage picture = Pattern(source, QImage::Format_RGB32);
        PreviewScaler scaler(source, box);
        for (int top = 0; top < source.height(); top += bandRows)
            scaler.AddRows(picture.copy(0, top, source.width(), bandRows), top);
        const QImage preview = scaler.Result();
        const QSize size = PreviewScaler::PreviewSize(source, box);
        QCOMPARE(preview.size(), size);

        // Sums per preview pixel, each source pixel to the one its position falls in.
        std::vector<int> sums(size_t(size.width() * size.height()) * 4, 0);
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                const int target = y * size.height() / source.height() * size.width()
                    + x * size.width() / source.width();
                const QRgb pixel = picture.pixel(x, y);
                int *sum = &sums[size_t(target) * 4];
                sum[0] += qRed(pixel);
                sum[1] += qGreen(pixel);
                sum[2] += qBlue(pixel);
                ++sum[3];
            }
        }
        for (int ty = 0; ty < size.height(); ++ty) {
            for (int tx = 0; tx < size.width(); ++tx) {
                const int *sum = &sums[size_t(ty * size.width() + tx) * 4];
                QVERIFY(sum[3] > 0);
                QCOMPARE(
                    preview.pixel(tx, ty), qRgb(sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3]));
            }
        }
    }

    void previewIsTheMeanOfWhatItCovers()
    {
        // Left half black, right half white, in two bands: 2x2 blocks become one pixel each.
        QImage source(8, 4, QImage::Format_RGB32);
        source.fill(Qt::black);
        for (int y = 0; y < 4; ++y) {
            for (int x = 4; x < 8; ++x)
                source.setPixel(x, y, qRgb(255, 255, 255));
        }
        source.setPixel(0, 0, qRgb(200, 100, 40));
        PreviewScaler scaler(source.size(), QSize(4, 4));
        scaler.AddRows(source.copy(0, 0, 8, 3), 0);
        scaler.AddRows(source.copy(0, 3, 8, 1), 3);
        const QImage preview = scaler.Result();
        QCOMPARE(preview.size(), QSize(4, 2));
        QCOMPARE(preview.pixel(0, 0), qRgb(50, 25, 10));
        QCOMPARE(preview.pixel(0, 1), qRgb(0, 0, 0));
        QCOMPARE(preview.pixel(3, 1), qRgb(255, 255, 255));
    }
};

QTEST_GUILESS_MAIN(TestPngBandWriter)
#include "tst_pngbandwriter.moc"
