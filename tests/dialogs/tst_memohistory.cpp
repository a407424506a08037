/*
 * Checks how the settings store keeps the memo history as one text value under PREV_MEMO: entries
 * of memo, TAB, company and FF, oldest first. Tests write that text directly with Store and read
 * it back either parsed through GetMemoHistory or raw through Stored. Between those steps they
 * drive AddMemo, the company lookups and SwapMemos. init empties the history, so each test starts
 * from nothing.
 */
#include "settingsprovider.h"
#include "testmain.h"

using Entries = QList<QPair<QString, QString>>; // memo, company

namespace {

const QString TAB(QChar(0x09));
const QString FF(QChar(0x0C));

QString Stored()
{
    return SettingsProvider::Instance()->Value("PREV_MEMO").toString();
}

void Store(const QString &text)
{
    SettingsProvider::Instance()->SetValue("PREV_MEMO", text);
}

// Joins entries in the stored format, always with a final FF, which is the form that writes are
// compared against.
QString TextOf(const Entries &entries)
{
    QString text;
    for (const auto &e : entries)
        text += e.first + TAB + e.second + FF;
    return text;
}

// Reduces each parsed entry to a memo and company pair so that whole lists compare with QCOMPARE.
Entries History()
{
    Entries result;
    const QList<SettingsProvider::MEMO_ENTRY> history
        = SettingsProvider::Instance()->GetMemoHistory();
    for (const auto &e : history)
        result.append({ e.memo, e.company });
    return result;
}

// Ten entries m0..m9, alternating between two companies.
Entries Ten()
{
    Entries entries;
    for (int i = 0; i < 10; ++i)
        entries.append({ QString("m%1").arg(i), i % 2 ? "Zeta" : "Acme" });
    return entries;
}

} // namespace

class TestMemoHistory : public QObject
{
    Q_OBJECT

private slots:
    void init() { Store(QString()); }

