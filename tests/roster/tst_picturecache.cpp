// Compact roster pictures and the bounded cache they are decoded through.
#include "picturecache.h"
#include "pngbytes.h"
#include "rosterpicture.h"
#include "testmain.h"

#include <QPainter>

namespace {

// A picture with soft edges, so that premultiplied alpha and scaling show in the pixels.
QImage Face(const QColor &color, const QSize &size, qreal ratio = 1.0)
{
    // The buffer is size times ratio in device pixels, e.g. 40×40 at 2.0 gives 80×80; setting the
    // ratio afterwards marks it as a 2x image.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    // Inset by one pixel so the antialiased rim lies inside the image and leaves partly
    // transparent edge pixels.
    painter.drawEllipse(QRectF(QPointF(0, 0), QSizeF(image.size())).adjusted(1, 1, -1, -1));
    painter.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

QByteArray Png(const QColor &color, const QSize &size = QSize(64, 64))
{
    return kwtest::PngBytes(size, color);
}

// Converts to one format so comparisons look at pixels, not at how they are stored.
QImage Pixels(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TestPictureCache : public QObject
{
    Q_OBJECT

private slots:
    // The cache is a singleton shared by all tests; clearing it lets the Count checks start from
    // 0.
    void init() { PictureCache::Instance().Clear(); }

    void keepsThePicture_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::newRow("avatar 1x") << Face(Qt::darkBlue, QSize(40, 40));
        QTest::newRow("avatar 2x") << Face(Qt::darkBlue, QSize(40, 40), 2.0);
        // RGB32 has no alpha channel, so this row covers an opaque picture.
        QTest::newRow("opaque")
            << Face(Qt::red, QSize(98, 77)).convertToFormat(QImage::Format_RGB32);
    }

    // Compressed pixels give back exactly the picture they were made of.
    void keepsThePicture()
    {
        QFETCH(QImage, image);
        const RosterPicture picture = RosterPicture::FromImage(image);
        QCOMPARE(picture.size(), image.size());
        QCOMPARE(picture.devicePixelRatio(), image.devicePixelRatio());
        // The encoded bytes must be smaller than the raw pixels they stand for.
        QVERIFY(picture.Encoded().size() < image.sizeInBytes());
        const QImage decoded = picture.Decode();
        QCOMPARE(decoded, image);
        QCOMPARE(decoded.devicePixelRatio(), image.devicePixelRatio());
        // A pixmap that is not the cache's is encoded the same way.
        QCOMPARE(RosterPicture(QPixmap::fromImage(image)), picture);
    }

    void pngBytesDecodeAtTheKeptSize_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("as sent") << QSize(64, 64) << 1.0;
        QTest::newRow("scaled down") << QSize(40, 40) << 1.0;
        QTest::newRow("scaled down, 2x") << QSize(32, 32) << 2.0;
    }

    // The PNG bytes are kept untouched; the size and ratio passed in decide the pixmap, e.g. the
    // 64×64 PNG in the last row gives a 32×32 pixmap at ratio 2.
    void pngBytesDecodeAtTheKeptSize()
    {
        QFETCH(QSize, pixels);
        QFETCH(qreal, ratio);
        const QByteArray png = Png(Qt::darkGreen);
        const RosterPicture picture = RosterPicture::FromEncoded(png, pixels, ratio);
        QCOMPARE(picture.Encoded(), png);
        QCOMPARE(picture.size(), pixels);
        const QPixmap pixmap = picture.Pixmap();
        QCOMPARE(pixmap.size(), pixels);
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
    }

    // Each row is a null picture, and none of them may add a cache entry.
    void nothingToDraw_data()
    {
        QTest::addColumn<RosterPicture>("picture");
        QTest::newRow("default") << RosterPicture();
        QTest::newRow("null pixmap") << RosterPicture(QPixmap());
        QTest::newRow("null image") << RosterPicture::FromImage(QImage());
        // Bytes with an empty size still give a null picture.
        QTest::newRow("no size") << RosterPicture::FromEncoded("png", QSize(), 1.0);
    }

    void nothingToDraw()
    {
        QFETCH(RosterPicture, picture);
        QVERIFY(picture.isNull());
        QCOMPARE(picture.width(), 0);
        QVERIFY(picture.Pixmap().isNull());
        QCOMPARE(PictureCache::Instance().Count(), 0);
    }

    void garbageDecodesToNothing()
    {
        // Non-image bytes with a size are not null, yet decoding fails and nothing enters the
        // cache.
        const RosterPicture picture = RosterPicture::FromEncoded("<html>", QSize(40, 40), 1.0);
        QVERIFY(!picture.isNull());
        QVERIFY(picture.Decode().isNull());
        QVERIFY(picture.Pixmap().isNull());
        QCOMPARE(PictureCache::Instance().Count(), 0);
    }

    void identicalPicturesShareOneCopy()
    {
        // Same bytes and same size compare equal and share one cached pixmap, so the three
        // pictures yield Count 2.
        const QByteArray png = Png(Qt::darkCyan, QSize(40, 40));
        // Two members whose pictures arrived separately.
        const RosterPicture ann = RosterPicture::FromEncoded(png, QSize(40, 40), 1.0);
        const RosterPicture bob = RosterPicture::FromEncoded(png, QSize(40, 40), 1.0);
        const RosterPicture other
            = RosterPicture::FromEncoded(Png(Qt::darkRed, QSize(40, 40)), QSize(40, 40), 1.0);
        QCOMPARE(ann, bob);
        QVERIFY(ann != other);
        QCOMPARE(ann.Pixmap().cacheKey(), bob.Pixmap().cacheKey());
        QVERIFY(other.Pixmap().cacheKey() != ann.Pixmap().cacheKey());
        QCOMPARE(PictureCache::Instance().Count(), 2);
        // The same bytes kept at another size are another picture.
        QVERIFY(RosterPicture::FromEncoded(png, QSize(20, 20), 1.0) != ann);
    }

    void drawnAfterEvictionLooksTheSame()
    {
        // 2×40×40×4 is 12800 bytes, two 32-bit 40×40 pixmaps of 6400 bytes each, so the third
        // insertion evicts one and Cost ends at Limit.
        PictureCache cache(2 * 40 * 40 * 4); // room for two
        const RosterPicture first = RosterPicture::FromImage(Face(Qt::blue, QSize(40, 40)));
        const RosterPicture second = RosterPicture::FromImage(Face(Qt::green, QSize(40, 40)));
        const RosterPicture third = RosterPicture::FromImage(Face(Qt::red, QSize(40, 40)));
        const QPixmap before = cache.Pixmap(first);
        cache.Pixmap(second);
        cache.Pixmap(third); // the least recently used goes
        QVERIFY(!cache.Contains(first));
        QVERIFY(cache.Contains(second));
        QVERIFY(cache.Contains(third));
        // PictureOf finds nothing for a pixmap that has left the cache.
        QVERIFY(cache.PictureOf(before).isNull());
        QCOMPARE(cache.Cost(), cache.Limit());

        const QPixmap after = cache.Pixmap(first);
        // Decoding again gives a new cacheKey but the same pixels and ratio.
        QVERIFY(after.cacheKey() != before.cacheKey());
        QCOMPARE(Pixels(after), Pixels(before));
        QCOMPARE(after.devicePixelRatio(), before.devicePixelRatio());
        QVERIFY(!cache.Contains(second)); // now the least recently used
        QCOMPARE(cache.PictureOf(after), first);
    }

    void usedPicturesStay()
    {
        PictureCache cache(2 * 40 * 40 * 4);
        const RosterPicture first = RosterPicture::FromImage(Face(Qt::blue, QSize(40, 40)));
        const RosterPicture second = RosterPicture::FromImage(Face(Qt::green, QSize(40, 40)));
        cache.Pixmap(first);
        cache.Pixmap(second);
        // Drawing first again makes it the most recently used, so the fourth picture evicts second
        // instead.
        cache.Pixmap(first); // drawn again
        cache.Pixmap(RosterPicture::FromImage(Face(Qt::red, QSize(40, 40))));
        QVERIFY(cache.Contains(first));
        QVERIFY(!cache.Contains(second));
        // A picture larger than the whole cache is still kept while it is the newest.
        cache.SetLimit(100);
        QCOMPARE(cache.Count(), 1);
        QVERIFY(!cache.Pixmap(first).isNull());
    }

    void replacedPictureIsNotDrawnStale()
    {
        // The same member, a new picture: the cache answers by content, not by member.
        RosterPicture member = RosterPicture::FromImage(Face(Qt::blue, QSize(98, 77)));
        const QPixmap old = member.Pixmap();
        member = RosterPicture::FromImage(Face(Qt::yellow, QSize(98, 77)));
        const QPixmap now = member.Pixmap();
        QVERIFY(now.cacheKey() != old.cacheKey());
        // Face returns the premultiplied format that Pixels converts to, so the images compare
        // directly.
        QCOMPARE(Pixels(now), Face(Qt::yellow, QSize(98, 77)));
    }

    void pixmapsConvertBackWithoutEncoding()
    {
        const RosterPicture picture
            = RosterPicture::FromEncoded(Png(Qt::darkBlue, QSize(40, 40)), QSize(40, 40), 1.0);
        // Converting to a pixmap and back finds the picture through the cache, so the original PNG
        // bytes come back rather than a new encoding.
        const QPixmap pixmap = picture; // handed over as a plain pixmap
        const RosterPicture back = pixmap;
        QCOMPARE(back, picture);
        QCOMPARE(back.Encoded(), picture.Encoded()); // still the PNG bytes
    }

    void rowDataReadsAsEither()
    {
        const RosterPicture picture = RosterPicture::FromImage(Face(Qt::darkBlue, QSize(40, 40)));
        // A QVariant holding a picture reads as its cached pixmap, a pixmap variant reads back as
        // the picture, and re-encoding the decoded image compares equal.
        const QVariant compact = QVariant::fromValue(picture);
        QCOMPARE(compact.value<QPixmap>().cacheKey(), picture.Pixmap().cacheKey());
        QCOMPARE(QVariant(picture.Pixmap()).value<RosterPicture>(), picture);
        QCOMPARE(compact, QVariant::fromValue(RosterPicture::FromImage(picture.Decode())));
    }
};

KW_TEST_MAIN(TestPictureCache)
#include "tst_picturecache.moc"
