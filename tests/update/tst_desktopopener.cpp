// Opening a file with the desktop: the Linux opener runs xdg-open with the path, and reports
// a desktop without xdg-open as a failure.
#include "desktopopener.h"
#include "testmain.h"

#include <QTemporaryDir>

class TestDesktopOpener : public QObject
{
    Q_OBJECT

private:
    QByteArray m_path;

private slots:
    // PATH is saved once and restored after every test, because both tests replace it with a
    // single folder.
    void initTestCase() { m_path = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", m_path); }

    void opensWithXdgOpen()
    {
        QTemporaryDir bin;
        const QString record = bin.filePath("opened");
        QFile script(bin.filePath("xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The fake xdg-open writes its first argument into the record file without a newline, so
        // the file holds exactly the path that the opener passed.
        script.write(QString("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(record).toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        qputenv("PATH", bin.path().toUtf8());

        // The space in the path checks that it arrives as one argument and is not split apart.
        const QString path = "/tmp/with space/update.deb";
        QVERIFY(DesktopOpener::Create()->Open(path));
        auto opened = [&] {
            QFile file(record);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        // QTRY_COMPARE polls until the record appears, because Open may return before the script
        // has run.
        QTRY_COMPARE(opened(), path);
    }

    void noXdgOpenFails()
    {
        QTemporaryDir empty;
        qputenv("PATH", empty.path().toUtf8());
        // With PATH set to an empty folder, no xdg-open can be found, and Open must report false.
        QVERIFY(!DesktopOpener::Create()->Open("/tmp/update.deb"));
    }
};

KW_TEST_MAIN(TestDesktopOpener)
#include "tst_desktopopener.moc"
