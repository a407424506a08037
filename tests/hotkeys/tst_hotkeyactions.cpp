#include "fake/fakeglobalhotkeys.h"
#include "hotkeyactions.h"
#include "testmain.h"

#include <QSignalSpy>

// Hot key texts, ids and re-registration over a fake desktop.
class TestHotKeyActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keyName_data();
    void keyName();
    void registersTheCombinationOfTheText_data();
    void registersTheCombinationOfTheText();
    void storedKeyFiresItsActionId_data();
    void storedKeyFiresItsActionId();
    void changedKeyMovesAndClearedKeyIsReleased();
    void repeatedRegistrationFiresOnce();
    void combinationHeldElsewhereIsReportedAndTheRestWorks();
    void releasingOneObjectKeepsAnotherOwner();

private:
    FakeGlobalHotKeys *m_keys = nullptr;
};

void TestHotKeyActions::init()
{
    auto fake = std::make_unique<FakeGlobalHotKeys>();
    m_keys = fake.get();
    GlobalHotKeys::SetInstance(std::move(fake));
}

void TestHotKeyActions::keyName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("modifiers and key") << "Ctrl+Alt+M"
                                       << "M";
    QTest::newRow("plain key") << "Q"
                               << "Q";
    QTest::newRow("prefixes only") << "Ctrl+"
                                   << "";
    QTest::newRow("plus key") << "Ctrl++"
                              << "+";
    QTest::newRow("empty") << ""
                           << "";
}

void TestHotKeyActions::keyName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(HotKeyActions::KeyName(text), name);
}

void TestHotKeyActions::registersTheCombinationOfTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const int ctrl = GlobalHotKeys::ModControl, alt = GlobalHotKeys::ModAlt;
    QTest::newRow("Ctrl+Alt+M") << "Ctrl+Alt+M" << int(Qt::Key_M) << (ctrl | alt);
    QTest::newRow("Shift+F5") << "Shift+F5" << int(Qt::Key_F5) << int(GlobalHotKeys::ModShift);
    QTest::newRow("plain Q") << "Q" << int(Qt::Key_Q) << 0;
    QTest::newRow("empty: nothing") << "" << 0 << 0;
    QTest::newRow("prefixes only: nothing") << "Ctrl+" << 0 << 0;
}

void TestHotKeyActions::registersTheCombinationOfTheText()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    HotKeyActions actions;
    QCOMPARE(actions.SetShortcut(2, text), key != 0);
    if (key == 0)
        QVERIFY(m_keys->Registered().isEmpty());
    else
        QCOMPARE(m_keys->Registered(),
            QSet<FakeGlobalHotKeys::Combination>({ { quint32(key), quint32(modifiers) } }));
}

void TestHotKeyActions::storedKeyFiresItsActionId_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("id");
    QTest::newRow("OpenTeamRoom") << int(SettingsProvider::HotKeyOpenTeamRoom) << 0;
    QTest::newRow("OpenMemo") << int(SettingsProvider::HotKeyOpenMemo) << 2;
    QTest::newRow("SnapAllDesktop") << int(SettingsProvider::HotKeySnapAllDesktop) << 6;
    QTest::newRow("Snap1Display") << int(SettingsProvider::HotKeySnap1Display) << 7;
    QTest::newRow("Snap3Display") << int(SettingsProvider::HotKeySnap3Display) << 9;
    QTest::newRow("SnapActiveWindow: never registered")
        << int(SettingsProvider::HotKeySnapActiveWindow) << -1;
}

void TestHotKeyActions::storedKeyFiresItsActionId()
{
    QFETCH(int, slot);
    QFETCH(int, id);
    SettingsProvider::SETTINGS settings;
    settings.hotKeys[slot] = "Ctrl+Alt+M";
    HotKeyActions actions;
    QSignalSpy fired(&actions, &HotKeyActions::ShortcutActivated);
    QCOMPARE(actions.RegisterFromSettings(settings), id >= 0);
    m_keys->Press(Qt::Key_M, GlobalHotKeys::ModControl | GlobalHotKeys::ModAlt);
    if (id < 0) {
        QCOMPARE(fired.count(), 0);
    } else {
        QCOMPARE(fired.count(), 1);
        QCOMPARE(fired.at(0).at(0).toInt(), id);
    }
}

