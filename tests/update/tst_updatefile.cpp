// The parts of an update that need no service: file name, trusted source, private folder and
// file, the weekly check, the version comparison and the package check on real packages.
#include "debpackage.h"
#include "packagecheck.h"
#include "testmain.h"
#include "updatechecker.h"
#include "updatefile.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

// Checks, without a running service, the helpers an update relies on: how UpdateFile names a
// download from its URL, when a download URL counts as coming from the service, the private cache
// folder and file writes, the weekly check schedule, the version comparison, and PackageCheck's
// verdict on real and fake packages. Most cases are data-driven: each _data slot fills a table,
// and the matching slot runs once per row. The package tests build real .deb files in temporary
// folders with kwtest::BuildDeb and then wait on PackageCheck's Finished signal.
class TestUpdateFile : public QObject
{
    Q_OBJECT

private slots:
    void fileName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("installer") << "https://h/files/setup.msi"
                                   << "update.msi";
        QTest::newRow("package") << "https://h/files/client-1.1.deb"
                                 << "update.deb";
        QTest::newRow("no dot") << "download"
                                << "update.";
        QTest::newRow("dot last") << "https://h/files/client."
                                  << "update.";
        QTest::newRow("path characters dropped") << "https://h/x.d/e\\b"
                                                 << "update.deb";
        QTest::newRow("non-ASCII dropped") << "https://h/x.d\u00e9b"
                                           << "update.db";
    }

    void fileName()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(UpdateFile::FileName(url), name);
    }

    // A URL is trusted only over HTTPS, with no user part, and with the same host and port as the
    // service; the default-port row shows host case is ignored. A service reached over plain HTTP
    // makes no URL trusted.
    void isFromService_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("api");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("same host and port") << "https://127.0.0.1:8443/f/c.deb"
                                            << "https://127.0.0.1:8443" << true;
        QTest::newRow("default port") << "https://API.example.org/f/c.deb"
                                      << "https://api.example.org" << true;
        QTest::newRow("plain HTTP") << "http://127.0.0.1:8443/f/c.deb"
                                    << "https://127.0.0.1:8443" << false;
        QTest::newRow("other host") << "https://localhost:8443/f/c.deb"
                                    << "https://127.0.0.1:8443" << false;
        QTest::newRow("other port") << "https://127.0.0.1:9443/f/c.deb"
                                    << "https://127.0.0.1:8443" << false;
        QTest::newRow("user in URL") << "https://x@127.0.0.1:8443/f/c.deb"
                                     << "https://127.0.0.1:8443" << false;
        QTest::newRow("service over HTTP") << "http://127.0.0.1:8443/f/c.deb"
                                           << "http://127.0.0.1:8443" << false;
        QTest::newRow("empty") << ""
                               << "https://127.0.0.1:8443" << false;
    }

    void isFromService()
    {
        QFETCH(QString, url);
        QFETCH(QString, api);
        QFETCH(bool, trusted);
        QCOMPARE(UpdateFile::IsFromService(QUrl(url), QUrl(api)), trusted);
    }

    void folderIsPrivateAndFileReplaced()
    {
        const QString expected
            = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/update";
        QVERIFY(QDir().mkpath(expected));
        // Sets different permissions before calling Folder(), so the check below shows Folder()
        // resets an existing folder rather than only creating a private one.
        QFile::setPermissions(expected, QFileDevice::Permissions(0x7755));
        QCOMPARE(UpdateFile::Folder(), expected);
        // Only bits inside the mask are compared, and among them the owner's read, write and
        // execute must be all that remain.
        QCOMPARE(QFileInfo(expected).permissions() & QFileDevice::Permissions(0x7077),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        const QString path = expected + "/update.deb";
        QString error;
        // The second content is shorter, so reading back exactly new shows the file was replaced.
        // An in-place overwrite would leave new contents, longer.
        QVERIFY(UpdateFile::Write(path, "old contents, longer", &error));
        QVERIFY(UpdateFile::Write(path, "new", &error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new"));
        QCOMPARE(file.permissions() & QFileDevice::Permissions(0x7077),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void writeFailureIsReported()
    {
        QString error;
        // A missing folder must make Write fail and leave a non-empty message in error.
        QVERIFY(!UpdateFile::Write("/nonexistent-folder/update.deb", "x", &error));
        QVERIFY(!error.isEmpty());
    }

    // A check is due only when more than seven days have passed or no check was ever made: 8 days
    // ago is due, but 7 days ago and today are not. The invalid QDate stands for never checked.
    void checkDue_data()
    {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("due");
        const QDate today = QDate::currentDate();
        QTest::newRow("never checked") << QDate() << true;
        QTest::newRow("8 days ago") << today.addDays(-8) << true;
        QTest::newRow("7 days ago") << today.addDays(-7) << false;
        QTest::newRow("today") << today << false;
    }

    void checkDue()
    {
        QFETCH(QDate, last);
        QFETCH(bool, due);
        QCOMPARE(UpdateChecker::IsCheckDue(last, QDate::currentDate()), due);
    }

    // Against the installed 1.0, only a higher offer in exact major.minor form asks for an update.
    // 2 and 1.0.5 are refused even though they would be higher.
    void needUpdate_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("need");
        QTest::newRow("newer minor") << "1.1" << true;
        QTest::newRow("newer major") << "2.0" << true;
        QTest::newRow("equal") << "1.0" << false;
        QTest::newRow("older") << "0.9" << false;
        QTest::newRow("no point") << "2" << false;
        QTest::newRow("second point") << "1.0.5" << false;
        QTest::newRow("empty") << "" << false;
    }

    void needUpdate()
    {
        QFETCH(QString, offered);
        QFETCH(bool, need);
        QCOMPARE(UpdateChecker::IsNeedUpdate("1.0", offered), need);
    }

    // The check always expects this client's package name at version 1.1, so another name, another
    // version or 1.1 with a revision such as 1.1-1 is rejected. The empty row stands for a file
    // that is no package at all.
    void packageCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("this client at the offered version")
            << UpdateFile::PackageName << "1.1" << true;
        QTest::newRow("another package") << "other-tool"
                                         << "1.1" << false;
        QTest::newRow("another version") << UpdateFile::PackageName << "1.2" << false;
        QTest::newRow("with a revision") << UpdateFile::PackageName << "1.1-1" << false;
        QTest::newRow("not a package") << ""
                                       << "" << false;
    }

    void packageCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, version);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        QString path = dir.filePath("garbage.deb");
        // The fake file begins with the ar archive magic, so it looks like a package at first
        // glance but holds nothing valid.
        if (name.isEmpty()) {
            QFile garbage(path);
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            garbage.write("!<arch>\nnot really\n");
        } else {
            path = kwtest::BuildDeb(dir.path(), name, version);
            QVERIFY(!path.isEmpty());
        }
        PackageCheck check;
        QSignalSpy finished(&check, &PackageCheck::Finished);
        check.Start(path, UpdateFile::PackageName, "1.1");
        // The verdict arrives by signal, so the test waits up to ten seconds and then requires
        // exactly one report.
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toBool(), accepted);
        // The second argument is a message that must be empty exactly when the package is
        // accepted.
        QCOMPARE(finished.first().at(1).toString().isEmpty(), accepted);
    }

    void stoppedCheckReportsNothing()
    {
        QTemporaryDir dir;
        const QString path = kwtest::BuildDeb(dir.path(), UpdateFile::PackageName, "1.1");
        PackageCheck check;
        QSignalSpy finished(&check, &PackageCheck::Finished);
        check.Start(path, UpdateFile::PackageName, "1.1");
        // Stopping right after Start must end the run at once and suppress Finished. The short
        // wait lets any queued signal arrive, so its absence means something.
        check.Stop();
        QVERIFY(!check.IsRunning());
        QTest::qWait(100);
        QCOMPARE(finished.size(), 0);
    }
};

KW_TEST_MAIN(TestUpdateFile)
#include "tst_updatefile.moc"
