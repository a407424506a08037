// A request body read from its pieces: the same bytes as the joined body, in any read sizes,
// from any position, and again after a seek back (a request sent again).
#include "multipartbody.h"
#include "testmain.h"

class TestMultipartBody : public QObject
{
    Q_OBJECT

private slots:
    void readsTheJoinedBytes_data()
    {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QByteArray>("firstZero"); // the body up to its first zero byte

        // The length is given because the literal holds zero bytes, and the char-pointer
        // constructor would stop at the first one.
        const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        const QByteArrayList form { "--b\r\nhead\r\n\r\n", png, "\r\n--b--\r\n" };
        // Read sizes of 1, 5 and 4096 make reads end inside a piece, cross from one piece into the
        // next, and take the whole body at once.
        QTest::newRow("one byte at a time")
            << form << 1 << QByteArray("--b\r\nhead\r\n\r\n\x89PNG\r\n\x1a\n");
        QTest::newRow("chunks across pieces")
            << form << 5 << QByteArray("--b\r\nhead\r\n\r\n\x89PNG\r\n\x1a\n");
        QTest::newRow("all at once")
            << form << 4096 << QByteArray("--b\r\nhead\r\n\r\n\x89PNG\r\n\x1a\n");
        // Empty pieces add no bytes, so a read has to move past them to reach the next piece with
        // data.
        QTest::newRow("empty pieces between")
            << QByteArrayList { "", "ab", "", "cd", "" } << 3 << QByteArray("abcd");
        // The first byte is zero, so the part before the first zero byte is empty.
        QTest::newRow("zero at the start")
            << QByteArrayList { QByteArray(1, '\0'), "x" } << 2 << QByteArray();
        // No pieces means a size of 0 and atEnd right away; the seek-near-the-end check below is
        // skipped because the body is not longer than 3 bytes.
        QTest::newRow("nothing") << QByteArrayList {} << 8 << QByteArray();
    }
    void readsTheJoinedBytes()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(int, chunk);
        QFETCH(QByteArray, firstZero);
        const QByteArray joined = pieces.join();

        MultipartBody body(pieces);
        QVERIFY(body.open(QIODevice::ReadOnly));
        // The body must not be sequential, or seek(0) could not rewind it to be sent again.
        QVERIFY(!body.isSequential());
        QCOMPARE(body.size(), qint64(joined.size()));
        QCOMPARE(body.UpToFirstZero(), firstZero);
        // The second pass runs after seek(0) and must give the same bytes, as a request sent again
        // would read them.
        for (int pass = 0; pass < 2; ++pass) {
            QByteArray read;
            while (!body.atEnd())
                read += body.read(chunk);
            QCOMPARE(read, joined);
            // Once the end is reached, a further read gives nothing.
            QCOMPARE(body.read(chunk), QByteArray());
            QVERIFY(body.seek(0)); // sent again
        }
        if (joined.size() > 3) {
            // Starting 3 bytes before the end lands partway through the last piece for the longer
            // rows.
            QVERIFY(body.seek(joined.size() - 3));
            QCOMPARE(body.readAll(), joined.right(3));
        }
    }

    void onlyForReading_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("opens");
        // Only modes without write access open; Unbuffered may be added to read-only.
        QTest::newRow("read") << int(QIODevice::ReadOnly) << true;
        QTest::newRow("read unbuffered")
            << int(QIODevice::ReadOnly | QIODevice::Unbuffered) << true;
        QTest::newRow("write") << int(QIODevice::WriteOnly) << false;
        QTest::newRow("read and write") << int(QIODevice::ReadWrite) << false;
    }
    void onlyForReading()
    {
        QFETCH(int, mode);
        QFETCH(bool, opens);
        MultipartBody body({ "abc" });
        QCOMPARE(body.open(QIODevice::OpenMode(mode)), opens);
        if (opens)
            QCOMPARE(body.write("x"), qint64(-1));
    }
};

KW_TEST_MAIN(TestMultipartBody)
#include "tst_multipartbody.moc"
