#include "hotkeyactions.h"
#include "preferences.h"
#include "privatexvfb.h"
#include "xtestinput.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

// Hot keys grabbed on a private X server and pressed through XTEST, as a user would.
class TestX11HotKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void storedKeyFiresWithAndWithoutNumLock_data();
    void storedKeyFiresWithAndWithoutNumLock();
    void keyChangedInPreferencesMoves();
    void combinationHeldByAnotherClientIsReported();

private:
    void press(const QList<unsigned long> &modifiers, unsigned long key);
    bool numLockOn();
    void setNumLock(bool on);
    static void store(int slot, const QString &text);

    kwtest::XTestInput m_input;
};

void TestX11HotKeys::init()
{
    KW_REQUIRE_DISPLAY();
    QVERIFY(m_input.isOpen());
    SettingsProvider::Instance()->ResetHotKeys();
}

void TestX11HotKeys::cleanup()
{
    if (m_input.isOpen())
        setNumLock(false);
}

void TestX11HotKeys::store(int slot, const QString &text)
{
    SettingsProvider::Instance()->SetValue(SettingsProvider::HotKeyKeys().at(slot), text);
}

void TestX11HotKeys::press(const QList<unsigned long> &modifiers, unsigned long key)
{
    for (unsigned long modifier : modifiers)
        m_input.press(true, modifier);
    m_input.press(true, key);
    m_input.press(false, key);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        m_input.press(false, *it);
}

bool TestX11HotKeys::numLockOn()
{
    XkbStateRec state;
    XkbGetState(m_input.display(), XkbUseCoreKbd, &state);
    const unsigned numLockMask = XkbKeysymToModifiers(m_input.display(), XK_Num_Lock);
    return state.locked_mods & numLockMask;
}

void TestX11HotKeys::setNumLock(bool on)
{
    if (numLockOn() != on)
        press({}, XK_Num_Lock);
}

void TestX11HotKeys::storedKeyFiresWithAndWithoutNumLock_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<unsigned long>>("modifiers");
    QTest::addColumn<unsigned long>("key");
    QTest::addColumn<bool>("numLock");
    QTest::addColumn<int>("id");
    const QList<unsigned long> ctrlAlt { XK_Control_L, XK_Alt_L };
    const QList<unsigned long> shift { XK_Shift_L };
    for (bool numLock : { false, true }) {
        const char *lock = numLock ? "NumLock on" : "NumLock off";
        QTest::addRow("Ctrl+Alt+M, %s", lock)
            << int(SettingsProvider::HotKeyOpenMemo) << "Ctrl+Alt+M" << ctrlAlt
            << (unsigned long)XK_m << numLock << 2;
        QTest::addRow("Shift+F5, %s", lock)
            << int(SettingsProvider::HotKeySnap1Display) << "Shift+F5" << shift
            << (unsigned long)XK_F5 << numLock << 7;
    }
}

void TestX11HotKeys::storedKeyFiresWithAndWithoutNumLock()
{
    QFETCH(int, slot);
    QFETCH(QString, text);
    QFETCH(QList<unsigned long>, modifiers);
    QFETCH(unsigned long, key);
    QFETCH(bool, numLock);
    QFETCH(int, id);

    store(slot, text);
    HotKeyActions actions;
    QSignalSpy fired(&actions, &HotKeyActions::ShortcutActivated);
    QVERIFY(actions.RegisterFromSettings());
    setNumLock(numLock);
    QCOMPARE(numLockOn(), numLock);

    press(modifiers, key);
    QTRY_COMPARE(fired.count(), 1);
    QCOMPARE(fired.at(0).at(0).toInt(), id);

    // The key without its modifiers is not taken.
    press({}, key);
    QTest::qWait(200);
    QCOMPARE(fired.count(), 1);
}

void TestX11HotKeys::keyChangedInPreferencesMoves()
{
    store(SettingsProvider::HotKeyStopTrackingTime, "Ctrl+F9");
    HotKeyActions actions;
    QSignalSpy fired(&actions, &HotKeyActions::ShortcutActivated);
    QVERIFY(actions.RegisterFromSettings());

    Preferences preferences;
    preferences.SetHotKeyActions(&actions);
    connect(&preferences, &Preferences::OnSettingsApply, &actions,
        [&actions] { actions.RegisterFromSettings(); });
    preferences.Open();
    auto *list = preferences.findChild<QListWidget *>("lstShortcuts");
    auto *key = preferences.findChild<QLineEdit *>("txtHotKey");
    list->setCurrentRow(3);
    QCOMPARE(key->text(), QString("F9"));
    QVERIFY(preferences.findChild<QCheckBox *>("chkCtrlKey")->isChecked());
    QTest::keyClick(key, Qt::Key_F8);
    QTest::mouseClick(preferences.findChild<QPushButton *>("btnApply"), Qt::LeftButton);
    QCOMPARE(SettingsProvider::Instance()->Value("/hotkeys/StopTrackingTime").toString(),
        QString("Ctrl+F8"));
    preferences.close();

    press({ XK_Control_L }, XK_F9);
    QTest::qWait(200);
    QCOMPARE(fired.count(), 0);
    press({ XK_Control_L }, XK_F8);
    QTRY_COMPARE(fired.count(), 1);
    QCOMPARE(fired.at(0).at(0).toInt(), 3);
}

void TestX11HotKeys::combinationHeldByAnotherClientIsReported()
{
    Display *other = XOpenDisplay(nullptr);
    QVERIFY(other);
    XGrabKey(other, XKeysymToKeycode(other, XK_k), ControlMask | Mod1Mask, DefaultRootWindow(other),
        True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    store(SettingsProvider::HotKeyOpenMemo, "Ctrl+Alt+K");
    store(SettingsProvider::HotKeyLastSnapshot, "Ctrl+Alt+L");
    HotKeyActions actions;
    QSignalSpy fired(&actions, &HotKeyActions::ShortcutActivated);
    QVERIFY(actions.RegisterFromSettings());
    QVERIFY(actions.IsUnavailable(2));
    QVERIFY(!actions.IsUnavailable(5));

    Preferences preferences;
    preferences.SetHotKeyActions(&actions);
    preferences.Open();
    auto *list = preferences.findChild<QListWidget *>("lstShortcuts");
    QVERIFY(list->item(2)->text().contains("in use by another program"));
    QVERIFY(!list->item(5)->text().contains("in use by another program"));
    list->setCurrentRow(2);
    auto *tree = preferences.findChild<QTreeWidget *>("treeWidget");
    tree->setCurrentItem(tree->topLevelItem(1)->child(2));
    const QString folder = qEnvironmentVariable("KW_BUILD_DIR") + "/screenshots";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(preferences.grab().save(folder + "/preferences-hotkey-in-use.png"));
    preferences.close();

    // The program goes on: the other key works.
    press({ XK_Control_L, XK_Alt_L }, XK_l);
    QTRY_COMPARE(fired.count(), 1);
    QCOMPARE(fired.at(0).at(0).toInt(), 5);
    XCloseDisplay(other);
}

KW_TEST_MAIN_PRIVATE_X(TestX11HotKeys)
#include "tst_x11hotkeys.moc"
