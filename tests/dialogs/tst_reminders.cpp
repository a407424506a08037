/*
 * Qt Test cases for the reminder dialogs and for the code that picks which reminder to show. They
 * cover the stop reminder's delay table, form, preselection, snooze cycle, buttons and memo
 * elision, then the memo reminder dialog and the Reminders dispatch functions, and finally exit
 * confirmation. Settings live in the SettingsProvider singleton and carry over from one test to
 * the next, so each test stores the values it relies on before it builds a dialog. Timing checks
 * rely on the scale that initTestCase verifies.
 */
#include "exitconfirm.h"
#include "intervals.h"
#include "kwresources.h"
#include "popupwindow.h"
#include "reminddialog.h"
#include "reminders.h"
#include "settingsprovider.h"
#include "stopreminder.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

// Runs with KW_TIME_SCALE=1000: a 5 minute snooze lasts 300 ms.
class TestReminders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Resources and settings are loaded once before any test. If the scale is not 1000, the
        // run stops here, because the snooze waits below are sized for scaled time.
        KwInitResources();
        SettingsProvider::Instance()->GetSettings();
        QCOMPARE(Intervals::Scale(), 1000.0);
    }

    // ---- stop reminder ----

    void stopReminderDelays_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("delay");
        // Delays are in milliseconds: index 0 gives 120000, which is 2 minutes. The rows "below"
        // (-1) and "above" (5) expect both out-of-range indexes to fall back to 900000, the same
        // value as index 3.
        QTest::newRow("2 minutes") << 0 << 120000;
        QTest::newRow("5 minutes") << 1 << 300000;
        QTest::newRow("10 minutes") << 2 << 600000;
        QTest::newRow("15 minutes") << 3 << 900000;
        QTest::newRow("30 minutes") << 4 << 1800000;
        QTest::newRow("below: 15 minutes") << -1 << 900000;
        QTest::newRow("above: 15 minutes") << 5 << 900000;
    }
    void stopReminderDelays()
    {
        QFETCH(int, index);
        QFETCH(int, delay);
        QCOMPARE(StopReminder::Delay(index), delay);
    }

    void stopReminderForm()
    {
        StopReminder dialog;
        QCOMPARE(dialog.windowTitle(), QString("Reminder - KestrelWorkshop - Team Room"));
        QVERIFY(dialog.isModal());
        auto *timeouts = dialog.findChild<QComboBox *>("cmbTimeout");
        QStringList items;
        for (int i = 0; i < timeouts->count(); ++i)
            items << timeouts->itemText(i);
        // The combo items are listed in the same order as the Delay indexes 0 to 4. Item i is
        // expected to match StopReminder::Delay(i).
        QCOMPARE(items,
            QStringList({ "2 minutes", "5 minutes", "10 minutes", "15 minutes", "30 minutes" }));
    }

    void stopReminderPreselectsTheSetting_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("selected");
        QTest::newRow("5 minutes") << 1 << 1;
        // A stored 9 is outside the five combo indexes. It is expected to select index 3, the same
        // 15 minute fallback that Delay uses.
        QTest::newRow("out of range counts as 3") << 9 << 3;
    }
    void stopReminderPreselectsTheSetting()
    {
        QFETCH(int, stored);
        QFETCH(int, selected);
        SettingsProvider::Instance()->SetValue("STOP_REMINDER_TIMEOUT", stored);
        StopReminder dialog;
        // The current index is read only after show(), so the preselection is only required to be
        // in place once the dialog is shown.
        dialog.show();
        QCOMPARE(dialog.findChild<QComboBox *>("cmbTimeout")->currentIndex(), selected);
    }

    void snoozeShowsAgainUntilClosed()
    {
        // The stored value 0 is then overridden in the combo, so the snooze period must come from
        // the combo choice, not from the setting.
        SettingsProvider::Instance()->SetValue("STOP_REMINDER_TIMEOUT", 0);
        StopReminder dialog;
        dialog.show();
        dialog.findChild<QComboBox *>("cmbTimeout")->setCurrentIndex(1); // 5 minutes
        QElapsedTimer clock;
        clock.start();
        dialog.findChild<QPushButton *>("btnSnooze")->click();
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.IsSnoozed());
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isVisible(), 3000);
        // 300000 ms divided by the scale of 1000 gives 300 ms. The 250 ms lower bound leaves room
        // for timer granularity, while the 3000 ms try-timeout bounds the upper end.
        QVERIFY(clock.elapsed() >= 250); // 300000 ms scaled by 1000
        // the snooze choice stays and the dialog keeps coming back
        QCOMPARE(dialog.findChild<QComboBox *>("cmbTimeout")->currentIndex(), 1);
        // A plain hide() keeps the snooze running, so the dialog is expected to come back on its
        // own.
        dialog.hide();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isVisible(), 3000);

        dialog.close();
        QVERIFY(!dialog.IsSnoozed());
        // Closing ends the snooze. Waiting 700 ms, more than two 300 ms periods, checks that no
        // timer left pending shows the dialog again.
        QTest::qWait(700);
        QVERIFY(!dialog.isVisible());
    }

    void closingASnoozedReminderStopsIt()
    {
        // No timeout is stored here, so this runs with the STOP_REMINDER_TIMEOUT left by the
        // previous test (0). Only the snooze flag is checked, not the timing.
        StopReminder dialog;
        dialog.show();
        dialog.findChild<QPushButton *>("btnSnooze")->click();
        QVERIFY(dialog.IsSnoozed());
        dialog.close(); // hidden already: the main window starts tracking
        QVERIFY(!dialog.IsSnoozed());
    }

    void stopReminderButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("memo");
        QTest::newRow("Start") << "btnStartTrackingTime" << true << false;
        QTest::newRow("Memo...") << "btnChangeMemo" << false << true;
    }
    void stopReminderButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, start);
        QFETCH(bool, memo);
        StopReminder dialog;
        dialog.show();
        dialog.findChild<QPushButton *>("btnSnooze")->click();
        // The timer slot is called directly to stand in for the snooze period elapsing, so the
        // buttons are pressed on a reminder that has come back.
        dialog.OnRemindTimer();
        // The spies are created after the snooze, so they count only what the button click emits.
        QSignalSpy startSpy(&dialog, &StopReminder::OnStartTrackingTime_Signal);
        QSignalSpy memoSpy(&dialog, &StopReminder::OnChangeMemo_Signal);
        dialog.findChild<QPushButton *>(qPrintable(button))->click();
        QCOMPARE(startSpy.count(), start ? 1 : 0);
        QCOMPARE(memoSpy.count(), memo ? 1 : 0);
        // Each button is expected to do three things: emit its own signal, hide the dialog and
        // cancel the snooze.
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.IsSnoozed());
    }

    void longMemoIsElided()
    {
        StopReminder dialog;
        dialog.resize(360, 140);
        dialog.show();
        // The phrase is 17 characters, and 20 repeats give 340 characters. That is far wider than
        // a label inside a 360 px wide dialog.
        const QString memo = QString("a very long memo ").repeated(20);
        dialog.SetMemo(memo);
        auto *label = dialog.findChild<QLabel *>("lblMemo");
        QVERIFY(label->text().startsWith("Memo: a very long memo"));
        // The label must end with U+2026, the horizontal ellipsis, and must fit inside the label
        // width.
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        // Elision changes only the label text. Memo() still returns the full string.
        QCOMPARE(dialog.Memo(), memo);
        dialog.SetMemo("short");
        QCOMPARE(label->text(), QString("Memo: short"));
    }

    // ---- memo reminder dialog ----

    void remindDialog()
    {
        RemindDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("Memo reminder - KestrelWorkshop Team Room"));
        QVERIFY(dialog.isModal());
        dialog.SetText("<b>not bold</b>");
        // Markup passed to SetText is expected back from Text() unchanged.
        QCOMPARE(dialog.Text(), QString("<b>not bold</b>"));
        dialog.show();
        QSignalSpy call(&dialog, &RemindDialog::CallMemoDialog);
        dialog.findChild<QPushButton *>("btChangeMemo")->click();
        QCOMPARE(call.count(), 1);
        // "Change memo" emits CallMemoDialog once and leaves the dialog open. Only Cancel hides
        // it.
        QVERIFY(dialog.isVisible());
        dialog.findChild<QPushButton *>("btnCancel")->click();
        QVERIFY(!dialog.isVisible());
    }

    // ---- reminder types ----

    void memoReminderDue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("dialogShown");
        QTest::addColumn<bool>("popupShown");
        QTest::addColumn<QString>("popupMemo");
        // The type column uses 0 for dialog, 1 for popup and 2 for none. MemoReminderDue is
        // expected to return the type it acted on.
        QTest::newRow("dialog") << 0 << "review" << true << false << QString();
        QTest::newRow("popup") << 1 << "review" << false << true << "review";
        // A memo of only spaces counts as empty, so the popup shows the placeholder text instead.
        QTest::newRow("popup, empty memo") << 1 << "  " << false << true << "Please set memo...";
        QTest::newRow("none") << 2 << "review" << false << false << QString();
    }
    void memoReminderDue()
    {
        QFETCH(int, type);
        QFETCH(QString, memo);
        QFETCH(bool, dialogShown);
        QFETCH(bool, popupShown);
        QFETCH(QString, popupMemo);
        SettingsProvider::Instance()->SetValue("MEMO_REMINDER_TYPE", type);
        // POPUP_TIMEOUT is stored as 7 so the countdown can be checked against SecondsLeft further
        // down.
        SettingsProvider::Instance()->SetValue("POPUP_TIMEOUT", 7);
        SettingsProvider::Instance()->SetValue("SOUND_MODE", 0);
        RemindDialog dialog;
        popupWindow popup;
        QCOMPARE(Reminders::MemoReminderDue(&dialog, &popup, "jdoe", "Acme", memo), type);
        QCOMPARE(dialog.isVisible(), dialogShown);
        QCOMPARE(popup.isVisible(), popupShown);
        if (dialogShown)
            QCOMPARE(dialog.Text(), memo);
        if (popupShown) {
            auto *stack = popup.findChild<QStackedWidget *>("stackedWidget");
            QCOMPARE(stack->currentWidget()->objectName(), QString("page_2"));
            QCOMPARE(popup.findChild<QLabel *>("lblMemo")->text(), popupMemo);
            // The user and company arguments are joined with " - " in the caption.
            QCOMPARE(popup.findChild<QLabel *>("lblCaption_2")->text(), QString("jdoe - Acme"));
            QCOMPARE(popup.findChild<QPushButton *>("btnMemo")->text(), QString("Memo..."));
            QCOMPARE(popup.SecondsLeft(), 7);
        }
    }

    void stopReminderDue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("dialogShown");
        QTest::addColumn<QStringList>("balloon");
        QTest::newRow("dialog") << 0 << true << QStringList();
        QTest::newRow("balloon") << 1 << false
                                 << QStringList({ "Stop reminder",
                                        "Time tracking is stopped!\n\n Memo: review" });
        QTest::newRow("none") << 2 << false << QStringList();
    }
    void stopReminderDue()
    {
        QFETCH(int, type);
        QFETCH(bool, dialogShown);
        QFETCH(QStringList, balloon);
        SettingsProvider::Instance()->SetValue("STOP_REMINDER_TYPE", type);
        StopReminder dialog;
        QStringList shown;
        const int acted = Reminders::StopReminderDue(&dialog, "review",
            [&](const QString &title, const QString &text) { shown << title << text; });
        QCOMPARE(acted, type);
        QCOMPARE(dialog.isVisible(), dialogShown);
        QCOMPARE(shown, balloon);
        if (dialogShown) {
            QVERIFY(dialog.isModal());
            QCOMPARE(dialog.Memo(), QString("review"));
        }
    }

    // ---- exit confirmation ----

    void exitConfirm_data()
    {
        QTest::addColumn<bool>("doNotAsk");
        QTest::addColumn<bool>("stored");
        QTest::newRow("ask again") << false << true;
        QTest::newRow("do not ask again") << true << false;
    }
    void exitConfirm()
    {
        QFETCH(bool, doNotAsk);
        QFETCH(bool, stored);
        // The setting is first stored as the opposite of the expected result, so the final check
        // proves that the Exit click wrote it.
        SettingsProvider::Instance()->SetValue("CONFIRM_AT_EXIT", !stored);
        ExitConfirm dialog;
        QCOMPARE(dialog.windowTitle(), QString("Confirm Exit"));
        dialog.show();
        QSignalSpy confirmed(&dialog, &ExitConfirm::ExitConfirm_Signal);
        QSignalSpy canceled(&dialog, &ExitConfirm::ExitCanceled_Signal);
        bool hiddenFirst = false;
        connect(&dialog, &ExitConfirm::ExitConfirm_Signal, this,
            [&] { hiddenFirst = !dialog.isVisible(); });
        dialog.findChild<QCheckBox *>("chkUseConfirm")->setChecked(doNotAsk);
        dialog.findChild<QPushButton *>("btnExit")->click();
        QCOMPARE(confirmed.count(), 1);
        QCOMPARE(canceled.count(), 0);
        QVERIFY(hiddenFirst);
        // The stored value is the inverse of the checkbox: ticking "do not ask" saves
        // confirmAtExit as false.
        QCOMPARE(SettingsProvider::Instance()->GetSettings().confirmAtExit, stored);
    }

    void exitCanceled_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("window closed") << 2;
    }
    void exitCanceled()
    {
        QFETCH(int, how);
        SettingsProvider::Instance()->SetValue("CONFIRM_AT_EXIT", true);
        ExitConfirm dialog;
        dialog.show();
        QSignalSpy confirmed(&dialog, &ExitConfirm::ExitConfirm_Signal);
        QSignalSpy canceled(&dialog, &ExitConfirm::ExitCanceled_Signal);
        // The checkbox is ticked but the exit is then canceled. Every cancel path is expected to
        // leave confirmAtExit at true, so the checkbox is saved only on Exit.
        dialog.findChild<QCheckBox *>("chkUseConfirm")->setChecked(true);
        if (how == 0)
            dialog.findChild<QPushButton *>("btnCancel")->click();
        else if (how == 1)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(confirmed.count(), 0);
        QCOMPARE(canceled.count(), 1);
        // Whether the exit is canceled by the button, by Escape or by closing the window, each
        // path must emit exactly one ExitCanceled_Signal and no ExitConfirm_Signal.
        QCOMPARE(SettingsProvider::Instance()->GetSettings().confirmAtExit, true);
    }
};

KW_TEST_MAIN(TestReminders)
#include "tst_reminders.moc"