    void writesTheDocumentedFormat()
    {
        SettingsProvider *s = SettingsProvider::Instance();
        s->AddMemo("fix login", "Acme", 10);
        s->AddMemo("write tests", "Zeta", 10);
        s->AddMemo("review", "Acme", 10);
        // Three adds with room for ten simply append, so the raw text lists them in call order.
        const QByteArray expected = "fix login\tAcme\x0c"
                                    "write tests\tZeta\x0c"
                                    "review\tAcme\x0c";
        QCOMPARE(Stored().toUtf8(), expected);
    }

    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Entries>("entries");
        // Parsing is lenient: a missing final FF still ends an entry, empty pieces between FFs are
        // dropped, a piece without TAB becomes both memo and company, only the first TAB splits,
        // and line breaks stay in the memo.
        QTest::newRow("empty") << QString() << Entries {};
        QTest::newRow("canonical") << "a" + TAB + "X" + FF + "b" + TAB + "Y" + FF
                                   << Entries { { "a", "X" }, { "b", "Y" } };
        QTest::newRow("no final form feed") << "a" + TAB + "X" << Entries { { "a", "X" } };
        QTest::newRow("empty pieces dropped")
            << FF + FF + "a" + TAB + "X" + FF + FF << Entries { { "a", "X" } };
        QTest::newRow("no tab: memo and company")
            << "lonely" + FF << Entries { { "lonely", "lonely" } };
        QTest::newRow("split at the first tab")
            << "a" + TAB + "X" + TAB + "Y" + FF << Entries { { "a", "X" + TAB + "Y" } };
        QTest::newRow("multi-line memo")
            << "line 1\nline 2" + TAB + "X" + FF << Entries { { "line 1\nline 2", "X" } };
    }
    void parses()
    {
        QFETCH(QString, text);
        QFETCH(Entries, entries);
        Store(text);
        QCOMPARE(History(), entries);
        // After GetSettings reloads, the list of previous memos has one item per parsed entry.
        SettingsProvider::Instance()->GetSettings();
        QCOMPARE(SettingsProvider::Instance()->GetPreviousMemos().size(), entries.size());
    }

    void companyOperations()
    {
        SettingsProvider *s = SettingsProvider::Instance();
        Store(TextOf({ { "a", "Acme" }, { "b", "Zeta" }, { "c", "Acme" }, { "a", "Zeta" } }));
        // GetCompanyMemos keeps stored order, giving a then c for the first company.
        // FindCompanyMemo counts within that company's entries, so c is 1. FindMemo counts in the
        // whole history, so the second company's a is entry 3.
        const auto acme = s->GetCompanyMemos("Acme");
        QCOMPARE(acme.size(), 2);
        QCOMPARE(acme[0].memo, QString("a"));
        QCOMPARE(acme[1].memo, QString("c"));
        QCOMPARE(s->FindCompanyMemo("Acme", "c"), 1);
        QCOMPARE(s->FindCompanyMemo("Acme", "b"), -1);
        QCOMPARE(s->FindMemo("Zeta", "a"), 3);
        QCOMPARE(s->FindMemo("Nobody", "a"), -1);
        QCOMPARE(s->GetCompanyMemo("Zeta", 1).memo, QString("a"));
        // An index before or past that company's entries gives an entry with an empty memo and an
        // empty company.
        for (int n : { -1, 2 }) {
            const auto outside = s->GetCompanyMemo("Acme", n);
            QVERIFY(outside.memo.isEmpty() && outside.company.isEmpty());
        }
    }

    void addMemoKeepCount_data()
    {
        QTest::addColumn<Entries>("before");
        QTest::addColumn<int>("keep");
        QTest::addColumn<Entries>("after");

        // Ten are stored with keep 10, so m0, the oldest, is dropped and the new memo appended.
        Entries tenPlusNew = Ten().mid(1);
        tenPlusNew.append(qMakePair(QString("new"), QString("Acme")));
        QTest::newRow("keep 10, ten stored: oldest goes") << Ten() << 10 << tenPlusNew;

        Entries nine = Ten().mid(0, 9);
        Entries ninePlusNew = nine;
        ninePlusNew.append(qMakePair(QString("new"), QString("Acme")));
        QTest::newRow("keep 10, nine stored: grows") << nine << 10 << ninePlusNew;

        QTest::newRow("keep 1") << Entries { { "old", "Zeta" } } << 1
                                << Entries { { "new", "Acme" } };
        // A keep count of 0 behaves as 1.
        QTest::newRow("keep 0 keeps one")
            << Entries { { "old", "Zeta" } } << 0 << Entries { { "new", "Acme" } };
        QTest::newRow("keep 0, empty history") << Entries {} << 0 << Entries { { "new", "Acme" } };
        // Lowering keep to 3 still drops only one entry per add, so ten stored stay ten.
        QTest::newRow("keep lowered: no shrinking") << Ten() << 3 << tenPlusNew;
        // Duplicates are matched on memo and company together.
        QTest::newRow("same memo, other company is new")
            << Entries { { "new", "Zeta" } } << 10
            << Entries { { "new", "Zeta" }, { "new", "Acme" } };
    }
    void addMemoKeepCount()
    {
        QFETCH(Entries, before);
        QFETCH(int, keep);
        QFETCH(Entries, after);
        Store(TextOf(before));
        SettingsProvider::Instance()->AddMemo("new", "Acme", keep);
        QCOMPARE(History(), after);
        QCOMPARE(Stored(), TextOf(after));
    }

    void knownMemoSwapsWithTheLatest()
    {
        Store(TextOf({ { "a", "Acme" }, { "b", "Acme" }, { "c", "Zeta" }, { "d", "Acme" } }));
        // A known memo is not appended: it trades places with the latest, d, so c keeps its place
        // and the keep count of 2 removes nothing.
        SettingsProvider::Instance()->AddMemo("b", "Acme", 2);
        QCOMPARE(History(),
            (Entries { { "a", "Acme" }, { "d", "Acme" }, { "c", "Zeta" }, { "b", "Acme" } }));
    }

    void knownLatestMemoRewritesCanonically()
    {
        Store("x" + TAB + "Acme"); // no final form feed
        // Re-adding the latest memo still rewrites the text, which now ends in FF.
        SettingsProvider::Instance()->AddMemo("x", "Acme", 10);
        QCOMPARE(Stored(), "x" + TAB + "Acme" + FF);
    }

    void controlCharactersBecomeSpaces()
    {
        SettingsProvider *s = SettingsProvider::Instance();
        // TAB and FF in either field become spaces before storing, and the second add matches the
        // cleaned entry and adds nothing.
        s->AddMemo("a" + TAB + "b" + FF + "c", "Ac" + TAB + "me", 10);
        QCOMPARE(Stored(), "a b c" + TAB + "Ac me" + FF);
        s->AddMemo("a" + TAB + "b" + FF + "c", "Ac" + TAB + "me", 10); // the same entry again
        QCOMPARE(History(), (Entries { { "a b c", "Ac me" } }));
    }

    void swapOutsideTheListChangesNothing()
    {
        const Entries entries { { "a", "X" }, { "b", "Y" } };
        Store(TextOf(entries));
        SettingsProvider *s = SettingsProvider::Instance();
        // Index 5 is past the two entries, and writing the history back shows the swap left them
        // as they were.
        s->SwapMemos(0, 5);
        s->WriteMemoHistory(s->GetMemoHistory());
        QCOMPARE(History(), entries);
    }
};

KW_TEST_MAIN(TestMemoHistory)
#include "tst_memohistory.moc"
