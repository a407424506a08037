/*
 * Drives the Preferences dialog through its widgets, found by object name, and checks what reaches
 * SettingsProvider, the "appreance" QSettings group, the dialog's signals and the enabled state of
 * its controls. ScriptedPreferences overrides the four standard-dialog hooks, so a test sets
 * color, font, soundFile or logFolder before clicking the button that would open one. init resets
 * every setting and builds a fresh dialog; cleanup destroys it. Each test seeds the store, calls
 * Open so the dialog loads those values, acts on the widgets, then presses Apply, OK or Cancel and
 * reads the results back. Data-driven tests carry their steps as Action lambdas.
 */
#include "fake/fakeglobalhotkeys.h"
#include "kwresources.h"
#include "popupsound.h"
#include "preferences.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTreeWidget>

#include <functional>

// Preferences whose standard dialogs answer what the test scripted (empty: cancelled).
class ScriptedPreferences : public Preferences
{
public:
    // ChooseColor hands this back as it stands; cancelledColorChangesNothing sets a
    // default-constructed QColor to act as the cancelled case.
    QColor color;
    QFont font;
    // ChooseFont's return value: *chosen is written either way, but while this is false the dialog
    // is told no font was picked.
    bool fontChosen = false;
    QString soundFile;
    QString logFolder;

    // findChild searches every descendant, so nested pages are reached too; qFatal ends the whole
    // test binary rather than failing one test, so a renamed widget stops every later test.
    template <typename T> T *get(const char *name) const
    {
        T *widget = findChild<T *>(name);
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    // QAbstractButton::click emits clicked and toggled as a user click would, which setChecked
    // alone does not; a disabled button ignores it.
    void click(const char *name) { get<QAbstractButton>(name)->click(); }
    // Clicks only when the state differs, so calling it twice with the same value leaves the
    // button as it was.
    void check(const char *name, bool on = true)
    {
        auto *button = get<QAbstractButton>(name);
        if (button->isChecked() != on)
            click(name);
    }
    // setCurrentIndex emits only currentIndexChanged; activated fires only on user interaction, so
    // it is emitted by hand for handlers connected to it.
    void choose(const char *combo, int index)
    {
        get<QComboBox>(combo)->setCurrentIndex(index);
        emit get<QComboBox>(combo)->activated(index);
    }
    // setCurrentRow emits neither clicked nor itemClicked, so both are emitted here and a handler
    // connected to either one runs.
    void selectRow(const char *list, int row)
    {
        auto *widget = get<QListWidget>(list);
        widget->setCurrentRow(row);
        emit widget->clicked(widget->currentIndex());
        emit widget->itemClicked(widget->currentItem());
    }
    // The key press and release go straight to txtHotKey, so the intended shortcut row must
    // already be selected, as the hotkey rows do with selectRow.
    void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(get<QLineEdit>("txtHotKey"), Qt::Key(key), modifiers);
    }

protected:
    QColor ChooseColor(const QColor &) override { return color; }
    bool ChooseFont(const QFont &, QFont *chosen) override
    {
        *chosen = font;
        return fontChosen;
    }
    QString ChooseSoundFile() override { return soundFile; }
    QString ChooseLogFolder() override { return logFolder; }
};

using Action = std::function<void(ScriptedPreferences &)>;
// Lets QTest::addColumn<Action> and QFETCH store a std::function in a QVariant.
Q_DECLARE_METATYPE(Action)

class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KwInitResources(); }
    void init();
    void cleanup();
    void applyStoresTheControls_data();
    void applyStoresTheControls();
    void keepUncheckedThenRefilledStoresZero();
    void applyDisablesItselfEmitsAndStores();
    void okWritesLikeApplyAndCancelWritesNothing();
    void enabledStates_data();
    void enabledStates();
    void navigation_data();
    void navigation();
    void appearanceElementIsolation_data();
    void appearanceElementIsolation();
    void cancelledColorChangesNothing();
    void resetAllShowsTheResetValues();
    void playCopiesTheSoundIntoThePrivateFolder();
    void loggingSwitch();
    void hotKeyReset();
    void desktopShortcutsNote();
    void screenshots();

private:
    // Snapshot of every key in the "appreance" group as strings, so a test can prove that only the
    // expected keys changed.
    static QSettings::SettingsMap appearance();
    // A singleton, so values written here outlive a test unless init resets them.
    SettingsProvider *store() { return SettingsProvider::Instance(); }

    // Owned by the test object and replaced in init, so no widget state carries from one test
    // function into the next.
    std::unique_ptr<ScriptedPreferences> m_dialog;
};

