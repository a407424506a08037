// Kills a process that appends to the store at random moments: every capture it reported as
// stored reads back byte for byte, and nothing but the store is left in its folder.
#include "offlinestorage.h"
#include "storecrashdata.h"
#include "testmain.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <signal.h>

class TestStoreCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileAppending()
    {
        // KW_CRASH_KILLS raises the number of kills for the long run (bench/storage).
        const int kills = qEnvironmentVariableIntValue("KW_CRASH_KILLS") > 0
            ? qEnvironmentVariableIntValue("KW_CRASH_KILLS")
            : 30;
        const QString child = QCoreApplication::applicationDirPath() + "/kw_storecrashchild";
        QVERIFY(QFileInfo(child).isExecutable());
        QTemporaryDir dir;
        const QString path = dir.path() + "/storage.bin";
        QList<int> acknowledged;
        int stored = 0; // captures reported stored, over all runs
        int nextSeed = 1;
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("random seed %u", seed);
        QRandomGenerator random(seed);

        for (int kill = 0; kill < kills; ++kill) {
            QProcess process;
            process.start(child, { path, QString::number(nextSeed) });
            QVERIFY(process.waitForStarted());
            // From its first stored capture on, so that a slow start does not take the kill.
            process.waitForReadyRead(10000);
            QTest::qWait(int(random.bounded(0, 200)));
            ::kill(pid_t(process.processId()), SIGKILL);
            QVERIFY(process.waitForFinished(10000));
            const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
            for (const QByteArray &line : lines) {
                if (!line.isEmpty()) {
                    acknowledged << line.toInt();
                    ++stored;
                }
            }
            // Seeds are never reused, so a record written but not reported stays apart.
            nextSeed += 1000;

            // Keep the store small: readers see it as the client would after a restart.
            if (kill % 10 == 9) {
                VerifyStore(path, acknowledged);
                OfflineStorage(nullptr, path).Clear();
                acknowledged.clear();
            }
        }
        VerifyStore(path, acknowledged);
        qInfo("%d kills, %d captures reported stored, all read back", kills, stored);
        QVERIFY2(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() <= 1,
            qPrintable(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(", ")));
    }

private:
    static void VerifyStore(const QString &path, const QList<int> &acknowledged)
    {
        OfflineStorage store(nullptr, path);
        const QList<OfflineStorage::ITEM> items = store.ReadItems();
        QHash<QString, SCREENSHOT_INFO> stored;
        for (const OfflineStorage::ITEM &item : items)
            stored.insert(item.info.memo, item.info);
        for (int seed : acknowledged) {
            const SCREENSHOT_INFO expected = storagetest::CrashShot(seed);
            const auto it = stored.constFind(expected.memo);
            QVERIFY2(it != stored.constEnd(), qPrintable(expected.memo));
            QCOMPARE(it->pngBytes, expected.pngBytes);
            QCOMPARE(it->activeWindowTitle, expected.activeWindowTitle);
            QCOMPARE(it->keyboardTotal, expected.keyboardTotal);
            QCOMPARE(it->teamRoomId, expected.teamRoomId);
        }
        // At most one record that was written but not yet reported per kill.
        QVERIFY(items.size() >= acknowledged.size());
    }
};

KW_TEST_MAIN(TestStoreCrash)
#include "tst_storecrash.moc"
