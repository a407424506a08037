/*
 * Drives the memo dialog through its child widgets, found by object name, against a settings store
 * reset before every test. init writes a known baseline for the history, remind mode, keep flag,
 * keep count and Return behaviour, then builds a fresh dialog, and cleanup destroys it, so no
 * dialog state carries over between tests. Each test seeds the history as memo-TAB-company-FF
 * entries and opens the dialog for a company. It then acts on the editor, the combo boxes or the
 * buttons, and checks the signals, the widgets and what was written back to the store.
 */
#include "kwresources.h"
#include "memo.h"
#include "settingsprovider.h"
#include "testmain.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

const QString TAB(QChar(0x09));
const QString FF(QChar(0x0C));

SettingsProvider *Settings()
{
    return SettingsProvider::Instance();
}

// Builds one stored history entry; joined entries form the stored text oldest first, so the last
// one joined counts as the latest.
QString Entry(const QString &memo, const QString &company)
{
    return memo + TAB + company + FF;
}

} // namespace

// The memo dialog against a throw-away settings store.
class TestMemoDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<Memo> m_memo;

    // Each accessor looks the widget up on the current dialog, which init replaces before every
    // test.
    QPlainTextEdit *editor() const { return m_memo->findChild<QPlainTextEdit *>("txtMemo"); }
    QComboBox *previous() const { return m_memo->findChild<QComboBox *>("cmbPrevious"); }
    QComboBox *remind() const { return m_memo->findChild<QComboBox *>("cmbRemindMode"); }
    QPushButton *button(const char *name) const { return m_memo->findChild<QPushButton *>(name); }

    // The user is set before showing, and the wait for exposure lets the later focus and
    // visibility checks see a real window.
    void open(const QString &company = "Acme")
    {
        m_memo->SetUserInfo("jdoe", company);
        m_memo->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_memo.get()));
    }