void TestPreferences::init()
{
    // Reset happens before the dialog is built, so Open loads defaults plus whatever the test
    // seeds afterwards.
    store()->ResetAllSettings();
    m_dialog = std::make_unique<ScriptedPreferences>();
}

void TestPreferences::cleanup()
{
    m_dialog.reset();
}

QSettings::SettingsMap TestPreferences::appearance()
{
    QSettings::SettingsMap values;
    // A default-constructed QSettings, so these comparisons only see SettingsProvider's values
    // while both use the application's default settings location.
    QSettings settings;
    settings.beginGroup("appreance");
    const QStringList keys = settings.childKeys();
    for (const QString &key : keys)
        values.insert(key, settings.value(key).toString());
    return values;
}

void TestPreferences::applyStoresTheControls_data()
{
    // before is written to the store ahead of Open, act runs on the open dialog, and expected is
    // compared as strings after Apply.
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<Action>("act");
    QTest::addColumn<QVariantMap>("expected");

    // Choosing delay index 2 and then None stores type 2 and mode 4, so with None the delay the
    // combo showed is not what is stored.
    QTest::newRow("memo reminder None, whatever the delay shows")
        << QVariantMap { { "MEMO_REMINDER_TYPE", 0 }, { "REMIND_MODE", 1 } }
        << Action([](ScriptedPreferences &p) {
               p.choose("cmbMemoReminderTimeout", 2);
               p.check("radioNone_2");
           })
        << QVariantMap { { "MEMO_REMINDER_TYPE", 2 }, { "REMIND_MODE", 4 } };
    // A stored mode of -1 shows no combo entry (index -1); choosing Dialog then stores type 0 and
    // keeps -1.
    QTest::newRow("no delay entry with Dialog stores -1")
        << QVariantMap { { "MEMO_REMINDER_TYPE", 2 }, { "REMIND_MODE", 4 } }
        << Action([](ScriptedPreferences &p) {
               QCOMPARE(p.get<QComboBox>("cmbMemoReminderTimeout")->currentIndex(), -1);
               p.check("radioDialog_2");
           })
        << QVariantMap { { "MEMO_REMINDER_TYPE", 0 }, { "REMIND_MODE", -1 } };
    // Unchecking Keep does not clear the count: 7 is still written.
    QTest::newRow("Keep unchecked keeps the shown count")
        << QVariantMap { { "KEEP_PREV_MEMO", true }, { "KEEP_MEMO_COUNT", 7 } }
        << Action([](ScriptedPreferences &p) { p.check("chkKeepMemo", false); })
        << QVariantMap { { "KEEP_PREV_MEMO", false }, { "KEEP_MEMO_COUNT", 7 } };
    // Combo index 3 is written to the store as a log size of 5.
    QTest::newRow("log size 5") << QVariantMap { { "/logging/TotalLogSize",
        1 } } << Action([](ScriptedPreferences &p) { p.choose("cmbLimitSize", 3); })
                                << QVariantMap { { "/logging/TotalLogSize", 5 } };
    // A stored size of 4 shows "1", and Apply then writes 1; chkLimitSize is checked because Apply
    // stays disabled until some control changes, and click on a disabled button does nothing.
    QTest::newRow("stored log size 4 shows 1")
        << QVariantMap { { "/logging/TotalLogSize", 4 } } << Action([](ScriptedPreferences &p) {
               QCOMPARE(p.get<QComboBox>("cmbLimitSize")->currentText(), QString("1"));
               p.check("chkLimitSize");
           })
        << QVariantMap { { "/logging/TotalLogSize", 1 }, { "/logging/IsLimitLogSize", true } };
    // An empty popup time is written as 0.
    QTest::newRow("empty popup time stores 0")
        << QVariantMap { { "POPUP_TIMEOUT", 5 } }
        << Action([](ScriptedPreferences &p) { p.get<QLineEdit>("txtPopupTime")->clear(); })
        << QVariantMap { { "POPUP_TIMEOUT", 0 } };
    // Choosing start/stop tracking writes false to the tray-click setting.
    QTest::newRow("tray click starts and stops")
        << QVariantMap { { "OPEN_TEAM_ROOM_OR_WORK_WITH_TRACKING_TIME", true } }
        << Action([](ScriptedPreferences &p) { p.check("radioStartStopTrackTime"); })
        << QVariantMap { { "OPEN_TEAM_ROOM_OR_WORK_WITH_TRACKING_TIME", false } };
    // Balloon is written as type 1, and combo index 4 is written as timeout 4.
    QTest::newRow("stop reminder Balloon after 30 minutes")
        << QVariantMap { { "STOP_REMINDER_TYPE", 0 }, { "STOP_REMINDER_TIMEOUT", 0 } }
        << Action([](ScriptedPreferences &p) {
               p.check("radionBalloon");
               p.choose("cmbStopReminderTimeOut", 4);
           })
        << QVariantMap { { "STOP_REMINDER_TYPE", 1 }, { "STOP_REMINDER_TIMEOUT", 4 } };
    // soundFile is set before btnBrowse, so ChooseSoundFile returns this path and it is written as
    // OWN_SOUND_PATH.
    QTest::newRow("own sound chosen by browsing")
        << QVariantMap { { "SOUND_MODE", 1 } } << Action([](ScriptedPreferences &p) {
               p.soundFile = "/sounds/own.wav";
               p.check("radionOwnSound");
               p.click("btnBrowse");
           })
        << QVariantMap { { "SOUND_MODE", 2 }, { "OWN_SOUND_PATH", "/sounds/own.wav" } };
    // logFolder is left empty, so browsing acts as cancelled and the location stays; chkStartMinim
    // only gives Apply a change to write.
    QTest::newRow("cancelled log folder changes nothing") << QVariantMap { { "/logging/LogLocation",
        "/logs/here" } } << Action([](ScriptedPreferences &p) {
        p.click("btnBrowseForLogFolder");
        p.check("chkStartMinim");
    }) << QVariantMap { { "/logging/LogLocation", "/logs/here" }, { "START_MINIMIZED", true } };
    // Row 2 is the OpenMemo shortcut; the modifier boxes combine with the typed key, giving
    // "Ctrl+Shift+F5".
    QTest::newRow("F5 with Ctrl and Shift checked")
        << QVariantMap { { "/hotkeys/OpenMemo", "" } } << Action([](ScriptedPreferences &p) {
               p.selectRow("lstShortcuts", 2);
               p.click("chkCtrlKey");
               p.click("chkShift");
               p.type(Qt::Key_F5);
           })
        << QVariantMap { { "/hotkeys/OpenMemo", "Ctrl+Shift+F5" } };
    // These keystrokes leave the field at "Q", so the stored key does not change; chkStartMinim
    // again only enables Apply.
    QTest::newRow("Ctrl+F5, F11 and Home typed change nothing")
        << QVariantMap { { "/hotkeys/OpenMemo", "Q" } } << Action([](ScriptedPreferences &p) {
               p.selectRow("lstShortcuts", 2);
               p.type(Qt::Key_F5, Qt::ControlModifier);
               p.type(Qt::Key_F11);
               p.type(Qt::Key_Home);
               QCOMPARE(p.get<QLineEdit>("txtHotKey")->text(), QString("Q"));
               p.check("chkStartMinim");
           })
        << QVariantMap { { "/hotkeys/OpenMemo", "Q" } };
    // Row 7 edits Snap1Display: the field shows only the key "Z" and the modifiers appear as
    // checkboxes; adding Shift writes "Alt+Shift+Z" and leaves the other two snap keys empty.
    QTest::newRow("row Snap 1st display edits Snap1Display")
        << QVariantMap { { "/hotkeys/Snap1Display", "Alt+Z" }, { "/hotkeys/Snap2Display", "" } }
        << Action([](ScriptedPreferences &p) {
               p.selectRow("lstShortcuts", 7);
               QCOMPARE(p.get<QLineEdit>("txtHotKey")->text(), QString("Z"));
               QVERIFY(p.get<QCheckBox>("chkAltKey")->isChecked());
               QVERIFY(!p.get<QCheckBox>("chkCtrlKey")->isChecked());
               p.click("chkShift");
           })
        << QVariantMap { { "/hotkeys/Snap1Display", "Alt+Shift+Z" },
               { "/hotkeys/Snap2Display", "" }, { "/hotkeys/SnapActiveWindow", "" } };
}

