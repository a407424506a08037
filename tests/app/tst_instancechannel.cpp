#include "commandline.h"
#include "instancechannel.h"
#include "testmain.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <future>

Q_DECLARE_METATYPE(InstanceChannel::Answer)

// Requests from later starts to the running instance.
class TestInstanceChannel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString SocketPath() const { return m_dir.filePath("client.socket"); }

    // Sends from another thread while this one serves.
    static InstanceChannel::Answer Send(const QString &path, const QString &verb)
    {
        auto answer = std::async(
            std::launch::async, [path, verb] { return InstanceChannel::Send(path, verb, 2000); });
        const bool answered = QTest::qWaitFor(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            10000);
        return answered ? answer.get() : InstanceChannel::Answer::NotRunning;
    }

private slots:
    void requests_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<InstanceChannel::Answer>("answer");
        QTest::newRow("memo") << "memo" << InstanceChannel::Answer::Done;
        QTest::newRow("snap") << "snap" << InstanceChannel::Answer::Done;
        QTest::newRow("unknown") << "quit" << InstanceChannel::Answer::Refused;
        QTest::newRow("empty") << "" << InstanceChannel::Answer::Refused;
        QTest::newRow("a verb with more") << "memo snap" << InstanceChannel::Answer::Refused;
        QTest::newRow("overlong") << QString(300, 'm') << InstanceChannel::Answer::Refused;
    }
    void requests()
    {
        QFETCH(QString, verb);
        QFETCH(InstanceChannel::Answer, answer);
        InstanceChannel channel(CommandLine::Requests());
        QVERIFY(channel.Listen(SocketPath()));
        QSignalSpy received(&channel, &InstanceChannel::VerbReceived);
        QCOMPARE(Send(SocketPath(), verb), answer);
        if (answer == InstanceChannel::Answer::Done) {
            QCOMPARE(received.size(), 1);
            QCOMPARE(received.at(0).at(0).toString(), verb);
        } else {
            QTest::qWait(50);
            QVERIFY(received.isEmpty());
        }
    }

    void onlyTheUserMayConnect()
    {
        InstanceChannel channel(CommandLine::Requests());
        QVERIFY(channel.Listen(SocketPath()));
        const QFile::Permissions permissions = QFile::permissions(SocketPath());
        QVERIFY(permissions.testFlag(QFile::ReadOwner) && permissions.testFlag(QFile::WriteOwner));
        QCOMPARE(int(permissions & 0x00ff), 0); // nothing for the group or others
    }

    void nobodyListening()
    {
        QCOMPARE(Send(m_dir.filePath("none.socket"), "memo"), InstanceChannel::Answer::NotRunning);
        // The socket of an instance that is gone.
        {
            InstanceChannel gone(CommandLine::Requests());
            QVERIFY(gone.Listen(SocketPath()));
        }
        QCOMPARE(Send(SocketPath(), "memo"), InstanceChannel::Answer::NotRunning);
    }

    void leftoverSocketIsReplaced()
    {
        QFile leftover(SocketPath());
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        InstanceChannel channel(CommandLine::Requests());
        QVERIFY(channel.Listen(SocketPath()));
        QCOMPARE(Send(SocketPath(), "snap"), InstanceChannel::Answer::Done);
    }
};

KW_TEST_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
