/*
 * Checks the band-by-band PNG writer, the preview scaler and the fake capture back end's
 * GrabDesktopPng against independent references. Pictures come from the Pattern, Varied and Filled
 * helpers and are fed in horizontal bands to AddRows, then closed with Finish or Result. The PNG
 * bytes are decoded twice, by QImage::fromData and by libpng's simplified API, and compared in a
 * common RGB888 form. Previews are checked against PlainMeans, which recomputes each preview pixel
 * from scratch. The order of calls matters: Finish and Result hand over the output once, after
 * which AddRows fails and a second Finish or Result comes back empty or null until Restart starts
 * a new picture.
 */
#include "fake/fakedesktopcapture.h"
#include "pngbandwriter.h"
#include "previewscaler.h"

#include <QtTest>

#include <png.h>

// PNG written band by band, and the banded capture every back end gets from its whole grab.
class TestPngBandWriter : public QObject
{
    Q_OBJECT

    // Every row and column differs, so that a lost, doubled or swapped row shows.
    static QImage Pattern(const QSize &size, QImage::Format format)
    {
        // The colours are set in RGB32 and only then converted, so every storage format starts
        // from the same values; lossy formats such as RGB16 then round them, which is why callers
        // compare against the converted image rather than against this pattern.
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
        }
        return image.convertToFormat(format);
    }

    // Rows that each filter type suits: a third the sum of a column and a row term (Paeth
    // leaves zeros), a third each pixel the mean of the one left and the one above (Average
    // leaves zeros), a third noise with every row given twice (Up leaves zeros).
    static QImage Varied(const QSize &size)
    {
        // A fixed seed makes every run produce the same picture, so a failing row can be
        // reproduced.
        QRandomGenerator random(5);
        std::vector<QRgb> columns(size_t(size.width()));
        for (QRgb &column : columns)
            column = random.generate() & 0x7f7f7f;
        QImage image(size, QImage::Format_RGB32);
        // With integer division, a height of 1 or 2 gives a third of 0, so every row falls through
        // to the last two branches; for 29 rows the split is at rows 9 and 18.
        const int third = size.height() / 3;
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            const auto *above
                = y > 0 ? reinterpret_cast<const QRgb *>(image.scanLine(y - 1)) : nullptr;
            const QRgb row = random.generate() & 0x7f7f7f;
            for (int x = 0; x < size.width(); ++x) {
                if (y < third) {
                    line[x] = 0xff000000 | (columns[size_t(x)] + row);
                } else if (y < 2 * third && x > 0) {
                    const QRgb left = line[x - 1];
                    line[x] = qRgb((qRed(left) + qRed(above[x])) / 2,
                        (qGreen(left) + qGreen(above[x])) / 2, (qBlue(left) + qBlue(above[x])) / 2);
                } else if (y >= 2 * third && y % 2 == 1 && y > 2 * third) {
                    line[x] = above[x];
                } else {
                    // The alpha byte is forced to 0xff, so the ARGB32 conversion below leaves
                    // every pixel opaque.
                    line[x] = random.generate() | 0xff000000;
                }
            }
        }
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    // Smooth ramps across the picture, or noise in every channel.
    static QImage Filled(const QSize &size, const QString &kind)
    {
        QImage image(size, QImage::Format_RGB32);
        QRandomGenerator random(9);
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                // Both white kinds match here; only "white but one" lowers pixel (0, 0) to 254, so
                // its block mean sits just below a whole value.
                if (kind.startsWith("white"))
                    line[x] = x == 0 && y == 0 && kind == "white but one" ? qRgb(254, 254, 254)
                                                                         : qRgb(255, 255, 255);
                else if (kind == "noise")
                    line[x] = random.generate();
                else
                    line[x] = qRgb(x * 255 / qMax(1, size.width() - 1),
                        y * 255 / qMax(1, size.height() - 1),
                        (x + y) * 255 / qMax(1, size.width() + size.height() - 2));
            }
        }
        return image;
    }

    // Both sides of a comparison are brought to one 24-bit format, so a difference in alpha or in
    // source format cannot decide the result.
    static QImage Rgb(const QImage &image) { return image.convertToFormat(QImage::Format_RGB888); }

    // Decoded by libpng itself, apart from the toolkit's reader; null when it refuses the file.
    static QImage DecodeWithLibpng(const QByteArray &png)
    {
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        // A zero result means libpng rejected the header, and the caller gets a null image.
        if (!png_image_begin_read_from_memory(&image, png.constData(), size_t(png.size())))
            return QImage();
        // Asking for 8-bit RGB makes libpng drop any alpha and expand any depth, matching what Rgb
        // produces from the toolkit's reading.
        image.format = PNG_FORMAT_RGB;
        QImage decoded(int(image.width), int(image.height), QImage::Format_RGB888);
        // The QImage row stride is passed because QImage pads rows to 32 bits: 7 pixels of RGB888
        // take 21 bytes but occupy 24.
        if (!png_image_finish_read(
                &image, nullptr, decoded.bits(), decoded.bytesPerLine(), nullptr))
            return QImage();
        return decoded;
    }

    // The preview worked out pixel by pixel: each source pixel counts for the preview pixel its
    // position falls in; each preview pixel is the mean of its source pixels (black with none,
    // counted in `uncovered`).
    static QImage PlainMeans(const QImage &picture, const QSize &size, int *uncovered = nullptr)
    {
        const QSize source = picture.size();
        // Four 64-bit counters per preview pixel hold the red, green and blue sums and the pixel
        // count, so blocks of thousands of white pixels cannot overflow.
        std::vector<qint64> sums(size_t(size.width() * size.height()) * 4, 0);
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                // Integer division assigns the runs; for 10 source columns into 3, x = 3 gives 9 /
                // 10 = 0 and x = 4 gives 12 / 10 = 1, so the runs are 4, 3 and 3 columns long.
                const int target = y * size.height() / source.height() * size.width()
                    + x * size.width() / source.width();
                const QRgb pixel = picture.pixel(x, y);
                qint64 *sum = &sums[size_t(target) * 4];
                sum[0] += qRed(pixel);
                sum[1] += qGreen(pixel);
                sum[2] += qBlue(pixel);
                ++sum[3];
            }
        }
        QImage means(size, QImage::Format_RGB32);
        for (int ty = 0; ty < size.height(); ++ty) {
            for (int tx = 0; tx < size.width(); ++tx) {
                const qint64 *sum = &sums[size_t(ty * size.width() + tx) * 4];
                // A preview pixel with no source pixels can only occur when the preview is larger
                // than the source in some direction; callers that pass `uncovered` require it to
                // stay 0.
                if (sum[3] == 0 && uncovered)
                    ++*uncovered;
                // The clamp avoids dividing by zero, so an uncovered pixel comes out black; the
                // other means truncate, so a sum of 509 over 2 pixels gives 254.
                const qint64 count = qMax<qint64>(1, sum[3]);
                means.setPixel(
                    tx, ty, qRgb(int(sum[0] / count), int(sum[1] / count), int(sum[2] / count)));
            }
        }
        return means;
    }