void TestPreferences::applyStoresTheControls()
{
    QFETCH(QVariantMap, before);
    QFETCH(Action, act);
    QFETCH(QVariantMap, expected);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        store()->SetValue(it.key(), it.value());
    // Open comes after the seeding, so the dialog shows the seeded values.
    m_dialog->Open();
    act(*m_dialog);
    // Apply only writes when enabled, so each row's act must change at least one control.
    m_dialog->click("btnApply");
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(store()->Value(it.key()).toString(), it.value().toString());
}

// The first session closes with OK while Keep is unchecked; the second reopens, shows "0" in the
// count, and changes chkConfirmOnExit only to enable Apply, which then writes that 0.
void TestPreferences::keepUncheckedThenRefilledStoresZero()
{
    store()->SetValue("KEEP_MEMO_COUNT", 7);
    m_dialog->Open();
    m_dialog->check("chkKeepMemo", false);
    QVERIFY(!m_dialog->get<QLineEdit>("txtKeepMemoCount")->isEnabled());
    m_dialog->click("btnOK");

    m_dialog->Open();
    QCOMPARE(m_dialog->get<QLineEdit>("txtKeepMemoCount")->text(), QString("0"));
    m_dialog->check("chkConfirmOnExit", false);
    m_dialog->click("btnApply");
    QCOMPARE(store()->Value("KEEP_MEMO_COUNT").toInt(), 0);
}

