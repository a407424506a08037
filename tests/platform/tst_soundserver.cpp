/*
 * Checks SoundServerAvailable against three environments. Each row makes a fresh runtime folder
 * with a pulse subfolder, optionally listens on its native socket, points XDG_RUNTIME_DIR at it,
 * and sets or clears PULSE_SERVER before asking. A named server counts as found even though
 * /nowhere does not exist.
 */
#include "soundserver.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

// The sound server is found from PULSE_SERVER or the session's pulse socket.
class TestSoundServer : public QObject
{
    Q_OBJECT

private slots:
    void found_data()
    {
        QTest::addColumn<QString>("pulseServer");
        QTest::addColumn<bool>("socket");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none") << QString() << false << false;
        QTest::newRow("session socket") << QString() << true << true;
        QTest::newRow("server named") << QStringLiteral("unix:/nowhere") << false << true;
    }
    void found()
    {
        QFETCH(QString, pulseServer);
        QFETCH(bool, socket);
        QFETCH(bool, expected);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        // The pulse folder exists in every row, so the none row differs from the session socket
        // row only by the missing socket.
        QVERIFY(QDir(runtime.path()).mkpath("pulse"));
        QLocalServer server;
        if (socket)
            QVERIFY(server.listen(runtime.path() + "/pulse/native"));
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        if (pulseServer.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", pulseServer.toLocal8Bit());
        QCOMPARE(SoundServerAvailable(), expected);
    }
};

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_soundserver.moc"