private slots:
    void desktopComesBackAsPng_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("previewSize");

        QTest::newRow("one pixel") << QSize(1, 1) << int(QImage::Format_RGB32) << QSize(1, 1);
        // The expected preview sizes are the desktop sizes fitted into the 160x90 box: 300x130 is
        // limited by width, and 130 * 160 / 300 = 69.3 truncates to 69; sizes already inside the
        // box, such as 64x64 and 1x1, are expected to stay as they are.
        QTest::newRow("short last band")
            << QSize(300, 130) << int(QImage::Format_RGB32) << QSize(160, 69);
        QTest::newRow("with alpha") << QSize(64, 64) << int(QImage::Format_ARGB32) << QSize(64, 64);
        QTest::newRow("16-bit desktop")
            << QSize(640, 200) << int(QImage::Format_RGB16) << QSize(160, 50);
        QTest::newRow("24-bit rows, odd width")
            << QSize(333, 70) << int(QImage::Format_RGB888) << QSize(160, 33);
        QTest::newRow("one column") << QSize(1, 300) << int(QImage::Format_RGB32) << QSize(1, 90);
    }
    void desktopComesBackAsPng()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        QFETCH(QSize, previewSize);

        FakeDesktopCapture capture;
        const QImage desktop = Pattern(size, QImage::Format(format));
        capture.SetDesktop(desktop);
        // A single call returns the file, its size and the preview, and GrabCount below shows that
        // all three come from one grab.
        const DesktopCapture::PngCapture png = capture.GrabDesktopPng(1, QSize(160, 90));
        QCOMPARE(png.size, size);
        QCOMPARE(Rgb(QImage::fromData(png.png, "PNG")), Rgb(desktop));
        QCOMPARE(png.preview.size(), previewSize);
        QCOMPARE(
            png.preview, PlainMeans(desktop.convertToFormat(QImage::Format_RGB32), previewSize));
        QCOMPARE(capture.GrabCount(), 1);
    }

    // The file decodes, with the toolkit and with libpng, to exactly the rows given, whatever the
    // size, the bands, the row format, the filter and the level.
    void writerKeepsEveryPixel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("bandRows");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("adaptive");
        QTest::addColumn<int>("level");

        // Band heights need not divide the height: 11 rows in bands of 4 arrive as 4, 4 and 3, and
        // the loop below cuts the last band with qMin.
        const int rgb32 = QImage::Format_RGB32;
        QTest::newRow("one pixel") << QSize(1, 1) << 1 << rgb32 << false << 1;
        QTest::newRow("one pixel, every filter") << QSize(1, 1) << 1 << rgb32 << true << 1;
        QTest::newRow("odd width, uneven bands") << QSize(7, 11) << 4 << rgb32 << false << 1;
        QTest::newRow("width of a few steps and a rest")
            << QSize(1923, 9) << 2 << rgb32 << false << 1;
        QTest::newRow("every filter, uneven bands") << QSize(33, 29) << 8 << rgb32 << true << 1;
        QTest::newRow("one row") << QSize(257, 1) << 64 << rgb32 << false << 6;
        QTest::newRow("stored, not compressed") << QSize(65, 40) << 16 << rgb32 << false << 0;
        QTest::newRow("smallest") << QSize(64, 40) << 7 << rgb32 << true << 9;
        QTest::newRow("alpha is dropped")
            << QSize(19, 5) << 2 << int(QImage::Format_ARGB32) << false << 1;
        QTest::newRow("16-bit rows")
            << QSize(21, 6) << 4 << int(QImage::Format_RGB16) << false << 1;
        QTest::newRow("24-bit rows")
            << QSize(21, 6) << 5 << int(QImage::Format_RGB888) << true << 1;
        QTest::newRow("larger than the first buffer")
            << QSize(600, 500) << 64 << rgb32 << false << 0;
    }
    void writerKeepsEveryPixel()
    {
        QFETCH(QSize, size);
        QFETCH(int, bandRows);
        QFETCH(int, format);
        QFETCH(bool, adaptive);
        QFETCH(int, level);

        QImage picture = Varied(size);
        if (format == QImage::Format_ARGB32) {
            // Alpha that differs from pixel to pixel, which must not reach the file.
            for (int y = 0; y < size.height(); ++y) {
                // Alpha is x * 37 kept to its low byte by the 32-bit shift, for example 37 at x =
                // 1, so each column carries a different alpha.
                for (int x = 0; x < size.width(); ++x)
                    picture.setPixel(x, y, (picture.pixel(x, y) & 0xffffff) | uint(x * 37) << 24);
            }
        }
        picture = picture.convertToFormat(QImage::Format(format));
        // Sub puts one filter on every row, while Adaptive lets the writer choose per row; the
        // Varied rows give each filter a case where it wins.
        PngBandWriter writer(size, level,
            adaptive ? PngBandWriter::RowFilter::Adaptive : PngBandWriter::RowFilter::Sub);
        for (int top = 0; top < size.height(); top += bandRows)
            QVERIFY(writer.AddRows(
                picture.copy(0, top, size.width(), qMin(bandRows, size.height() - top))));
        const QByteArray png = writer.Finish();
        QVERIFY(!png.isEmpty());
        // Equal capacity and size show that Finish returns the file without spare allocation.
        QCOMPARE(png.capacity(), png.size());
        // The expected rows go through RGB32 first, which drops alpha and keeps the rounding of a
        // 16-bit source, because the file is expected to hold plain RGB.
        const QImage expected = Rgb(picture.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(Rgb(QImage::fromData(png, "PNG")), expected);
        QCOMPARE(DecodeWithLibpng(png), expected);
    }

    void nothingGrabbedNothingEncoded()
    {
        // No desktop is set on the fake, so the grab has nothing to encode.
        FakeDesktopCapture capture;
        const DesktopCapture::PngCapture png = capture.GrabDesktopPng(1, QSize(160, 90));
        QVERIFY(png.png.isEmpty());
        QVERIFY(png.preview.isNull());
    }

    void rowsThatDoNotFitFail_data()
    {
        QTest::addColumn<QList<QSize>>("bands");
        QTest::addColumn<bool>("complete");

        // The writer expects an 8x5 picture; only bands of width 8 whose heights add up to exactly
        // 5 give a file: 3 + 3 runs past the end, 3 alone leaves rows missing, and a 9-wide band
        // does not fit.
        QTest::newRow("all rows") << QList<QSize> { { 8, 3 }, { 8, 2 } } << true;
        QTest::newRow("rows missing") << QList<QSize> { { 8, 3 } } << false;
        QTest::newRow("rows past the end") << QList<QSize> { { 8, 3 }, { 8, 3 } } << false;
        QTest::newRow("wrong width") << QList<QSize> { { 8, 3 }, { 9, 2 } } << false;
        QTest::newRow("no rows") << QList<QSize> {} << false;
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
            // Written: nothing more goes in, and there is no second file.
            QVERIFY(!writer.AddRows(Pattern(QSize(8, 1), QImage::Format_RGB32)));
            QVERIFY(writer.Finish().isEmpty());
        }
    }

    void emptyPictureIsNoFile()
    {
        // With zero width no band can be accepted, not even an empty one, and Finish yields no
        // file.
        PngBandWriter writer(QSize(0, 4), 1);
        QVERIFY(!writer.AddRows(QImage()));
        QVERIFY(writer.Finish().isEmpty());
    }

    // Each preview pixel against the mean worked out pixel by pixel, with runs of source
    // columns of unequal length, and bands that split preview rows.
    void previewMatchesPlainMeans_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("bandRows");
        QTest::addColumn<QString>("picture");

        // Ten columns into three gives runs of 4, 3 and 3, and bands of 2 rows split the preview
        // rows that 7 source rows map to.
        QTest::newRow("uneven runs") << QSize(10, 7) << QSize(3, 3) << 2 << "pattern";
        QTest::newRow("odd ratio") << QSize(333, 101) << QSize(160, 90) << 64 << "pattern";
        QTest::newRow("odd ratio, noise") << QSize(333, 101) << QSize(160, 90) << 7 << "noise";
        QTest::newRow("odd ratio, gradient")
            << QSize(1001, 603) << QSize(320, 180) << 136 << "gradient";
        // A source already inside the box keeps its size, so each preview pixel is exactly one
        // source pixel.
        QTest::newRow("fits already") << QSize(7, 5) << QSize(100, 100) << 3 << "pattern";
        QTest::newRow("one column") << QSize(1, 9) << QSize(4, 4) << 1 << "pattern";
        QTest::newRow("narrower than a step") << QSize(3, 40) << QSize(2, 20) << 5 << "noise";
        QTest::newRow("desktop") << QSize(1920, 1080) << QSize(320, 180) << 136 << "pattern";
        QTest::newRow("desktop, noise") << QSize(1920, 1080) << QSize(320, 180) << 136 << "noise";
        // More source rows per preview row than one word per column can sum.
        QTest::newRow("many rows of white") << QSize(5, 600) << QSize(4, 2) << 64 << "white";
        QTest::newRow("many rows of white but one")
            << QSize(5, 600) << QSize(4, 2) << 64 << "white but one";
        QTest::newRow("many rows") << QSize(6, 1200) << QSize(4, 2) << 100 << "pattern";
        // Thousands of source pixels per preview pixel: the means of sums past the exact
        // reciprocal, at and just below whole values.
        QTest::newRow("large blocks of white") << QSize(90, 900) << QSize(2, 2) << 64 << "white";
        QTest::newRow("large blocks of white but one")
            << QSize(90, 900) << QSize(2, 2) << 64 << "white but one";
        QTest::newRow("large blocks of noise") << QSize(90, 900) << QSize(2, 2) << 64 << "noise";
        // All 4103 pixels fall into one preview pixel: red sums to 4103 * 255 - 1, whose mean is
        // 254.9998, and it must truncate to 254 as PlainMeans does rather than round up to 255.
        QTest::newRow("blocks at the exact limit of white but one")
            << QSize(4103, 1) << QSize(1, 1) << 1 << "white but one";
    }
    void previewMatchesPlainMeans()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, box);
        QFETCH(int, bandRows);
        QFETCH(QString, picture);

        const QImage image
            = picture == "pattern" ? Pattern(source, QImage::Format_RGB32) : Filled(source, picture);
        PreviewScaler scaler(source, box);
        for (int top = 0; top < source.height(); top += bandRows)
            scaler.AddRows(image.copy(0, top, source.width(), bandRows), top);
        const QImage preview = scaler.Result();
        const QSize size = PreviewScaler::PreviewSize(source, box);
        QCOMPARE(preview.size(), size);
        int uncovered = 0;
        QCOMPARE(preview, PlainMeans(image, size, &uncovered));
        // Every preview pixel must receive at least one source pixel, so the preview size never
        // exceeds the source size in either direction.
        QCOMPARE(uncovered, 0);
        // Handed over: nothing is kept for a second call.
        QVERIFY(scaler.Result().isNull());
    }

    // A writer and a scaler started again give what new ones give, whatever the last picture
    // left in them: a level, size or filter of its own, or rows missing.
    void restartedEncodersMatchNewOnes_data()
    {
        QTest::addColumn<QSize>("firstSize");
        QTest::addColumn<int>("firstLevel");
        QTest::addColumn<bool>("firstFinished");
        QTest::addColumn<bool>("firstAdaptive");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("level");

        QTest::newRow("same size and level")
            << QSize(300, 200) << 1 << true << false << QSize(300, 200) << 1;
        QTest::newRow("other level") << QSize(300, 200) << 6 << true << false << QSize(300, 200)
                                     << 1;
        QTest::newRow("larger") << QSize(40, 30) << 1 << true << false << QSize(333, 101) << 1;
        QTest::newRow("smaller") << QSize(333, 101) << 1 << true << false << QSize(7, 3) << 1;
        QTest::newRow("after rows missing")
            << QSize(300, 200) << 1 << false << false << QSize(300, 200) << 1;
        QTest::newRow("after every filter")
            << QSize(64, 40) << 1 << true << true << QSize(64, 40) << 1;
        QTest::newRow("after an empty picture")
            << QSize(0, 5) << 1 << false << false << QSize(64, 40) << 1;
    }
    void restartedEncodersMatchNewOnes()
    {
        QFETCH(QSize, firstSize);
        QFETCH(int, firstLevel);
        QFETCH(bool, firstFinished);
        QFETCH(bool, firstAdaptive);
        QFETCH(QSize, size);
        QFETCH(int, level);

        using Filter = PngBandWriter::RowFilter;
        PngBandWriter writer(firstSize, firstLevel, firstAdaptive ? Filter::Adaptive : Filter::Sub);
        PreviewScaler scaler(firstSize, QSize(160, 90));
        // An empty first size feeds nothing, leaving the writer and the scaler in their state
        // after construction.
        if (!firstSize.isEmpty()) {
            const QImage first = Filled(firstSize, "noise");
            // When the first picture is not finished, only half its rows go in, so Restart has to
            // discard a picture that is still open.
            const int rows = firstFinished ? firstSize.height() : firstSize.height() / 2;
            QVERIFY(writer.AddRows(first.copy(0, 0, firstSize.width(), rows)));
            scaler.AddRows(first.copy(0, 0, firstSize.width(), rows), 0);
            if (firstFinished) {
                QVERIFY(!writer.Finish().isEmpty());
                QVERIFY(!scaler.Result().isNull());
            }
        }

        const QImage picture = Varied(size);
        // Restart takes no filter, and `fresh` is built without one, so byte equality after the
        // Adaptive row requires Restart to drop a filter chosen earlier.
        writer.Restart(size, level);
        scaler.Restart(size, QSize(160, 90));
        PngBandWriter fresh(size, level);
        PreviewScaler freshScaler(size, QSize(160, 90));
        for (int top = 0; top < size.height(); top += 64) {
            const QImage band = picture.copy(0, top, size.width(), qMin(64, size.height() - top));
            QVERIFY(writer.AddRows(band));
            QVERIFY(fresh.AddRows(band));
            scaler.AddRows(band, top);
            freshScaler.AddRows(band, top);
        }
        const QByteArray png = writer.Finish();
        // The files are compared byte for byte, not only as decoded pixels, so any leftover
        // compression state would show up.
        QCOMPARE(png, fresh.Finish());
        QCOMPARE(Rgb(QImage::fromData(png, "PNG")), Rgb(picture));
        QCOMPARE(scaler.Result(), freshScaler.Result());
    }

    // One back end, one capture after another: each comes back whole, also after one that
    // broke off or a change of the desktop's size.
    void capturesInARowComeBackWhole()
    {
        FakeDesktopCapture capture;
        const struct
        {
            QSize size;
            FakeDesktopCapture::Failure failure;
        } captures[] = { { QSize(300, 130), FakeDesktopCapture::Failure::None },
            { QSize(300, 130), FakeDesktopCapture::Failure::BrokenOff },
            { QSize(300, 130), FakeDesktopCapture::Failure::None },
            { QSize(333, 70), FakeDesktopCapture::Failure::None },
            { QSize(333, 70), FakeDesktopCapture::Failure::NoPicture },
            { QSize(64, 200), FakeDesktopCapture::Failure::None } };
        int seed = 0;
        for (const auto &entry : captures) {
            QImage desktop = Pattern(entry.size, QImage::Format_RGB32);
            desktop.setPixel(0, 0, qRgb(++seed, 0, 0)); // no two alike
            capture.SetDesktop(desktop);
            capture.SetFailure(entry.failure);
            const DesktopCapture::PngCapture png = capture.GrabDesktopPng(1, QSize(160, 90));
            // Both a broken-off grab and one with no picture must give an empty file and a null
            // preview rather than a partial one.
            if (entry.failure != FakeDesktopCapture::Failure::None) {
                QVERIFY(png.png.isEmpty());
                QVERIFY(png.preview.isNull());
                continue;
            }
            QCOMPARE(png.size, entry.size);
            QCOMPARE(Rgb(QImage::fromData(png.png, "PNG")), Rgb(desktop));
            const QSize previewSize = PreviewScaler::PreviewSize(entry.size, QSize(160, 90));
            // The desktop is already RGB32, so PlainMeans reads it without conversion.
            QCOMPARE(png.preview, PlainMeans(desktop, previewSize));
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
        // An 8x4 source in a 4x4 box is expected to give 4x2, so each preview pixel averages a 2x2
        // block.
        PreviewScaler scaler(source.size(), QSize(4, 4));
        // Bands of 3 and 1 rows split the second preview row, made of source rows 2 and 3, between
        // two AddRows calls.
        scaler.AddRows(source.copy(0, 0, 8, 3), 0);
        scaler.AddRows(source.copy(0, 3, 8, 1), 3);
        const QImage preview = scaler.Result();
        QCOMPARE(preview.size(), QSize(4, 2));
        // Only one of the four pixels in the top-left block is coloured: 200 / 4 = 50, 100 / 4 =
        // 25, 40 / 4 = 10.
        QCOMPARE(preview.pixel(0, 0), qRgb(50, 25, 10));
        QCOMPARE(preview.pixel(0, 1), qRgb(0, 0, 0));
        QCOMPARE(preview.pixel(3, 1), qRgb(255, 255, 255));
    }
};

QTEST_GUILESS_MAIN(TestPngBandWriter)
#include "tst_pngbandwriter.moc"