void TestPreferences::applyDisablesItselfEmitsAndStores()
{
    // The spy exists before Open, so any emission during the test is counted.
    QSignalSpy applied(m_dialog.get(), &Preferences::OnSettingsApply);
    m_dialog->Open();
    auto *apply = m_dialog->get<QPushButton>("btnApply");
    // A freshly opened dialog has nothing changed, so Apply starts disabled.
    QVERIFY(!apply->isEnabled());
    m_dialog->check("chkConfirmOnExit", false);
    m_dialog->check("chkSingInAtStart");
    QVERIFY(apply->isEnabled());
    m_dialog->click("btnApply");
    QVERIFY(!apply->isEnabled());
    QCOMPARE(applied.count(), 1);
    // What the main window reads when it reloads its configuration.
    const SettingsProvider::SETTINGS settings = store()->GetSettings();
    QCOMPARE(settings.confirmAtExit, false);
    QCOMPARE(settings.signInAtRun, true);
}

// Cancel hides the dialog without writing or emitting; OK hides it, writes like Apply, and emits
// OnSettingsApply once.
void TestPreferences::okWritesLikeApplyAndCancelWritesNothing()
{
    QSignalSpy applied(m_dialog.get(), &Preferences::OnSettingsApply);
    m_dialog->Open();
    m_dialog->check("chkDisplaySecWarnings", false);
    m_dialog->click("btnCancel");
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(store()->Value("DISPLAY_WARNINGS").toBool(), true);
    QCOMPARE(applied.count(), 0);

    m_dialog->Open();
    // Reopening reloads from the store, so the unchecking before Cancel is gone.
    QVERIFY(m_dialog->get<QCheckBox>("chkDisplaySecWarnings")->isChecked());
    m_dialog->check("chkDisplaySecWarnings", false);
    m_dialog->click("btnOK");
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(store()->Value("DISPLAY_WARNINGS").toBool(), false);
    QCOMPARE(applied.count(), 1);
}

void TestPreferences::enabledStates_data()
{
    QTest::addColumn<Action>("act");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    // Each row lists widgets that must be enabled and widgets that must be disabled after act runs
    // on a freshly opened dialog.
    QTest::newRow("reminders None") << Action([](ScriptedPreferences &p) {
        p.check("radioNone");
        p.check("radioNone_2");
    }) << QStringList() << QStringList { "cmbStopReminderTimeOut", "cmbMemoReminderTimeout" };
    // Turning the snapshot popup off disables its time, sound choices and browsing, yet btnPlay
    // stays enabled.
    QTest::newRow("snapshot notification off")
        << Action([](ScriptedPreferences &p) { p.check("chkEnablePopup", false); })
        << QStringList { "btnPlay" }
        << QStringList { "txtPopupTime", "radioSoundOff", "radionSoundDefault", "radionOwnSound",
               "btnBrowse" };
    QTest::newRow("sound off") << Action([](ScriptedPreferences &p) { p.check("radioSoundOff"); })
                               << QStringList { "txtPopupTime" }
                               << QStringList { "btnPlay", "btnBrowse" };
    QTest::newRow("own sound") << Action([](ScriptedPreferences &p) { p.check("radionOwnSound"); })
                               << QStringList { "btnPlay", "btnBrowse" } << QStringList();
}

