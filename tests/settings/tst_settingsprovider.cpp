#include "intervals.h"
#include "runatstartup.h"
#include "settingsprovider.h"
#include "testmain.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

class TestSettingsProvider : public QObject
{
    Q_OBJECT

private:
    static SettingsProvider *sp() { return SettingsProvider::Instance(); }

    // Empties the store, as on a machine where the client never ran.
    static void ClearStore()
    {
        QSettings store;
        store.clear();
        store.sync();
        sp()->Reload();
        RunAtStartup::Remove(SettingsProvider::RunValueName);
    }

    static QSettings &Raw()
    {
        static QSettings *raw = nullptr;
        delete raw;
        raw = new QSettings();
        return *raw;
    }

private slots:
    void init() { ClearStore(); }

    // The settings file holds the stored credentials: only its owner may read it, also when
    // an older version left it open to others.
    void settingsFileIsPrivate_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new profile") << false;
        QTest::newRow("existing profile") << true;
    }
    void settingsFileIsPrivate()
    {
        QFETCH(bool, existing);
        const QString path = QSettings().fileName();
        QFile::remove(path);
        if (existing) {
            QSettings old;
            old.setValue("/security/loginName", "ann");
            old.sync();
            QFile::setPermissions(path,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                    | QFileDevice::ReadOther);
        }
        sp()->Reload();
        sp()->SaveCredentials("ann", "secret");
        sp()->Reload();
        QCOMPARE(sp()->GetCredentials(), QStringList({ "ann", "secret" }));
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions mode = QFileInfo(path).permissions();
        QCOMPARE(mode & others, QFileDevice::Permissions());
        QVERIFY(mode & QFileDevice::ReadOwner && mode & QFileDevice::WriteOwner);
        QVERIFY(QSettings().contains("/security/password"));
    }

    void freshStoreGivesDefaults()
    {
        const SettingsProvider::SETTINGS s = sp()->GetSettings();
        QCOMPARE(s.windowGeometry, QRect(0, 0, 304, 425));
        QCOMPARE(s.remindMode, 0);
        QCOMPARE(s.memoReminderDelay, 4);
        QCOMPARE(s.confirmAtExit, true);
        QCOMPARE(s.signInAtRun, false);
        QCOMPARE(s.stopReminderTimeout, 3);
        QCOMPARE(s.memoReminderType, 2);
        QCOMPARE(s.totalLogSize, 20);
        QCOMPARE(s.keepMemoCount, 10);
        QCOMPARE(s.popupTimeout, 5);
        QCOMPARE(s.soundMode, 1);
        QCOMPARE(s.groupFont.name, QString("Tahoma"));
        QCOMPARE(s.groupFont.size, 10);
        QCOMPARE(s.groupFont.bold, true);
        QCOMPARE(s.groupFont.color, QColor("#ffffff"));
        QCOMPARE(s.memoActiveFont.color, QColor("#acacac"));
        QCOMPARE(s.historySelectedMessage, QColor("#b3b6b0"));
        QCOMPARE(s.logLocation, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QVERIFY(s.hotKeys[SettingsProvider::HotKeySnap2Display].isEmpty());
        QVERIFY(!s.updateDate.isValid());
        QCOMPARE(s.runAtStartup, false);
    }

    // The first run writes every key of the record with its default.
    void firstRunWritesEveryKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("first run mark") << "IS_FIRST_RUN"
                                        << "false";
        QTest::newRow("remind mode") << "REMIND_MODE"
                                     << "4";
        QTest::newRow("confirm at exit") << "CONFIRM_AT_EXIT"
                                         << "true";
        QTest::newRow("stop timeout") << "STOP_REMINDER_TIMEOUT"
                                      << "3";
        QTest::newRow("own sound") << "OWN_SOUND_PATH"
                                   << "";
        QTest::newRow("colour lower case") << "/appreance/GroupFontColor"
                                           << "#ffffff";
        QTest::newRow("cursor colour") << "/appreance/GroupCursorBackground"
                                       << "#323232";
        QTest::newRow("chat colour") << "/appreance/ChatRecentIncomingMessagesColor"
                                     << "#00c8a0";
        QTest::newRow("history colour") << "/appreance/HistorySelectedMessage"
                                        << "#b3b6b0";
        QTest::newRow("chat font") << "/appreance/ChatMessagesFontName"
                                   << "Tahoma";
        QTest::newRow("hot key") << "/hotkeys/Snap3Display"
                                 << "";
        QTest::newRow("log size") << "/logging/TotalLogSize"
                                  << "20";
    }
    void firstRunWritesEveryKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        sp()->GetSettings();
        sp()->Reload();
        QSettings &raw = Raw();
        QVERIFY2(raw.contains(key), qPrintable(key));
        QCOMPARE(raw.value(key).toString(), stored);
    }

    void firstRunCountsKeysOfTheRecord()
    {
        sp()->GetSettings();
        sp()->Reload();
        QSettings &raw = Raw();
        const QStringList keys = raw.allKeys();
        for (const QString &k : SettingsProvider::HotKeyKeys())
            QVERIFY2(keys.contains(k.mid(1)), qPrintable(k));
        QVERIFY(keys.contains("logging/LogLocation"));
        QVERIFY(keys.contains("appreance/HistoryMessagesFontItalic"));
        // Not written by the first run: geometry, memo history, update date, the Run value.
        QVERIFY(!keys.contains("interface/RosterWindowX"));
        QVERIFY(!keys.contains("PREV_MEMO"));
        QVERIFY(!keys.contains("update/date"));
        QVERIFY(!sp()->IsRunAtStartup());
    }

    void secondGetSettingsDoesNotRewrite()
    {
        sp()->GetSettings();
        sp()->SetValue("CONFIRM_AT_EXIT", false);
        QCOMPARE(sp()->GetSettings().confirmAtExit, false);
    }

    void remindModeFollowsMemoReminderType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("stored");
        QTest::newRow("none forces never") << 2 << 1 << 4;
        QTest::newRow("none with -1") << 2 << -1 << 4;
        QTest::newRow("dialog keeps delay") << 0 << 1 << 1;
        QTest::newRow("balloon keeps -1") << 1 << -1 << -1;
    }
    void remindModeFollowsMemoReminderType()
    {
        QFETCH(int, type);
        QFETCH(int, delay);
        QFETCH(int, stored);
        SettingsProvider::SETTINGS s = sp()->GetSettings();
        s.memoReminderType = type;
        s.memoReminderDelay = delay;
        s.remindMode = 3; // never written itself
        sp()->SaveSettings(s);
        sp()->Reload();
        QCOMPARE(Raw().value("REMIND_MODE").toInt(), stored);
        const SettingsProvider::SETTINGS back = sp()->GetSettings();
        QCOMPARE(back.remindMode, stored);
        QCOMPARE(back.memoReminderDelay, stored);
    }

    void ownSoundPathOnlyWithSoundModeTwo()
    {
        sp()->GetSettings();
        sp()->SetValue("OWN_SOUND_PATH", "/home/me/ding.wav");
        sp()->SetValue("SOUND_MODE", 2);
        QCOMPARE(sp()->GetSettings().ownSoundPath, QString("/home/me/ding.wav"));

        sp()->SetValue("SOUND_MODE", 1);
        SettingsProvider::SETTINGS s = sp()->GetSettings();
        QVERIFY(s.ownSoundPath.isEmpty());
        sp()->SaveSettings(s); // saving that record empties the stored path
        sp()->SetValue("SOUND_MODE", 2);
        QVERIFY(sp()->GetSettings().ownSoundPath.isEmpty());
    }

    void valuesSurviveRestart()
    {
        SettingsProvider::SETTINGS s = sp()->GetSettings();
        s.hotKeys[SettingsProvider::HotKeySnap2Display] = "Ctrl+Alt+2";
        s.historyIncomingMessage = QColor("#123ABC");
        s.stopWhileComputerIsLocked = true;
        sp()->SaveSettings(s);
        sp()->Reload();
        QCOMPARE(Raw().value("/hotkeys/Snap2Display").toString(), QString("Ctrl+Alt+2"));
        QCOMPARE(Raw().value("/appreance/HistoryIncomingMessage").toString(), QString("#123abc"));
        const SettingsProvider::SETTINGS back = sp()->GetSettings();
        QCOMPARE(back.hotKeys[SettingsProvider::HotKeySnap2Display], QString("Ctrl+Alt+2"));
        QCOMPARE(back.historyIncomingMessage, QColor("#123abc"));
        QCOMPARE(back.stopWhileComputerIsLocked, true);

        sp()->ResetHotKeys();
        QVERIFY(sp()->GetSettings().hotKeys[SettingsProvider::HotKeySnap2Display].isEmpty());
    }

    void wrongTypesConvert()
    {
        sp()->GetSettings();
        sp()->SetValue("POPUP_TIMEOUT", "soon");
        sp()->SetValue("ENABLE_SNAPSHOTS", "false");
        sp()->SetValue("/appreance/GroupFontColor", "not a colour");
        const SettingsProvider::SETTINGS s = sp()->GetSettings();
        QCOMPARE(s.popupTimeout, 0);
        QCOMPARE(s.enableSnapshots, false);
        QVERIFY(!s.groupFont.color.isValid());
    }

    void resetsDifferFromDefaults()
    {
        SettingsProvider::SETTINGS s = sp()->GetSettings();
        QCOMPARE(s.stopReminderTimeout, 3);
        QCOMPARE(s.memoReminderType, 2);
        QCOMPARE(s.totalLogSize, 20);

        s.confirmAtExit = false;
        s.groupFont.size = 14;
        s.hotKeys[SettingsProvider::HotKeyOpenMemo] = "Ctrl+M";
        s.runAtStartup = true;
        sp()->SaveSettings(s);
        sp()->SaveWindowGeometry(QRect(QPoint(1, 2), QPoint(100, 200)));
        sp()->SetValue("PREV_MEMO", "memo");

        sp()->ResetAllSettings();
        const SettingsProvider::SETTINGS r = sp()->GetSettings();
        QCOMPARE(r.stopReminderTimeout, 0);
        QCOMPARE(r.memoReminderType, 1);
        QCOMPARE(r.totalLogSize, 1);
        QCOMPARE(r.memoReminderDelay, 4);
        QCOMPARE(r.confirmAtExit, true);
        QCOMPARE(r.groupFont.size, 10);
        QVERIFY(r.hotKeys[SettingsProvider::HotKeyOpenMemo].isEmpty());
        // Untouched by the reset.
        QCOMPARE(r.runAtStartup, true);
        QCOMPARE(r.windowGeometry, QRect(1, 2, 100, 199));
        QCOMPARE(r.prevMemo, QString("memo"));
        QCOMPARE(sp()->Value("IS_FIRST_RUN").toBool(), false);
    }

    void resetAppearanceOnlyTouchesAppearance()
    {
        SettingsProvider::SETTINGS s = sp()->GetSettings();
        s.userCursorBorder = QColor("#ff0000");
        s.popupTimeout = 9;
        sp()->SaveSettings(s);
        sp()->ResetAppearance();
        const SettingsProvider::SETTINGS r = sp()->GetSettings();
        QCOMPARE(r.userCursorBorder, QColor("#000000"));
        QCOMPARE(r.popupTimeout, 9);
    }

    void geometryRectangle_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QList<int>>("stored");
        QTest::newRow("inclusive corners")
            << QRect(QPoint(10, 20), QPoint(313, 444)) << QList<int> { 10, 20, 304, 425 };
        QTest::newRow("negative origin")
            << QRect(QPoint(-5, -7), QPoint(94, 92)) << QList<int> { -5, -7, 100, 100 };
        QTest::newRow("one pixel") << QRect(3, 4, 1, 1) << QList<int> { 3, 4, 1, 1 };
    }
    void geometryRectangle()
    {
        QFETCH(QRect, rect);
        QFETCH(QList<int>, stored);
        sp()->SaveWindowGeometry(rect);
        sp()->Reload();
        QSettings &raw = Raw();
        QCOMPARE(raw.value("/interface/RosterWindowX").toInt(), stored[0]);
        QCOMPARE(raw.value("/interface/RosterWindowY").toInt(), stored[1]);
        QCOMPARE(raw.value("/interface/RosterWindowW").toInt(), stored[2]);
        QCOMPARE(raw.value("/interface/RosterWindowH").toInt(), stored[3]);
        QCOMPARE(
            sp()->GetSettings().windowGeometry, QRect(stored[0], stored[1], stored[2], stored[3]));
    }

    void autostartOnOffRestart()
    {
        SettingsProvider::SETTINGS s = sp()->GetSettings();
        QVERIFY(!s.runAtStartup);
        s.runAtStartup = true;
        sp()->SaveSettings(s);
        const QString entry = RunAtStartup::EntryPath("Kestrel Team");
        QVERIFY(entry.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/"));
        QVERIFY(QFile::exists(entry));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\""));
        QVERIFY(sp()->GetSettings().runAtStartup);

        s.runAtStartup = false;
        sp()->SaveSettings(s);
        QVERIFY(!QFile::exists(entry));
        sp()->Reload();
        QVERIFY(!sp()->GetSettings().runAtStartup);
    }

    void updateDateRoundTrip()
    {
        sp()->GetSettings();
        sp()->SetUpdateDate(QDate(2026, 12, 1));
        sp()->Reload();
        QCOMPARE(sp()->GetSettings().updateDate, QDate(2026, 12, 1));
    }

    void serviceSettings()
    {
        SettingsProvider::SERVICE_SETTINGS d = sp()->GetServiceSettings();
        QCOMPARE(d.apiUrl, QString("https://api.kestrelworkshop.com"));
        QCOMPARE(d.webUrl, QString("https://www.kestrelworkshop.com"));
        QCOMPARE(d.chatHost, QString("chat.kestrelworkshop.com"));
        QCOMPARE(d.chatPort, 5222);
        QVERIFY(d.caCertificates.isEmpty());
        sp()->SetValue("/service/ApiUrl", "https://127.0.0.1:8443/");
        QCOMPARE(sp()->GetServiceSettings().apiUrl, QString("https://127.0.0.1:8443"));
        // Not part of the record: the first run does not write them.
        sp()->GetSettings();
        QVERIFY(!Raw().contains("/service/WebUrl"));
    }

    void readTextFile()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(QByteArray("QWidget { color: red; }\0trailing", 32));
        file.close();
        QCOMPARE(
            SettingsProvider::ReadTextFile(file.fileName()), QString("QWidget { color: red; }"));
        QTest::ignoreMessage(QtDebugMsg, "No file loaded..");
        QVERIFY(SettingsProvider::ReadTextFile("/nonexistent/style.qss").isEmpty());
    }

    void intervalsUnscaledByDefault()
    {
        QCOMPARE(Intervals::Scaled(Intervals::ScreenshotFirst), 70000);
        QCOMPARE(Intervals::StopReminder[3], 900000);
    }

    // A whole-second timer shares its wake-ups with the other whole-second ones; anything
    // shorter or between seconds (scaled test intervals among them) must not be rounded.
    void timerTypeOfInterval_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("type");
        QTest::newRow("working time") << 1000 << int(Qt::VeryCoarseTimer);
        QTest::newRow("roster refresh") << 60000 << int(Qt::VeryCoarseTimer);
        QTest::newRow("scaled for tests") << 17 << int(Qt::CoarseTimer);
        QTest::newRow("half a second") << 500 << int(Qt::CoarseTimer);
        QTest::newRow("between seconds") << 1500 << int(Qt::CoarseTimer);
        QTest::newRow("zero") << 0 << int(Qt::CoarseTimer);
    }

    void timerTypeOfInterval()
    {
        QFETCH(int, ms);
        QFETCH(int, type);
        QCOMPARE(int(Intervals::TimerType(ms)), type);
    }
};

KW_TEST_MAIN(TestSettingsProvider)
#include "tst_settingsprovider.moc"
