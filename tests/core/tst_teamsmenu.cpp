/*
 * Drives TeamsMenu against a bare QMenu: each case fills it with Rebuild from team lists made by
 * Teams, marks a team with CheckTeam, and reads the result back through the menu's actions and
 * TeamsMenu::TeamName. Rebuild's return value is compared with the list it was given, so the tests
 * also pin that it hands back the ids and names it lists. Checked gives the checked names in menu
 * order, so a case can tell which team, if any, is still checked after a refresh.
 */
#include "teamsmenu.h"
#include "testmain.h"

#include <QMenu>

// The "Select team" entries: names with "&", the checked team across a rebuild, checking by id.
class TestTeamsMenu : public QObject
{
    Q_OBJECT

    static QList<RosterManager::ROSTER_GROUP> Teams(const QList<QPair<int, QString>> &list)
    {
        // Turns (room id, name) pairs into roster groups in the same order; only roomId and name
        // are set, the other fields keep their defaults.
        QList<RosterManager::ROSTER_GROUP> teams;
        for (const auto &t : list) {
            RosterManager::ROSTER_GROUP team;
            team.roomId = t.first;
            team.name = t.second;
            teams << team;
        }
        return teams;
    }

    static QStringList Checked(const QMenu &menu)
    {
        QStringList names;
        // Walks the entries in menu order and keeps the checked ones; an empty result means
        // nothing is checked.
        for (const QAction *a : menu.actions()) {
            if (a->isChecked())
                names << TeamsMenu::TeamName(a);
        }
        return names;
    }

    // The starting list. "R&D" holds an ampersand, so the tests can see it escaped in the shown
    // text but kept single in the team name.
    const QList<QPair<int, QString>> m_list { { 1, "R&D" }, { 2, "Sales" } };

private slots:
    void rebuildKeepsServiceNames()
    {
        QMenu menu;
        TeamsMenu teams(&menu);
        // On an empty menu Rebuild returns the teams it now lists, which here equal m_list.
        QCOMPARE(teams.Rebuild(Teams(m_list), false), m_list);
        QCOMPARE(menu.actions().size(), 2);
        // The shown text doubles the ampersand so Qt does not read it as a mnemonic, while
        // TeamName gives back the name with one.
        QCOMPARE(menu.actions().at(0)->text(), QString("R&&D"));
        QCOMPARE(TeamsMenu::TeamName(menu.actions().at(0)), QString("R&D"));
        QVERIFY(menu.actions().at(0)->isCheckable());
        QVERIFY(menu.isEnabled());
    }

    void rebuildKeepsCheckedTeam_data()
    {
        QTest::addColumn<bool>("keepChecked");
        QTest::addColumn<QStringList>("checked");
        // R&D stays checked although it moves from first to second place.
        QTest::newRow("kept") << true << QStringList { "R&D" };
        QTest::newRow("dropped") << false << QStringList();
    }
    void rebuildKeepsCheckedTeam()
    {
        QFETCH(bool, keepChecked);
        QFETCH(QStringList, checked);
        QMenu menu;
        TeamsMenu teams(&menu);
        teams.Rebuild(Teams(m_list), false);
        teams.CheckTeam(1);
        // The team moved to another place in the list.
        teams.Rebuild(Teams({ { 2, "Sales" }, { 1, "R&D" } }), keepChecked);
        QCOMPARE(Checked(menu), checked);
    }

    void rebuildKeepsEntriesOfTheSameTeams_data()
    {
        using TeamList = QList<QPair<int, QString>>;
        QTest::addColumn<TeamList>("next");
        QTest::addColumn<bool>("keepChecked");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QStringList>("checked");
        const TeamList same { { 1, "R&D" }, { 2, "Sales" } };
        // Same ids and names: the old QAction objects stay whether or not the check is kept.
        QTest::newRow("same, check kept") << same << true << true << QStringList { "R&D" };
        QTest::newRow("same, check dropped") << same << false << true << QStringList();
        // With keepChecked true the check goes by name: team 1 renamed loses it, while a new id 3
        // that carries the name R&D gets it.
        QTest::newRow("renamed") << TeamList { { 1, "R&D Lab" }, { 2, "Sales" } } << true << false
                                 << QStringList();
        QTest::newRow("other id") << TeamList { { 3, "R&D" }, { 2, "Sales" } } << true << false
                                  << QStringList { "R&D" };
        // Adding or dropping a team rebuilds the entries, yet R&D, still present, stays checked.
        QTest::newRow("new team") << TeamList { { 1, "R&D" }, { 2, "Sales" }, { 3, "Ops" } } << true
                                  << false << QStringList { "R&D" };
        QTest::newRow("one gone") << TeamList { { 1, "R&D" } } << true << false
                                  << QStringList { "R&D" };
    }
    // A refresh that brings the teams the menu lists leaves its entries alone.
    void rebuildKeepsEntriesOfTheSameTeams()
    {
        using TeamList = QList<QPair<int, QString>>;
        QFETCH(TeamList, next);
        QFETCH(bool, keepChecked);
        QFETCH(bool, kept);
        QFETCH(QStringList, checked);
        QMenu menu;
        TeamsMenu teams(&menu);
        teams.Rebuild(Teams(m_list), false);
        teams.CheckTeam(1);
        // Pointers to the entries before the refresh; comparing them afterwards tells whether the
        // same QAction objects were reused.
        const QList<QAction *> before = menu.actions();
        QCOMPARE(teams.Rebuild(Teams(next), keepChecked), next);
        QCOMPARE(menu.actions() == before, kept);
        QStringList names;
        // Every entry, reused or new, must stay checkable and show the names of next in the same
        // order.
        for (const QAction *a : menu.actions()) {
            names << TeamsMenu::TeamName(a);
            QVERIFY(a->isCheckable());
        }
        QStringList expected;
        for (const auto &t : next)
            expected << t.second;
        QCOMPARE(names, expected);
        QCOMPARE(Checked(menu), checked);
        QVERIFY(menu.isEnabled());
    }

    void checkTeamById_data()
    {
        QTest::addColumn<int>("teamId");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("one") << 2 << QStringList { "Sales" };
        // Both -1 and an unknown id clear the check set on team 1 rather than leaving it.
        QTest::newRow("none") << -1 << QStringList();
        QTest::newRow("unknown") << 9 << QStringList();
    }
    void checkTeamById()
    {
        QFETCH(int, teamId);
        QFETCH(QStringList, checked);
        QMenu menu;
        TeamsMenu teams(&menu);
        teams.Rebuild(Teams(m_list), false);
        // Team 1 is checked first, so each row also shows that CheckTeam moves or clears an
        // earlier check.
        teams.CheckTeam(1);
        teams.CheckTeam(teamId);
        QCOMPARE(Checked(menu), checked);
    }

    void noTeamsDisablesMenu()
    {
        QMenu menu;
        TeamsMenu teams(&menu);
        teams.Rebuild(Teams(m_list), false);
        // An empty list empties the menu and disables it even with keepChecked true; the Rebuild
        // before it makes sure there were entries to remove.
        QVERIFY(teams.Rebuild({}, true).isEmpty());
        QVERIFY(menu.actions().isEmpty());
        QVERIFY(!menu.isEnabled());
    }
};

KW_TEST_MAIN(TestTeamsMenu)
#include "tst_teamsmenu.moc"