void TestPreferences::enabledStates()
{
    QFETCH(Action, act);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    m_dialog->Open();
    act(*m_dialog);
    for (const QString &name : qAsConst(enabled))
        QVERIFY2(m_dialog->get<QWidget>(qPrintable(name))->isEnabled(), qPrintable(name));
    for (const QString &name : qAsConst(disabled))
        QVERIFY2(!m_dialog->get<QWidget>(qPrintable(name))->isEnabled(), qPrintable(name));
    // The sound path is read-only in every row; it changes only through browsing.
    QVERIFY(m_dialog->get<QLineEdit>("txtSoundPath")->isReadOnly());
}

// path is the chain of item texts from a top-level item down; page is the expected stack index
// once the last item is clicked.
void TestPreferences::navigation_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("page");
    QTest::newRow("General") << QStringList { "General" } << 0;
    QTest::newRow("Time tracking") << QStringList { "General", "Time tracking" } << 1;
    QTest::newRow("Snapshots") << QStringList { "General", "Time tracking", "Snapshots" } << 2;
    // Clicking "Advanced" alone leaves page 2 showing, which is why the test starts from
    // Snapshots.
    QTest::newRow("Advanced changes nothing") << QStringList { "Advanced" } << 2;
    QTest::newRow("Advanced General") << QStringList { "Advanced", "General" } << 3;
    QTest::newRow("Appearance") << QStringList { "Advanced", "Appearance" } << 4;
    QTest::newRow("Hotkeys") << QStringList { "Advanced", "Hotkeys" } << 5;
}

void TestPreferences::navigation()
{
    QFETCH(QStringList, path);
    QFETCH(int, page);
    m_dialog->Open();
    auto *tree = m_dialog->get<QTreeWidget>("treeWidget");
    auto *pages = m_dialog->get<QStackedWidget>("optionsWidget");
    // Start from the Snapshots page, so "no change" is visible.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
    QCOMPARE(pages->currentIndex(), 2);

    QTreeWidgetItem *item = nullptr;
    for (const QString &text : qAsConst(path)) {
        // Searches top-level items first, then the children of the item just matched; the first
        // exact text match wins.
        const int count = item ? item->childCount() : tree->topLevelItemCount();
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem *candidate = item ? item->child(i) : tree->topLevelItem(i);
            if (candidate->text(0) == text)
                next = candidate;
        }
        QVERIFY2(next, qPrintable(text));
        item = next;
    }
    const QRect rect = tree->visualItemRect(item);
    // A real mouse click on the item's center exercises the click path; visualItemRect is empty
    // for an item that is not shown, so the item must be visible.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(pages->currentIndex(), page);
}

void TestPreferences::appearanceElementIsolation_data()
{
    // window indexes cmbWindowSelect, element is the list text, the two flags say which buttons
    // are enabled, and changedKeys must differ after Apply; e.g. "Memo (active)" changes its color
    // plus three font keys, while "Messages" has no color key.
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("fontEnabled");
    QTest::addColumn<bool>("colorEnabled");
    QTest::addColumn<QStringList>("changedKeys");
    QTest::newRow("Group cursor background") << 0 << "Group cursor background" << false << true
                                             << QStringList { "GroupCursorBackground" };
    QTest::newRow("Memo (active)") << 0 << "Memo (active)" << true << true
                                   << QStringList { "MemoActiveFontColor", "MemoActiveFontName",
                                          "MemoActiveFontSize", "MemoActiveFontItalic" };
    QTest::newRow("Messages") << 1 << "Messages" << true << false
                              << QStringList { "ChatMessagesFontName", "ChatMessagesFontSize",
                                     "ChatMessagesFontItalic" };
    QTest::newRow("Incoming Message")
        << 1 << "Incoming Message" << false << true << QStringList { "ChatIncomingMessagesColor" };
}

