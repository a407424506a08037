// The picture queue on its own: which entry is asked for, what is dropped, how served entries go.
#include "picturequeue.h"
#include "testmain.h"

#include <QSignalSpy>

namespace {

PictureQueue::Entry Entry(int memberId, const QString &url)
{
    PictureQueue::Entry entry;
    entry.memberId = memberId;
    entry.teamId = 7;
    entry.url = QUrl(url);
    return entry;
}

QList<int> Members(const PictureQueue &queue)
{
    QList<int> ids;
    for (const PictureQueue::Entry &entry : queue.Entries())
        ids << entry.memberId;
    return ids;
}

QPixmap Picture(int width)
{
    QPixmap picture(width, 2);
    picture.fill(Qt::blue);
    return picture;
}

} // namespace

class TestPictureQueue : public QObject
{
    Q_OBJECT

private slots:
    void unusableEntriesAreDropped_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<QList<int>>("left"); // entries still listed once 4 was asked for
        QTest::newRow("removed") << int(PictureQueue::RemoveEntries) << QList<int>({ 4, 5 });
        QTest::newRow("marked") << int(PictureQueue::MarkEntries) << QList<int>({ 1, 2, 3, 4, 5 });
    }

    void unusableEntriesAreDropped()
    {
        QFETCH(int, policy);
        QFETCH(QList<int>, left);
        PictureQueue queue { PictureQueue::Policy(policy) };
        queue.Append(Entry(1, ""));
        queue.Append(Entry(2, "relative.png"));
        queue.Append(Entry(3, "http://nohost.invalid/3.png"));
        queue.Append(Entry(4, "http://127.0.0.1:9/4.png"));
        queue.Append(Entry(5, "http://127.0.0.1:9/5.png"));
        QSignalSpy wanted(&queue, &PictureQueue::PictureWanted);
        QSignalSpy next(&queue, &PictureQueue::NextWanted);
        // The owner goes on after a dropped look-up, as RestAPI does.
        connect(&queue, &PictureQueue::NextWanted, &queue, [&queue] { queue.SendNext(); });

        QVERIFY(queue.SendNext());
        QVERIFY(queue.SendNext()); // one look-up at a time
        QVERIFY(wanted.wait(5000));
        QCOMPARE(wanted.count(), 1);
        QCOMPARE(wanted.first().first().toUrl(), QUrl("http://127.0.0.1:9/4.png"));
        QCOMPARE(next.count(), 1); // the unknown host
        QCOMPARE(Members(queue), left);
        QCOMPARE(queue.Current().memberId, 4);

        const PictureQueue::Entry served = queue.Serve(Picture(3));
        QCOMPARE(served.memberId, 4);
        QCOMPARE(served.teamId, 7);
        QCOMPARE(served.picture.width(), 3);
        QCOMPARE(queue.Current().memberId, 5);
        if (policy == PictureQueue::MarkEntries) {
            const QList<PictureQueue::Entry> entries = queue.Entries();
            QCOMPARE(entries.size(), 5);
            for (int i = 0; i < 4; ++i)
                QVERIFY(entries.at(i).done);
            QVERIFY(entries.at(2).picture.isNull());
            QCOMPARE(entries.at(3).picture.width(), 3);
        } else {
            QCOMPARE(Members(queue), QList<int>({ 5 }));
        }

        queue.Serve(Picture(1));
        QCOMPARE(queue.CurrentIndex(), -1);
        QVERIFY(!queue.SendNext());
    }

    void clearForgetsTheLookUp()
    {
        PictureQueue queue { PictureQueue::RemoveEntries };
        queue.Append(Entry(1, "http://127.0.0.1:9/1.png"));
        QSignalSpy wanted(&queue, &PictureQueue::PictureWanted);
        QSignalSpy next(&queue, &PictureQueue::NextWanted);
        QVERIFY(queue.SendNext());
        queue.Clear();
        QTest::qWait(200);
        QCOMPARE(wanted.count(), 0);
        QCOMPARE(next.count(), 0);
        QCOMPARE(queue.Size(), 0);
        QVERIFY(!queue.SendNext());
    }

    void answerForAReplacedEntryGoesOn()
    {
        // The front entry changed while its host was looked up: no request for the old address.
        PictureQueue queue { PictureQueue::RemoveEntries };
        queue.Append(Entry(1, "http://127.0.0.1:9/1.png"));
        QSignalSpy wanted(&queue, &PictureQueue::PictureWanted);
        QSignalSpy next(&queue, &PictureQueue::NextWanted);
        QVERIFY(queue.SendNext());
        queue.Serve(Picture(1));
        queue.Append(Entry(2, "http://127.0.0.1:9/2.png"));
        QVERIFY(next.wait(5000));
        QCOMPARE(wanted.count(), 0);
    }

    // Each host is looked up once per filling of the queue, whether it resolves or not. The next
    // filling looks up again only the hosts that did not resolve, whose connection failed or that
    // have been known for long enough.
    void hostsLookedUpOncePerFilling_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("between"); // what happens before the second filling
        QTest::addColumn<QList<int>>("lookups"); // started in the first and second filling
        QTest::addColumn<QList<int>>("asked"); // members whose pictures were asked for
        const QStringList one { "http://127.0.0.1:9/1.png", "http://127.0.0.1:9/2.png",
            "http://127.0.0.1:9/3.png" };
        QTest::newRow("one host") << one << "" << QList<int>({ 1, 0 }) << QList<int>({ 1, 2, 3 });
        QTest::newRow("two hosts, interleaved")
            << QStringList { "http://127.0.0.1:9/1.png", "http://localhost:9/2.png",
                   "http://127.0.0.1:9/3.png", "http://localhost:9/4.png" }
            << "" << QList<int>({ 2, 0 }) << QList<int>({ 1, 2, 3, 4 });
        QTest::newRow("a host that does not resolve")
            << QStringList { "http://nohost.invalid/1.png", "http://127.0.0.1:9/2.png",
                   "http://nohost.invalid/3.png", "http://nohost.invalid/4.png" }
            << "" << QList<int>({ 2, 1 }) << QList<int>({ 2 });
        QTest::newRow("a connection failed") << one << "failed" << QList<int>({ 1, 1 })
                                             << QList<int>({ 1, 2, 3 });
        QTest::newRow("a connection to another host failed")
            << one << "other failed" << QList<int>({ 1, 0 }) << QList<int>({ 1, 2, 3 });
        QTest::newRow("known for long enough")
            << one << "expired" << QList<int>({ 1, 1 }) << QList<int>({ 1, 2, 3 });
    }

    void hostsLookedUpOncePerFilling()
    {
        QFETCH(QStringList, urls);
        QFETCH(QString, between);
        QFETCH(QList<int>, lookups);
        QFETCH(QList<int>, asked);
        PictureQueue queue { PictureQueue::RemoveEntries };
        if (between == "expired")
            queue.SetHostKnownTime(100);
        QList<int> wanted;
        bool done = false;
        // The owner serves each asked-for picture and goes on, as RestAPI does.
        connect(&queue, &PictureQueue::PictureWanted, &queue, [&](const QUrl &) {
            wanted << queue.Current().memberId;
            queue.Serve(Picture(1));
            QMetaObject::invokeMethod(
                &queue, [&] { done = !queue.SendNext(); }, Qt::QueuedConnection);
        });
        connect(&queue, &PictureQueue::NextWanted, &queue, [&] { done = !queue.SendNext(); });
        int started = 0;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < urls.size(); ++i)
                queue.Append(Entry(i + 1, urls.at(i)));
            done = !queue.SendNext();
            QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
            QCOMPARE(wanted, asked);
            started += lookups.at(round);
            QCOMPARE(queue.LookupsStarted(), started);
            queue.Clear();
            wanted.clear();
            if (between == "failed")
                queue.LookUpAgain("127.0.0.1");
            else if (between == "other failed")
                queue.LookUpAgain("localhost");
            else if (between == "expired")
                QTest::qWait(200);
        }
    }

    void knownPicturesOutliveOneClear()
    {
        // What is known about an address stays while the address is listed in each load.
        PictureQueue queue { PictureQueue::RemoveEntries };
        const QUrl kept("http://127.0.0.1:9/kept.png");
        const QUrl gone("http://127.0.0.1:9/gone.png");
        queue.Append(Entry(1, kept.toString()));
        queue.Append(Entry(2, gone.toString()));
        queue.Remember(kept, { "\"k\"", QByteArray(), "d1", Picture(4) });
        queue.Remember(gone, { "\"g\"", QByteArray(), "d2", Picture(5) });
        const int generation = queue.Generation();

        queue.Clear(); // a new load: both were listed in the last one
        QVERIFY(queue.Generation() != generation);
        QCOMPARE(queue.KnownFor(kept).etag, QByteArray("\"k\""));
        QCOMPARE(queue.KnownFor(gone).picture.width(), 5);
        queue.Append(Entry(1, kept.toString()));

        queue.Clear(); // member 2 was not in the last load
        QCOMPARE(queue.KnownFor(kept).picture.width(), 4);
        QVERIFY(queue.KnownFor(gone).digest.isEmpty());
        QVERIFY(queue.KnownFor(gone).picture.isNull());

        queue.Forget();
        QVERIFY(queue.KnownFor(kept).etag.isEmpty());
    }

    // What may be asked for ahead of the current entry: entries of hosts that resolved, in
    // order, up to the first entry whose host is not looked up yet.
    void upcomingEntries()
    {
        PictureQueue queue { PictureQueue::RemoveEntries };
        queue.Append(Entry(1, "http://127.0.0.1:9/1.png"));
        queue.Append(Entry(2, "relative.png"));
        queue.Append(Entry(3, "http://127.0.0.1:9/3.png"));
        queue.Append(Entry(4, "http://nohost.invalid/4.png"));
        queue.Append(Entry(5, "http://127.0.0.1:9/5.png"));
        queue.Append(Entry(6, "http://localhost:9/6.png"));
        queue.Append(Entry(7, "http://127.0.0.1:9/7.png"));
        QVERIFY(queue.Upcoming(10).isEmpty()); // the first host is not looked up yet
        QSignalSpy wanted(&queue, &PictureQueue::PictureWanted);
        QVERIFY(queue.SendNext());
        QVERIFY(wanted.wait(5000));
        QCOMPARE(queue.Upcoming(10), QList<QUrl>({ QUrl("http://127.0.0.1:9/3.png") }));

        // Once the unknown host is known not to resolve, its entry is passed over.
        queue.Serve(Picture(1));
        connect(&queue, &PictureQueue::NextWanted, &queue, [&queue] { queue.SendNext(); });
        QVERIFY(queue.SendNext()); // 3, asked for at once
        queue.Serve(Picture(1));
        QVERIFY(queue.SendNext()); // looks up the host of 4, drops it, asks for 5
        QTRY_COMPARE(queue.Current().memberId, 5);
        QCOMPARE(queue.Upcoming(10), QList<QUrl>()); // 6 names a host not looked up yet
        QCOMPARE(queue.Upcoming(0), QList<QUrl>());

        // Entries appended later take what is known about their hosts: 8's did not resolve,
        // 9's did, 10's is looked up for 6.
        queue.Append(Entry(8, "http://nohost.invalid/8.png"));
        queue.Append(Entry(9, "http://127.0.0.1:9/9.png"));
        queue.Append(Entry(10, "http://localhost:9/10.png"));
        queue.Serve(Picture(1));
        QVERIFY(queue.SendNext()); // looks up localhost for 6
        QTRY_COMPARE(queue.Current().memberId, 6);
        QTRY_COMPARE(wanted.last().first().toUrl(), QUrl("http://localhost:9/6.png"));
        QCOMPARE(queue.Upcoming(10),
            QList<QUrl>({ QUrl("http://127.0.0.1:9/7.png"), QUrl("http://127.0.0.1:9/9.png"),
                QUrl("http://localhost:9/10.png") }));
        QCOMPARE(queue.Upcoming(2),
            QList<QUrl>({ QUrl("http://127.0.0.1:9/7.png"), QUrl("http://127.0.0.1:9/9.png") }));
    }
};

KW_TEST_MAIN(TestPictureQueue)
#include "tst_picturequeue.moc"
