#include "actionlog.h"
#include "apilogwriter.h"
#include "logclock.h"
#include "logfile.h"
#include "settingsprovider.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

class TestLogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString LogPath() const { return m_dir.path() + "/logs/Kestrelworkshop Client.log"; }

    // What is on disk once every pending entry is written.
    static QByteArray ReadAll(const QString &path)
    {
        LogFile::FlushAll();
        return OnDisk(path);
    }

    static QByteArray OnDisk(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Everything after the "[dd-MM-yyyy][hh:mm:ss]" prefix of each line.
    static QByteArray StripPrefixes(QByteArray text)
    {
        static const QRegularExpression prefix(
            "\\[\\d\\d-\\d\\d-\\d{4}\\]\\[\\d\\d:\\d\\d:\\d\\d\\]");
        return QString::fromLatin1(text).replace(prefix, "[T]").toLatin1();
    }

private slots:
    void init() { QFile::remove(LogPath()); }

    void timePrefix_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("padded") << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3))
                                << "[05-03-2024][09:07:03]";
        QTest::newRow("midnight") << QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0))
                                  << "[01-01-2024][00:00:00]";
        QTest::newRow("last second of a year")
            << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)) << "[31-12-2023][23:59:59]";
        QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(12, 30, 10))
                                  << "[29-02-2024][12:30:10]";
        QTest::newRow("short year")
            << QDateTime(QDate(987, 6, 7), QTime(1, 2, 3)) << "[07-06-0987][01:02:03]";
        QTest::newRow("long year")
            << QDateTime(QDate(12345, 6, 7), QTime(1, 2, 3)) << "[07-06-12345][01:02:03]";
    }
    void timePrefix()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, prefix);
        QCOMPARE(ActionLog::TimePrefix(when), prefix);
    }

    // Free text as the file holds it: Latin-1, "?" for what it lacks, whether the text came as
    // a QString or as UTF-8 bytes.
    void freeTextBytes_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("ASCII") << QByteArray("Working timer - success")
                               << QByteArray("Working timer - success");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("Latin-1") << QByteArray("Gr\xc3\xb6\xc3\x9f\x65")
                                 << QByteArray("Gr\xf6\xdf\x65");
        QTest::newRow("beyond Latin-1")
            << QByteArray("5 \xe2\x82\xac, \xe6\x97\xa5") << QByteArray("5 ?, ?");
        QTest::newRow("longer than a short line") << QByteArray(3000, 'x') << QByteArray(3000, 'x');
        // Written eight characters a step: the odd ones at the start, the middle and the end of
        // a step, and in the rest after the last whole step.
        QTest::newRow("beyond Latin-1 across steps")
            << QByteArray("\xe2\x82\xac" "bcdefg" "\xc3\xbf" "hijklm" "\xe6\x97\xa5" "nopqrs"
                          "\xc3\xb6" "tuvwxyz0123456" "\xe2\x82\xac" "89")
            << QByteArray("?bcdefg\xffhijklm?nopqrs\xf6tuvwxyz0123456?89");
    }
    void freeTextBytes()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(QByteArray, written);
        ActionLog log;
        log.SetPath(LogPath());
        log.SetEnabled(true);
        log.Write(utf8.constData());
        log.Write(QString::fromUtf8(utf8));
        const QByteArray line = "[T] - Action: " + written + "\r\n";
        QCOMPARE(StripPrefixes(ReadAll(LogPath())), line + line);
    }

    void actionTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("started") << 99 << ""
                                 << "Application started Platform: Linux\r\n";
        QTest::newRow("quit") << 100 << "x"
                              << "Application quit";
        QTest::newRow("signed in") << 101 << "ann"
                                   << "Signed in: ann";
        QTest::newRow("sign-in error") << 103 << "bob"
                                       << "Sign-in error! Login name: bob";
        QTest::newRow("groups") << 110 << "4"
                                << "Get groups. Total groups: 4";
        QTest::newRow("users") << 111 << "12"
                               << "Get users. Total users: 12";
        QTest::newRow("memo") << 114 << ""
                              << "Memo dialog was opened";
        QTest::newRow("status") << 115 << "BUSY"
                                << "User status was changed: BUSY";
        QTest::newRow("roster") << 121 << ""
                                << "Roster is recieved";
        QTest::newRow("upload") << 124 << ""
                                << "Upload user screenshot";
        QTest::newRow("free text") << 0 << "Show exit confirm"
                                   << "Show exit confirm";
        QTest::newRow("unknown code") << 7 << "note"
                                      << "note";
    }
    void actionTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(ActionLog::ActionText(code, value), text);
    }

    // As a null QString would be: a line with no text.
    void nullTextIsAnEmptyLine()
    {
        ActionLog log(LogPath(), 0);
        log.Write(static_cast<const char *>(nullptr));
        QCOMPARE(StripPrefixes(ReadAll(LogPath())), QByteArray("[T] - Action: \r\n"));
    }

    void linesAndFolderCreation()
    {
        ActionLog log;
        log.SetPath(LogPath());
        log.SetEnabled(true);
        log.Write(99);
        log.Write(110, 4);
        log.Write("Show exit confirm");
        QCOMPARE(StripPrefixes(ReadAll(LogPath())),
            QByteArray("[T] - Action: Application started Platform: Linux\r\n\r\n"
                       "[T] - Action: Get groups. Total groups: 4\r\n"
                       "[T] - Action: Show exit confirm\r\n"));
    }

    void pathRules()
    {
        ActionLog log;
        log.SetPath("no-separator.log");
        QVERIFY(log.Path().isEmpty());
        log.SetPath(m_dir.path());
        QCOMPARE(log.Path(), m_dir.path());
        log.SetPath(LogPath());
        QCOMPARE(log.Path(), LogPath());
        log.SetPath("plain");
        QCOMPARE(log.Path(), LogPath());
        ActionLog withoutPath;
        QVERIFY(!withoutPath.IsEnabled());
        ActionLog constructed(LogPath(), 3);
        QVERIFY(constructed.IsEnabled());
    }

    void disabledDropsEntries()
    {
        ActionLog log(LogPath(), 0);
        log.SetEnabled(false);
        log.Write(100);
        QVERIFY(!QFile::exists(LogPath()));
        log.SetEnabled(true);
        log.Write(100);
        QCOMPARE(
            StripPrefixes(ReadAll(LogPath())), QByteArray("[T] - Action: Application quit\r\n"));
    }

    void sizeLimitBoundary_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("exactly the limit") << 1048576 << false;
        QTest::newRow("one byte over") << 1048577 << true;
    }
    void sizeLimitBoundary()
    {
        QFETCH(int, existing);
        QFETCH(bool, emptied);
        ActionLog log(LogPath(), 1);
        {
            QFile f(LogPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(existing, 'x'));
        }
        log.Write(102);
        log.Flush();
        const qint64 line = QByteArray("[05-03-2024][09:07:03] - Action: Signed out\r\n").size();
        QCOMPARE(QFileInfo(LogPath()).size(), emptied ? line : existing + line);
    }

    // The open log changed by someone else near the limit: emptied (rotated by copying), nothing
    // of ours is lost; grown past the limit, it is emptied before our entries.
    void changedByOthers_data()
    {
        QTest::addColumn<bool>("emptied");
        QTest::newRow("emptied") << true;
        QTest::newRow("grown past the limit") << false;
    }
    void changedByOthers()
    {
        QFETCH(bool, emptied);
        ActionLog log(LogPath(), 1);
        {
            QFile f(LogPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1048000, 'x'));
        }
        log.Write("first");
        log.Flush();
        {
            QFile f(LogPath());
            QVERIFY(f.open(QIODevice::Append));
            if (emptied)
                QVERIFY(f.resize(0));
            else
                f.write(QByteArray(1000, 'x'));
        }
        QByteArray lines;
        for (int i = 0; i < 20; ++i) {
            log.Write(QString("line %1").arg(i));
            lines += "[T] - Action: line " + QByteArray::number(i) + "\r\n";
        }
        log.Flush();
        const QByteArray text = StripPrefixes(OnDisk(LogPath()));
        QVERIFY(!text.contains('x'));
        if (emptied)
            QCOMPARE(text, lines);
        else
            QVERIFY(text.endsWith("line 19\r\n"));
    }

    void noLimitWithZero()
    {
        ActionLog log(LogPath(), 0);
        {
            QFile f(LogPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(2 * 1048576, 'x'));
        }
        log.Write(102);
        log.Flush();
        QVERIFY(QFileInfo(LogPath()).size() > 2 * 1048576);
    }

    void apiLogEntry()
    {
        QCOMPARE(ApiLogWriter::Entry(QTime(9, 7, 3), "Send request"),
            QString("\r\n[09:07:03] - Send request\r\n"));
    }

    void apiLogMasks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("login body") << "Post: login=ann&password=0cc175b9c0f1b6a831c399e269772661"
                                    << "Post: login=ann&password=***";
        QTest::newRow("query hash key") << "GET https://h/kwd/rooms/?Hash_Key=abc123&Room_ID=4"
                                        << "GET https://h/kwd/rooms/?Hash_Key=***&Room_ID=4";
        QTest::newRow("answer element")
            << "<answer><Member_ID>5</Member_ID><Hash_Key>s3cr3t</Hash_Key></answer>"
            << "<answer><Member_ID>5</Member_ID><Hash_Key>***</Hash_Key></answer>";
        QTest::newRow("multipart part")
            << "--7db288ed04bc\r\nContent-Disposition: form-data; name=\"Hash_Key\"\r\n\r\nk3y\r\n"
               "--7db288ed04bc\r\n"
            << "--7db288ed04bc\r\nContent-Disposition: form-data; name=\"Hash_Key\"\r\n\r\n***\r\n"
               "--7db288ed04bc\r\n";
        QTest::newRow("bare digest") << "digest 0cc175b9c0f1b6a831c399e269772661 computed"
                                     << "digest *** computed";
        QTest::newRow("nothing secret") << "CurrentState: GetTeamsState"
                                        << "CurrentState: GetTeamsState";
        QTest::newRow("name without value") << "Reset password for HASH_KEY holders"
                                            << "Reset password for HASH_KEY holders";
        QTest::newRow("name in mixed case") << "?PassWord=x1&Room_ID=4"
                                            << "?PassWord=***&Room_ID=4";
        QTest::newRow("non-ASCII line") << QString::fromUtf8("naïve login=é&password=abc")
                                        << QString::fromUtf8("naïve login=é&password=***");
        // A digest is a whole word of exactly 32 lower-case hex digits.
        QTest::newRow("31 digits") << "id 0cc175b9c0f1b6a831c399e26977266 x"
                                   << "id 0cc175b9c0f1b6a831c399e26977266 x";
        QTest::newRow("33 digits") << "id 0cc175b9c0f1b6a831c399e2697726611 x"
                                   << "id 0cc175b9c0f1b6a831c399e2697726611 x";
        QTest::newRow("upper case") << "0CC175B9C0F1B6A831C399E269772661"
                                    << "0CC175B9C0F1B6A831C399E269772661";
        QTest::newRow("inside a word") << "_0cc175b9c0f1b6a831c399e269772661 "
                                          "0cc175b9c0f1b6a831c399e269772661g"
                                       << "_0cc175b9c0f1b6a831c399e269772661 "
                                          "0cc175b9c0f1b6a831c399e269772661g";
        QTest::newRow("two, at the ends")
            << "0cc175b9c0f1b6a831c399e269772661/92eb5ffee6ae2fec3ad71c777531578f"
            << "***/***";
        QTest::newRow("non-ASCII around") << QString::fromUtf8("é0cc175b9c0f1b6a831c399e269772661é")
                                          << QString::fromUtf8("é***é");
    }
    void apiLogMasks()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(ApiLogWriter::Mask(text), masked);
    }

    void apiLogWritesToLogFolder()
    {
        SettingsProvider::Instance()->GetSettings();
        SettingsProvider::Instance()->SetValue("/logging/LogLocation", m_dir.path() + "/api");
        ApiLogWriter::Write("Hash_Key=abc");
        ApiLogWriter::Write("second");
        // Latin-1 in the file; what it lacks becomes "?".
        ApiLogWriter::Write(QString::fromUtf8("na\u00efve \u20ac"));
        const QByteArray text = ReadAll(m_dir.path() + "/api/restApiLog.log");
        static const QRegularExpression shape(
            "^\\r\\n\\[\\d\\d:\\d\\d:\\d\\d\\] - Hash_Key=\\*\\*\\*\\r\\n"
            "\\r\\n\\[\\d\\d:\\d\\d:\\d\\d\\] - second\\r\\n"
            "\\r\\n\\[\\d\\d:\\d\\d:\\d\\d\\] - na\\x{ef}ve \\?\\r\\n$");
        QVERIFY2(shape.match(QString::fromLatin1(text)).hasMatch(), text.constData());
    }

    // Both logs live in a private folder and files: they hold memos and window titles.
    void logsArePrivate_data()
    {
        QTest::addColumn<bool>("apiLog");
        QTest::addColumn<bool>("existing"); // folder and file left open by an older version
        QTest::newRow("action log, new") << false << false;
        QTest::newRow("action log, existing") << false << true;
        QTest::newRow("API log, new") << true << false;
        QTest::newRow("API log, existing") << true << true;
    }
    void logsArePrivate()
    {
        QFETCH(bool, apiLog);
        QFETCH(bool, existing);
        const QString folder = m_dir.path() + (apiLog ? "/private-api" : "/private-actions")
            + (existing ? "-old/logs" : "/logs");
        const QString path = folder + (apiLog ? "/restApiLog.log" : "/actions.log");
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::ExeOther;
        if (existing) {
            QVERIFY(QDir().mkpath(folder));
            QFile::setPermissions(folder, open);
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier\r\n");
            old.close();
            QFile::setPermissions(path,
                open & ~QFileDevice::ExeOwner & ~QFileDevice::ExeGroup & ~QFileDevice::ExeOther);
        }
        if (apiLog) {
            SettingsProvider::Instance()->SetValue("/logging/LogLocation", folder);
            ApiLogWriter::Write("memo text");
        } else {
            ActionLog log(path, 0);
            log.Write("memo text");
        }
        const QByteArray text = ReadAll(path);
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(path).permissions() & others, QFileDevice::Permissions());
        QVERIFY(text.contains("memo text"));
        QCOMPARE(text.startsWith("earlier"), existing);
    }

    // Entries wait in memory: none is on disk right after it is written, all are within a second.
    void writtenByTheTimer()
    {
        ActionLog log(LogPath(), 0);
        log.Write("Working timer  - try to tick");
        log.Write("Working timer - success");
        ApiLogWriter::Write("Send request");
        const QString apiLog = ApiLogWriter::FilePath();
        QVERIFY(!OnDisk(LogPath()).contains("try to tick"));
        QVERIFY(!OnDisk(apiLog).contains("Send request"));
        QTRY_VERIFY_WITH_TIMEOUT(OnDisk(LogPath()).endsWith("Working timer - success\r\n"), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(OnDisk(apiLog).endsWith(" - Send request\r\n"), 3000);
    }

    void writtenWhenTheLogGoes()
    {
        {
            ActionLog log(LogPath(), 0);
            log.Write(100);
        }
        QCOMPARE(
            StripPrefixes(OnDisk(LogPath())), QByteArray("[T] - Action: Application quit\r\n"));
    }

    // A program that ends, normally or by a crash, leaves its last lines in the log.
    void lastLinesAtTheEnd_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("signal"); // 0: exits with status 0
        QTest::newRow("return from main") << "return" << 0;
        QTest::newRow("exit()") << "exit" << 0;
        QTest::newRow("segmentation fault") << "segv" << int(SIGSEGV);
        QTest::newRow("abort()") << "abort" << int(SIGABRT);
        QTest::newRow("terminated") << "term" << int(SIGTERM);
    }
    void lastLinesAtTheEnd()
    {
        QFETCH(QString, end);
        QFETCH(int, signal);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(KW_LOG_CHILD, { LogPath(), end });
        QVERIFY(child.waitForFinished(20000));
        if (signal) {
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            QCOMPARE(child.exitCode(), signal);
        } else {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
        }
        QCOMPARE(StripPrefixes(ReadAll(LogPath())),
            QByteArray("[T] - Action: first line\r\n[T] - Action: last line\r\n"));
    }

    // A log removed or moved away (by hand, by a rotation tool) is made again, still private.
    void reopenedWhenGone_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("removed") << false;
        QTest::newRow("moved away") << true;
    }
    void reopenedWhenGone()
    {
        QFETCH(bool, moved);
        ActionLog log(LogPath(), 0);
        log.Write("before");
        log.Flush();
        const QString away = LogPath() + ".1";
        QFile::remove(away);
        QVERIFY(moved ? QFile::rename(LogPath(), away) : QFile::remove(LogPath()));
        log.Write("after");
        log.Flush();
        QCOMPARE(StripPrefixes(ReadAll(LogPath())), QByteArray("[T] - Action: after\r\n"));
        QCOMPARE(QFileInfo(LogPath()).permissions() & 0x0077, QFileDevice::Permissions());
        if (moved)
            QCOMPARE(StripPrefixes(ReadAll(away)), QByteArray("[T] - Action: before\r\n"));
    }

    // The API log has the action log's limit, from the same setting; 0 means none.
    void apiLogSizeLimit_data()
    {
        QTest::addColumn<int>("limitMb");
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("entry"); // characters
        QTest::addColumn<qint64>("size"); // of the file afterwards; -1: existing + the entry
        QTest::newRow("exactly the limit") << 1 << 1048576 << 10 << qint64(-1);
        QTest::newRow("one byte over") << 1 << 1048577 << 10 << qint64(10 + 17);
        QTest::newRow("no limit") << 0 << 1048577 << 10 << qint64(-1);
        QTest::newRow("an entry longer than the limit is cut")
            << 1 << 0 << 1048576 << qint64(1048576);
    }
    void apiLogSizeLimit()
    {
        QFETCH(int, limitMb);
        QFETCH(int, existing);
        QFETCH(int, entry);
        QFETCH(qint64, size);
        const QString folder = m_dir.path() + "/api-limit";
        SettingsProvider::Instance()->SetValue("/logging/LogLocation", folder);
        SettingsProvider::Instance()->SetValue("/logging/TotalLogSize", limitMb);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/restApiLog.log";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(existing, 'x'));
        }
        QCOMPARE(ApiLogWriter::SizeLimit(), qint64(limitMb) * 1048576);
        ApiLogWriter::Write(QString(entry, 'e'));
        ApiLogWriter::Flush();
        SettingsProvider::Instance()->SetValue("/logging/TotalLogSize", 20);
        const qint64 entrySize = ApiLogWriter::Entry(QTime(0, 0), QString(entry, 'e')).size();
        QCOMPARE(QFileInfo(path).size(), size < 0 ? existing + entrySize : size);
    }

    // Local time without a zone lookup per line, still right across a change to summer time.
    void clockFollowsTheZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("epoch");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("UTC") << QByteArray("UTC") << qint64(1711846799) << "[31-03-2024][00:59:59]";
        QTest::newRow("Berlin, winter time")
            << QByteArray("Europe/Berlin") << qint64(1711846799) << "[31-03-2024][01:59:59]";
        QTest::newRow("Berlin, summer time")
            << QByteArray("Europe/Berlin") << qint64(1711846800) << "[31-03-2024][03:00:00]";
        QTest::newRow("Kolkata, half hours")
            << QByteArray("Asia/Kolkata") << qint64(1711846800) << "[31-03-2024][06:30:00]";
    }
    void clockFollowsTheZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, epoch);
        QFETCH(QString, prefix);
        const QByteArray saved = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zone);
        const LogClock::Stamp s = LogClock::At(epoch);
        if (hadZone)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
        LogClock::At(0); // the next stamp takes the zone again
        QCOMPARE(ActionLog::TimePrefix(
                     QDateTime(QDate(s.year, s.month, s.day), QTime(s.hour, s.minute, s.second))),
            prefix);
        const LogClock::Stamp now = LogClock::Now();
        const QDateTime expected = QDateTime::currentDateTime();
        QVERIFY(qAbs(QDateTime(
                    QDate(now.year, now.month, now.day), QTime(now.hour, now.minute, now.second))
                         .secsTo(expected))
            <= 2);
    }
};

KW_TEST_MAIN(TestLogs)
#include "tst_logs.moc"