void TestPreferences::appearanceElementIsolation()
{
    QFETCH(int, window);
    QFETCH(QString, element);
    QFETCH(bool, fontEnabled);
    QFETCH(bool, colorEnabled);
    QFETCH(QStringList, changedKeys);
    const QSettings::SettingsMap before = appearance();
    m_dialog->Open();
    m_dialog->choose("cmbWindowSelect", window);
    auto *list = m_dialog->get<QListWidget>("colorListWidget");
    // The element text must match exactly one row.
    const QList<QListWidgetItem *> found = list->findItems(element, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    m_dialog->selectRow("colorListWidget", list->row(found.first()));
    QCOMPARE(m_dialog->get<QPushButton>("btnFont")->isEnabled(), fontEnabled);
    QCOMPARE(m_dialog->get<QPushButton>("btnTextColor")->isEnabled(), colorEnabled);

    // Scripted answers are set after selection; only enabled buttons are clicked, so each row
    // changes only what its element allows.
    m_dialog->color = QColor("#123456");
    m_dialog->font = QFont("DejaVu Serif", 15);
    m_dialog->font.setItalic(true);
    // Without this, ChooseFont reports a cancelled dialog even though a font is set.
    m_dialog->fontChosen = true;
    if (fontEnabled)
        m_dialog->click("btnFont");
    if (colorEnabled)
        m_dialog->click("btnTextColor");
    if (colorEnabled)
        QCOMPARE(list->currentItem()->foreground().color(), QColor("#123456"));
    if (fontEnabled)
        QCOMPARE(list->currentItem()->font().pointSize(), 15);
    m_dialog->click("btnApply");

    const QSettings::SettingsMap after = appearance();
    // The set of keys stays the same: nothing is added or removed.
    QCOMPARE(after.keys(), before.keys());
    // Every key outside changedKeys must keep its value, proving the edit touched only the
    // selected element.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (changedKeys.contains(it.key()))
            QVERIFY2(after.value(it.key()) != it.value(), qPrintable(it.key()));
        else
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    }
}

void TestPreferences::cancelledColorChangesNothing()
{
    const QSettings::SettingsMap before = appearance();
    m_dialog->Open();
    m_dialog->selectRow("colorListWidget", 1);
    m_dialog->color = QColor(); // cancelled
    m_dialog->click("btnTextColor");
    // A cancelled color marks nothing as changed, so Apply stays disabled; chkStartMinim gives
    // Apply something to write.
    QVERIFY(!m_dialog->get<QPushButton>("btnApply")->isEnabled());
    m_dialog->check("chkStartMinim");
    m_dialog->click("btnApply");
    QCOMPARE(appearance(), before);
    QCOMPARE(store()->Value("/appreance/UserNameActiveFontColor").toString(), QString("#000000"));
}

// Reset values appear in the controls at once but reach the store only on Apply: the popup time
// goes from 30 to 5 and the OpenMemo key to empty.
void TestPreferences::resetAllShowsTheResetValues()
{
    store()->SetValue("CONFIRM_AT_EXIT", false);
    store()->SetValue("POPUP_TIMEOUT", 30);
    store()->SetValue("/hotkeys/OpenMemo", "Ctrl+M");
    m_dialog->Open();
    QCOMPARE(m_dialog->get<QLineEdit>("txtPopupTime")->text(), QString("30"));
    m_dialog->click("btnResetAllSettings");
    QVERIFY(m_dialog->get<QCheckBox>("chkConfirmOnExit")->isChecked());
    QCOMPARE(m_dialog->get<QLineEdit>("txtPopupTime")->text(), QString("5"));
    QVERIFY(m_dialog->get<QPushButton>("btnApply")->isEnabled());
    m_dialog->click("btnApply");
    QCOMPARE(store()->Value("CONFIRM_AT_EXIT").toBool(), true);
    QCOMPARE(store()->Value("POPUP_TIMEOUT").toInt(), 5);
    QCOMPARE(store()->Value("/hotkeys/OpenMemo").toString(), QString());
}

void TestPreferences::playCopiesTheSoundIntoThePrivateFolder()
{
    // The copy is removed first, so its existence afterwards proves that playing created it.
    const QString copy = PopupSound::CopyFolder() + "/popup_sound.wav";
    QFile::remove(copy);
    m_dialog->Open();
    m_dialog->check("radionSoundDefault");
    m_dialog->click("btnPlay");
    QVERIFY(QFileInfo::exists(copy));
    QVERIFY(!QFileInfo::exists(QDir::tempPath() + "/popup_sound.wav")
        || QDir::tempPath() == PopupSound::CopyFolder());
    // 0x077 masks the group and other permission bits; none may be set, so the folder is reachable
    // only by its owner.
    QCOMPARE(QFileInfo(PopupSound::CopyFolder()).permissions() & 0x077, QFile::Permissions());
}

