// The digest that tells an answer seen before from a new one: the same bytes give the same
// digest wherever they are held, and any change of one byte, or of the length alone, gives
// another, at every length the hash walks in its own way (under one stripe, whole stripes, the
// 8-, 4- and 1-byte rests).
#include "answerdigest.h"
#include "testmain.h"

#include <QSet>
#include <QtEndian>

class TestAnswerDigest : public QObject
{
    Q_OBJECT

private:
    static QByteArray Sample(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + 7) & 0xff);
        return bytes;
    }

private slots:
    void sameBytesSameDigest()
    {
        const QByteArray text = Sample(1000);
        const QByteArray copy(text.constData(), text.size());
        QCOMPARE(AnswerDigest(text).size(), 16);
        QCOMPARE(AnswerDigest(copy), AnswerDigest(text));
        // Bytes inside a larger buffer, as an answer's text is read in place.
        const QByteArray framed = "xx" + text + "yy";
        QCOMPARE(AnswerDigest(framed.constData() + 2, text.size()), AnswerDigest(text));
        QCOMPARE(AnswerDigest(nullptr, 0), AnswerDigest(QByteArray()));
    }

    void emptyIsTheKnownHash()
    {
        // The first half is xxHash64 of nothing with seed 0, stored little-endian.
        const QByteArray digest = AnswerDigest(QByteArray());
        QCOMPARE(qFromLittleEndian<quint64>(digest.constData()), Q_UINT64_C(0xEF46DB3751D8E999));
    }

    void everyByteCounts_data()
    {
        QTest::addColumn<int>("size");
        for (int size : { 1, 3, 4, 7, 8, 12, 15, 31, 32, 33, 44, 63, 64, 71, 100, 4099 })
            QTest::addRow("%d bytes", size) << size;
    }

    void everyByteCounts()
    {
        QFETCH(int, size);
        const QByteArray base = Sample(size);
        QSet<QByteArray> seen { AnswerDigest(base) };
        for (int i = 0; i < size; ++i) {
            QByteArray changed = base;
            changed[i] = char(changed.at(i) ^ 0x01);
            QVERIFY2(!seen.contains(AnswerDigest(changed)), qPrintable(QString::number(i)));
            seen.insert(AnswerDigest(changed));
        }
        // The same bytes and a zero more, or a byte less.
        QVERIFY(!seen.contains(AnswerDigest(base + QByteArray(1, '\0'))));
        QVERIFY(!seen.contains(AnswerDigest(base.left(size - 1))));
    }
};

KW_TEST_MAIN(TestAnswerDigest)
#include "tst_answerdigest.moc"
