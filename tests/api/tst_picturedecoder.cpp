// Pictures decoded off the GUI thread at the size they are drawn.
#include "picturedecoder.h"
#include "testmain.h"
#include "pngbytes.h"

#include <QBuffer>
#include <QSignalSpy>

namespace {

// A solid-colour PNG of the requested size; only its size matters to these tests.
QByteArray Png(const QSize &size)
{
    return kwtest::PngBytes(size, Qt::darkGreen);
}

} // namespace

class TestPictureDecoder : public QObject
{
    Q_OBJECT

private slots:
    void keptAtDrawnSize_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("drawn");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("kept");
        QTest::addColumn<qreal>("keptRatio");
        const QSize activity(98, 77);
        const QSize avatar(40, 40);
        // The kept size is the drawn size times the ratio, never more than the source: 98x77 at
        // 2.0 gives 196x154 with a pixel ratio of 2.0.
        QTest::newRow("activity 1x") << QSize(400, 300) << activity << 1.0 << activity << 1.0;
        QTest::newRow("activity 2x")
            << QSize(400, 300) << activity << 2.0 << QSize(196, 154) << 2.0;
        QTest::newRow("avatar 1x") << QSize(64, 64) << avatar << 1.0 << avatar << 1.0;
        // 40x40 at 2.0 would be 80x80, larger than the 64x64 source, so the source size is kept
        // and the ratio is expected to be 1.0.
        QTest::newRow("avatar 2x, source smaller")
            << QSize(64, 64) << avatar << 2.0 << QSize(64, 64) << 1.0;
        // The source is wider than the drawn size but not as tall, and the row still expects the
        // drawn 98x77.
        QTest::newRow("larger one way only")
            << QSize(160, 60) << activity << 1.0 << activity << 1.0;
        // A source smaller in both directions keeps its own size with a ratio of 1.0.
        QTest::newRow("small source never enlarged")
            << QSize(30, 20) << activity << 1.0 << QSize(30, 20) << 1.0;
    }

    void keptAtDrawnSize()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, drawn);
        QFETCH(qreal, ratio);
        QFETCH(QSize, kept);
        QFETCH(qreal, keptRatio);
        // KeptSize alone and the image from Decode must agree on the size.
        QCOMPARE(PictureDecoder::KeptSize(source, drawn, ratio), kept);
        const QImage image = PictureDecoder::Decode(Png(source), drawn, ratio);
        QCOMPARE(image.size(), kept);
        QCOMPARE(image.devicePixelRatio(), keptRatio);
    }

    void notAPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("<html>not found</html>");
        // The first 40 bytes of a real PNG: it starts like a picture but cannot be decoded.
        QTest::newRow("truncated") << Png(QSize(50, 50)).left(40);
    }

    void notAPicture()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(PictureDecoder::Decode(bytes, QSize(40, 40), 1.0).isNull());
    }

    void resultsComeBackWithTheirTickets()
    {
        PictureDecoder decoder;
        QSignalSpy decoded(&decoder, &PictureDecoder::Decoded);
        // Ticket 7 is a real picture and ticket 8 is not; both must come back, each with its own
        // ticket.
        decoder.Start(7, Png(QSize(400, 300)), QSize(98, 77), 2.0);
        decoder.Start(8, "junk", QSize(98, 77), 1.0);
        QVERIFY(QTest::qWaitFor([&] { return decoded.count() == 2; }, 5000));
        // Results may arrive in either order, so they are looked up by ticket.
        QMap<int, QPixmap> byTicket;
        for (const QList<QVariant> &args : qAsConst(decoded))
            byTicket.insert(args.at(0).toInt(), args.at(1).value<QPixmap>());
        // The pixmap keeps the decoded size 196x154 and its ratio of 2.0, the same as the first
        // row of keptAtDrawnSize at 2x.
        QCOMPARE(byTicket.value(7).size(), QSize(196, 154));
        QCOMPARE(byTicket.value(7).devicePixelRatio(), 2.0);
        QVERIFY(byTicket.contains(8));
        // A failed decode is still reported for its ticket, with a null pixmap.
        QVERIFY(byTicket.value(8).isNull());
    }

    void resultAfterTheDecoderIsGoneIsDropped()
    {
        auto decoder = std::make_unique<PictureDecoder>();
        int results = 0;
        connect(decoder.get(), &PictureDecoder::Decoded, this, [&results] { ++results; });
        decoder->Start(1, Png(QSize(2000, 1500)), QSize(98, 77), 1.0);
        // The decoder is destroyed right after Start; the 300 ms wait leaves time for a result to
        // come, and none may reach the slot.
        decoder.reset();
        QTest::qWait(300);
        QCOMPARE(results, 0);
    }
};

KW_TEST_MAIN(TestPictureDecoder)
#include "tst_picturedecoder.moc"
