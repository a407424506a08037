/*
 * Drives ExitSequence with a real ExitConfirm dialog and ActionLog, but with a lambda that counts
 * calls in place of quitting. Each case switches the CONFIRM_AT_EXIT setting. Without
 * confirmation, Exit quits once and logs it. With confirmation, Exit shows the dialog
 * application-modal and waits, and the dialog's confirm or cancel signal decides. A second Exit
 * while the dialog is up quits at once.
 */
#include "actionlog.h"
#include "exitconfirm.h"
#include "exitsequence.h"
#include "settingsprovider.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>

// Leaving the program with and without the confirmation, without the window.
class TestExitSequence : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // exit is declared last, so dir, log, dialog and quits already exist when its constructor
        // receives them.
        Fixture()
            : exit(dialog, log, [this] { ++quits; })
        {
            log.SetPath(dir.filePath("action.log"));
            log.SetEnabled(true);
        }

        QString LogText()
        {
            // Flushing first puts lines still buffered by the log on disk; a file that cannot be
            // opened gives an empty string.
            log.Flush();
            QFile file(log.Path());
            return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
        }

        QTemporaryDir dir;
        ActionLog log;
        ExitConfirm dialog;
        int quits = 0;
        ExitSequence exit;
    };

    static void Confirm(bool confirm)
    {
        SettingsProvider::Instance()->SetValue("CONFIRM_AT_EXIT", confirm);
    }

private slots:
    // Restores confirmation after each case, so a case that turned it off does not carry into the
    // next.
    void cleanup() { Confirm(true); }

    void withoutConfirmationQuitsAtOnce()
    {
        Confirm(false);
        Fixture f;
        f.exit.Exit();
        QCOMPARE(f.quits, 1);
        QVERIFY(f.dialog.isHidden());
        QCOMPARE(f.LogText().count("Application quit"), 1);
    }

    void confirmationFirst_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("exit") << true;
        QTest::newRow("cancel") << false;
    }
    void confirmationFirst()
    {
        QFETCH(bool, confirmed);
        Confirm(true);
        Fixture f;
        f.exit.Exit();
        QVERIFY(f.dialog.isVisible());
        QCOMPARE(f.dialog.windowModality(), Qt::ApplicationModal);
        QVERIFY(f.exit.ConfirmationShown());
        QVERIFY(f.LogText().contains("Show exit confirm - ok"));
        QCOMPARE(f.quits, 0);
        if (confirmed) {
            emit f.dialog.ExitConfirm_Signal();
            QCOMPARE(f.quits, 1);
            QCOMPARE(f.LogText().count("Application quit"), 1);
            return;
        }
        // Cancelled: the next exit asks again.
        emit f.dialog.ExitCanceled_Signal();
        // The test closes the dialog itself after the cancel signal, then checks the sequence no
        // longer counts it as shown.
        f.dialog.hide();
        QVERIFY(!f.exit.ConfirmationShown());
        f.exit.Exit();
        QVERIFY(f.dialog.isVisible());
        QCOMPARE(f.quits, 0);
    }

    void secondExitWhileAskingQuits()
    {
        Confirm(true);
        Fixture f;
        f.exit.Exit();
        f.exit.Exit();
        QCOMPARE(f.quits, 1);
        // The second Exit quits instead of asking again, and the confirmation is no longer counted
        // as shown.
        QVERIFY(!f.exit.ConfirmationShown());
    }
};

KW_TEST_MAIN(TestExitSequence)
#include "tst_exitsequence.moc"