void TestHotKeyActions::changedKeyMovesAndClearedKeyIsReleased()
{
    const FakeGlobalHotKeys::Combination ctrlF9(Qt::Key_F9, GlobalHotKeys::ModControl);
    const FakeGlobalHotKeys::Combination ctrlF8(Qt::Key_F8, GlobalHotKeys::ModControl);
    HotKeyActions actions;
    SettingsProvider::SETTINGS settings;
    settings.hotKeys[SettingsProvider::HotKeyStopTrackingTime] = "Ctrl+F9";
    QVERIFY(actions.RegisterFromSettings(settings));
    QCOMPARE(m_keys->Registered(), QSet<FakeGlobalHotKeys::Combination>({ ctrlF9 }));

    settings.hotKeys[SettingsProvider::HotKeyStopTrackingTime] = "Ctrl+F8";
    QVERIFY(actions.RegisterFromSettings(settings));
    QCOMPARE(m_keys->Registered(), QSet<FakeGlobalHotKeys::Combination>({ ctrlF8 }));

    settings.hotKeys[SettingsProvider::HotKeyStopTrackingTime].clear();
    QVERIFY(!actions.RegisterFromSettings(settings));
    QVERIFY(m_keys->Registered().isEmpty());
}

void TestHotKeyActions::repeatedRegistrationFiresOnce()
{
    HotKeyActions actions;
    QSignalSpy fired(&actions, &HotKeyActions::ShortcutActivated);
    SettingsProvider::SETTINGS settings;
    settings.hotKeys[SettingsProvider::HotKeyOpenPreferences] = "Shift+F5";
    for (int apply = 0; apply < 3; ++apply)
        QVERIFY(actions.RegisterFromSettings(settings));
    m_keys->Press(Qt::Key_F5, GlobalHotKeys::ModShift);
    QCOMPARE(fired.count(), 1);
    QCOMPARE(fired.at(0).at(0).toInt(), 1);
}

void TestHotKeyActions::combinationHeldElsewhereIsReportedAndTheRestWorks()
{
    m_keys->HoldElsewhere(Qt::Key_K, GlobalHotKeys::ModControl | GlobalHotKeys::ModAlt);
    HotKeyActions actions;
    QSignalSpy fired(&actions, &HotKeyActions::ShortcutActivated);
    QSignalSpy changed(&actions, &HotKeyActions::RegistrationChanged);
    SettingsProvider::SETTINGS settings;
    settings.hotKeys[SettingsProvider::HotKeyOpenMemo] = "Ctrl+Alt+K";
    QVERIFY(!actions.RegisterFromSettings(settings));
    QVERIFY(actions.IsUnavailable(2));
    QCOMPARE(changed.count(), 1);

    settings.hotKeys[SettingsProvider::HotKeyLastSnapshot] = "Ctrl+Alt+L";
    QVERIFY(actions.RegisterFromSettings(settings));
    QVERIFY(actions.IsUnavailable(2));
    QVERIFY(!actions.IsUnavailable(5));
    m_keys->Press(Qt::Key_L, GlobalHotKeys::ModControl | GlobalHotKeys::ModAlt);
    QCOMPARE(fired.count(), 1);
    QCOMPARE(fired.at(0).at(0).toInt(), 5);

    // Another combination for the same action is no longer marked.
    settings.hotKeys[SettingsProvider::HotKeyOpenMemo] = "Ctrl+Alt+J";
    actions.RegisterFromSettings(settings);
    QVERIFY(!actions.IsUnavailable(2));
}

void TestHotKeyActions::releasingOneObjectKeepsAnotherOwner()
{
    MyShortcut first(QString(), "first");
    MyShortcut second(QString(), "second");
    QSignalSpy secondFired(&second, &MyShortcut::shortcutActivated);
    QVERIFY(first.SetShortcut("Ctrl+Q"));
    QVERIFY(second.SetShortcut("Ctrl+Q"));
    QVERIFY(!first.SetShortcut(QString()));
    m_keys->Press(Qt::Key_Q, GlobalHotKeys::ModControl);
    QCOMPARE(secondFired.count(), 1);
    QCOMPARE(secondFired.at(0).at(0).toString(), QString("second"));
}

KW_TEST_MAIN(TestHotKeyActions)
#include "tst_hotkeyactions.moc"