private slots:
    void initTestCase()
    {
        KwInitResources();
        Settings()->GetSettings(); // first run writes the defaults
    }

    // These values are written before the dialog is built: empty history, remind mode 4 (the fifth
    // item, never), keeping on with 10 entries, and Return confirming.
    void init()
    {
        Settings()->SetValue("PREV_MEMO", QString());
        Settings()->SetValue("REMIND_MODE", 4);
        Settings()->SetValue("KEEP_PREV_MEMO", true);
        Settings()->SetValue("KEEP_MEMO_COUNT", 10);
        Settings()->SetValue("MEMO_ENTER_ACTION", true);
        m_memo = std::make_unique<Memo>();
    }
    void cleanup() { m_memo.reset(); }

    void formTexts()
    {
        QCOMPARE(m_memo->windowTitle(), QString("Memo - KestrelWorkshop Team Room"));
        QStringList items;
        for (int i = 0; i < remind()->count(); ++i)
            items << remind()->itemText(i);
        QCOMPARE(items,
            QStringList({ "in 15 minutes", "in 30 minutes", "in 1 hour", "in 2 hours", "never" }));
        // Markup in the name and an ampersand in the company must stay literal, so the name label
        // is plain text and the company label keeps the ampersand unchanged.
        m_memo->SetUserInfo("<b>jdoe</b>", "Acme & Co");
        QCOMPARE(m_memo->findChild<QLabel *>("lblUserName")->textFormat(), Qt::PlainText);
        QCOMPARE(m_memo->findChild<QLabel *>("lblUserCompany")->text(), QString("Acme & Co"));
    }

    void populates_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("listEnabled");
        // Only another company's memo is stored, so nothing is shown: the editor is empty and the
        // list is disabled.
        QTest::newRow("none") << Entry("other", "Zeta") << QString() << QStringList() << false;
        // One own memo fills the editor as the latest and leaves nothing for the list.
        QTest::newRow("one") << Entry("only", "Acme") + Entry("other", "Zeta") << "only"
                             << QStringList() << false;
        // The last own entry, latest, fills the editor; the others are listed newest first, the
        // other company's entry is skipped, and the two-line memo is cut to its first line plus
        // three dots.
        QTest::newRow("three") << Entry("first", "Acme") + Entry("other", "Zeta")
                + Entry("alpha\nbeta", "Acme") + Entry("latest", "Acme")
                               << "latest" << QStringList({ "alpha...", "first" }) << true;
    }
    void populates()
    {
        QFETCH(QString, history);
        QFETCH(QString, editor);
        QFETCH(QStringList, items);
        QFETCH(bool, listEnabled);
        Settings()->SetValue("PREV_MEMO", history);
        // A non-default remind mode shows that the combo box is set from the store.
        Settings()->SetValue("REMIND_MODE", 2);
        open();
        QCOMPARE(this->editor()->toPlainText(), editor);
        QStringList shown;
        for (int i = 0; i < previous()->count(); ++i)
            shown << previous()->itemText(i);
        QCOMPARE(shown, items);
        QCOMPARE(previous()->isEnabled(), listEnabled);
        QCOMPARE(remind()->currentIndex(), 2);
        // Focus is only required when the offscreen platform actually activated the window.
        QVERIFY(this->editor()->hasFocus() || !m_memo->isActiveWindow());
    }

    void emptyCompanyChangesNothing()
    {
        Settings()->SetValue("PREV_MEMO", Entry("a", "Acme") + Entry("b", "Acme"));
        open();
        editor()->setPlainText("typed");
        m_memo->hide();
        // An empty company leaves the dialog as it was: the typed text stays and the list still
        // holds the one older memo.
        open(QString());
        QCOMPARE(editor()->toPlainText(), QString("typed"));
        QCOMPARE(previous()->count(), 1);
    }

    void choosingAPreviousMemo()
    {
        Settings()->SetValue("PREV_MEMO",
            Entry("first", "Acme") + Entry("alpha\nbeta", "Acme") + Entry("latest", "Acme"));
        open();
        editor()->setPlainText("unsaved typing");
        // List index 1 is the older memo, first, and choosing it drops the unsaved typing; index 0
        // is listed as alpha... but restores the full two-line memo.
        previous()->setCurrentIndex(1);
        QCOMPARE(editor()->toPlainText(), QString("first"));
        previous()->setCurrentIndex(0);
        QCOMPARE(editor()->toPlainText(), QString("alpha\nbeta"));
    }

    void okEmitsTheDelay_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("delay");
        // Each delay is the interval in milliseconds, for example 15 × 60 × 1000 = 900000; never
        // and no selection (-1) both give 0, and -1 is still stored as the remind mode.
        QTest::newRow("in 15 minutes") << 0 << 900000;
        QTest::newRow("in 30 minutes") << 1 << 1800000;
        QTest::newRow("in 1 hour") << 2 << 3600000;
        QTest::newRow("in 2 hours") << 3 << 7200000;
        QTest::newRow("never") << 4 << 0;
        QTest::newRow("no entry") << -1 << 0;
    }
    void okEmitsTheDelay()
    {
        QFETCH(int, index);
        QFETCH(int, delay);
        open();
        QSignalSpy changed(m_memo.get(), &Memo::MemoIsChanged);
        editor()->setPlainText("write tests");
        remind()->setCurrentIndex(index);
        button("btnOk")->click();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toString(), QString("write tests"));
        QCOMPARE(changed[0][1].toInt(), delay);
        // OK writes the chosen index back, so the next dialog opens with the same remind mode.
        QCOMPARE(Settings()->Value("REMIND_MODE").toInt(), index);
        QVERIFY(!m_memo->isVisible());
    }

    void okStoresTheHistory_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        const QString one = Entry("old", "Acme");
        // A new memo is appended as the latest. Retyping the latest or confirming empty text
        // leaves the store as it was, and with keeping off nothing is stored. A known older memo
        // trades places with the latest, so b stays in the middle.
        QTest::newRow("new memo") << true << one << "new" << one + Entry("new", "Acme");
        QTest::newRow("unchanged text") << true << one << "old" << one;
        QTest::newRow("empty text") << true << one << "" << one;
        QTest::newRow("keeping off") << false << one << "new" << one;
        QTest::newRow("known memo moves to the latest")
            << true << Entry("a", "Acme") + Entry("b", "Acme") + Entry("c", "Acme") << "a"
            << Entry("c", "Acme") + Entry("b", "Acme") + Entry("a", "Acme");
    }
    void okStoresTheHistory()
    {
        QFETCH(bool, keep);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        Settings()->SetValue("KEEP_PREV_MEMO", keep);
        Settings()->SetValue("PREV_MEMO", before);
        open();
        QSignalSpy changed(m_memo.get(), &Memo::MemoIsChanged);
        editor()->setPlainText(typed);
        button("btnOk")->click();
        QCOMPARE(changed.count(), 1);
        // The signal carries the typed text even when it is empty or not stored.
        QCOMPARE(changed[0][0].toString(), typed);
        QCOMPARE(Settings()->Value("PREV_MEMO").toString(), after);
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("canceled");
        QTest::addColumn<QString>("restored");
        // Only the empty store expects the cancel signal; another company's memo suppresses it
        // although the editor is restored to empty, and with an own memo the editor falls back to
        // it.
        QTest::newRow("no memo, no history") << QString() << "Acme" << true << QString();
        QTest::newRow("a memo") << Entry("mine", "Acme") << "Acme" << false << "mine";
        QTest::newRow("no memo, history of another team")
            << Entry("theirs", "Zeta") << "Acme" << false << QString();
    }
    void cancel()
    {
        QFETCH(QString, history);
        QFETCH(QString, company);
        QFETCH(bool, canceled);
        QFETCH(QString, restored);
        Settings()->SetValue("PREV_MEMO", history);
        open(company);
        QSignalSpy canceledSpy(m_memo.get(), &Memo::MemoIsCanceled);
        QSignalSpy changed(m_memo.get(), &Memo::MemoIsChanged);
        editor()->setPlainText("typing that is thrown away");
        button("btnCancel")->click();
        QCOMPARE(canceledSpy.count(), canceled ? 1 : 0);
        // Cancel never confirms and never writes the history.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(editor()->toPlainText(), restored);
        QVERIFY(!m_memo->isVisible());
        QCOMPARE(Settings()->Value("PREV_MEMO").toString(), history);
    }

    void escapeCancelsToo()
    {
        open();
        // With the empty history from init, Escape takes the path that emits the cancel signal.
        QSignalSpy canceled(m_memo.get(), &Memo::MemoIsCanceled);
        QTest::keyClick(m_memo.get(), Qt::Key_Escape);
        QCOMPARE(canceled.count(), 1);
        QVERIFY(!m_memo->isVisible());
    }

    void returnKey_data()
    {
        QTest::addColumn<bool>("enterAction");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("confirms");
        // With Return confirming, Return and Shift+Return confirm but keypad Enter inserts a line;
        // with it off, Return and Shift+Return insert a line and only Ctrl+Return confirms.
        QTest::newRow("on: Return") << true << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("on: Shift+Return")
            << true << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true;
        QTest::newRow("off: Return")
            << false << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("off: Ctrl+Return")
            << false << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        QTest::newRow("off: Shift+Return")
            << false << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
        QTest::newRow("on: keypad Enter")
            << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
    }
    void returnKey()
    {
        QFETCH(bool, enterAction);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, confirms);
        Settings()->SetValue("MEMO_ENTER_ACTION", enterAction);
        open();
        QSignalSpy changed(m_memo.get(), &Memo::MemoIsChanged);
        editor()->setPlainText("memo");
        // The cursor goes to the end so any inserted line break follows the text and the
        // startsWith check holds.
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClick(editor(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(changed.count(), confirms ? 1 : 0);
        if (confirms) {
            QCOMPARE(changed[0][0].toString(), QString("memo"));
            QVERIFY(!m_memo->isVisible());
        } else {
            QVERIFY(editor()->toPlainText().startsWith("memo"));
            QVERIFY(editor()->toPlainText().size() > 4); // a line break went in
        }
    }
};

KW_TEST_MAIN(TestMemoDialog)
#include "tst_memodialog.moc"