void TestPreferences::loggingSwitch()
{
    QSignalSpy requested(m_dialog.get(), &Preferences::StopStartLoggingRequest);
    m_dialog->Open();
    auto *button = m_dialog->get<QPushButton>("btnStopStartLogging");
    QCOMPARE(button->text(), QString("Stop logging"));
    m_dialog->click("btnStopStartLogging");
    QCOMPARE(button->text(), QString("Start logging"));
    m_dialog->click("btnStopStartLogging");
    QCOMPARE(button->text(), QString("Stop logging"));
    // One StopStartLoggingRequest per click, while the label alternates.
    QCOMPARE(requested.count(), 2);
}

// The hotkey row shown on Open is OpenTeamRoom; btnReset writes an empty value immediately,
// without Apply, clears the field and modifiers, and still enables Apply.
void TestPreferences::hotKeyReset()
{
    store()->SetValue("/hotkeys/OpenTeamRoom", "Ctrl+Alt+T");
    m_dialog->Open();
    QCOMPARE(m_dialog->get<QLineEdit>("txtHotKey")->text(), QString("T"));
    m_dialog->click("btnReset");
    QCOMPARE(store()->Value("/hotkeys/OpenTeamRoom").toString(), QString());
    QCOMPARE(m_dialog->get<QLineEdit>("txtHotKey")->text(), QString());
    QVERIFY(!m_dialog->get<QCheckBox>("chkCtrlKey")->isChecked());
    QVERIFY(m_dialog->get<QPushButton>("btnApply")->isEnabled());
}

void TestPreferences::desktopShortcutsNote()
{
    auto fake = std::make_unique<FakeGlobalHotKeys>();
    FakeGlobalHotKeys *keys = fake.get();
    // The fake stays installed after this test, which the following test relies on; keys stays
    // valid because the instance now owns it.
    GlobalHotKeys::SetInstance(std::move(fake));
    m_dialog->Open();
    auto *note = m_dialog->get<QLabel>("lblDesktopShortcuts");
    // While grabbing succeeds the note is hidden, but it carries an accessible name all the same.
    QVERIFY(note->isHidden());
    QVERIFY(!note->accessibleName().isEmpty());

    // The desktop refuses the keys while the dialog is open; the note names what to bind.
    keys->SetGrabsKeys(false);
    QVERIFY(!note->isHidden());
    QVERIFY(note->text().contains("desktop's own keyboard shortcut settings"));
    QVERIFY(note->text().contains("kestrelworkshop-client --memo"));
    QVERIFY(note->text().contains("kestrelworkshop-client --snap"));
    m_dialog->close();
    m_dialog->Open();
    // The note survives close and reopen while grabbing still fails, and hides as soon as grabbing
    // works.
    QVERIFY(!note->isHidden());
    keys->SetGrabsKeys(true);
    QVERIFY(note->isHidden());
    // The screenshots that follow show the note.
    keys->SetGrabsKeys(false);
}

// Grabs each page of the stack into KW_BUILD_DIR/screenshots as preferences-page0.png onward.
void TestPreferences::screenshots()
{
    const QString folder = qEnvironmentVariable("KW_BUILD_DIR") + "/screenshots";
    QVERIFY(QDir().mkpath(folder));
    store()->SetValue("/hotkeys/OpenMemo", "Ctrl+Alt+M");
    m_dialog->Open();
    auto *pages = m_dialog->get<QStackedWidget>("optionsWidget");
    auto *tree = m_dialog->get<QTreeWidget>("treeWidget");
    QTreeWidgetItem *general = tree->topLevelItem(0), *advanced = tree->topLevelItem(1);
    // Tree items in page order 0 to 5: General, Time tracking, Snapshots, then the three children
    // of Advanced.
    const QList<QTreeWidgetItem *> items { general, general->child(0), general->child(0)->child(0),
        advanced->child(0), advanced->child(1), advanced->child(2) };
    for (int page = 0; page < pages->count(); ++page) {
        tree->setCurrentItem(items[page]);
        QCOMPARE(pages->currentIndex(), page);
        // On the hotkeys page, row 2 is selected so the seeded "Ctrl+Alt+M" shortcut shows.
        if (page == 5)
            m_dialog->selectRow("lstShortcuts", 2);
        QVERIFY(m_dialog->grab().save(QString("%1/preferences-page%2.png").arg(folder).arg(page)));
    }
}

KW_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
