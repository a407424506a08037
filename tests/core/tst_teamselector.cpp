#include "sessionfixture.h"
#include "teamselector.h"
#include "testmain.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

// Choosing a team and tracking on or off for it, with the menu, team box and button of a form
// but without the window.
class TestTeamSelector : public QObject
{
    Q_OBJECT

    struct Fixture : SessionFixture
    {
        Fixture()
            : selector(session, roster, misc, log)
        {
            QList<RosterManager::ROSTER_GROUP> teams;
            for (const auto &t : QList<QPair<int, QString>> {
                     { 7, "Alpha" }, { 9, "Beta" }, { 11, "Gamma & Co" } }) {
                RosterManager::ROSTER_GROUP team;
                team.roomId = t.first;
                team.name = t.second;
                teams << team;
                teamBox.addItem(t.second);
            }
            roster.SetGroups(teams, true);
            selector.SetWidgets({ &teamsMenu, &teamBox, &timeButton, &trackingEntry });
            selector.TeamsLoaded(teams);
            session.SignIn("ann");
        }

        QStringList Checked() const
        {
            QStringList names;
            for (const QAction *a : teamsMenu.actions()) {
                if (a->isChecked())
                    names << TeamsMenu::TeamName(a);
            }
            return names;
        }

        QAction *Entry(const QString &team) const
        {
            for (QAction *a : teamsMenu.actions()) {
                if (TeamsMenu::TeamName(a) == team)
                    return a;
            }
            return nullptr;
        }

        RosterManager roster;
        QMenu teamsMenu;
        QComboBox teamBox;
        QPushButton timeButton;
        QAction trackingEntry { nullptr };
        TeamSelector selector;
    };

    std::unique_ptr<Fixture> f;

    void StartAlpha()
    {
        f->selector.Toggle();
        QVERIFY(f->session.IsTracking());
        f->session.SetMemo("Work", 0);
    }

private slots:
    void initTestCase()
    {
        RestAPI::SetOnlineTest([] { return true; });
        SettingsProvider::Instance()->GetSettings();
        SessionFixture::Set("/service/ApiUrl", "https://127.0.0.1:9");
        SessionFixture::Set("ENABLE_SNAPSHOTS", true);
    }

    void init() { f = std::make_unique<Fixture>(); }
    void cleanup() { f.reset(); }

    void toggleStartsForTheBoxTeamAndStops()
    {
        QSignalSpy refused(&f->selector, &TeamSelector::StartRefused);
        f->teamBox.setCurrentIndex(1);
        f->selector.Toggle();
        QVERIFY(f->session.IsTracking());
        QCOMPARE(f->misc.TeamId(), 9);
        QCOMPARE(f->Checked(), QStringList { "Beta" });
        QVERIFY(f->misc.Tray().IsTracking());
        // Starting again while tracking changes nothing.
        f->selector.StartTracking();
        QVERIFY(f->session.IsTracking());
        f->selector.Toggle();
        QVERIFY(!f->session.IsTracking());
        QVERIFY(!f->misc.Tray().IsTracking());
        QCOMPARE(refused.count(), 0);
    }

    void emptyTeamBoxRefusesTheStart()
    {
        QSignalSpy refused(&f->selector, &TeamSelector::StartRefused);
        f->teamBox.clear();
        f->selector.StartTracking();
        QVERIFY(!f->session.IsTracking());
        QCOMPARE(refused.count(), 1);
        QVERIFY(!f->misc.Tray().IsTracking());
        QVERIFY(f->Checked().isEmpty());
    }

    void changeTeam_data()
    {
        QTest::addColumn<QString>("team");
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<int>("teamId");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<bool>("stopNotice");
        QTest::newRow("other team") << "Beta" << true << 9 << QStringList { "Beta" } << false;
        QTest::newRow("with &") << "Gamma & Co" << true << 11 << QStringList { "Gamma & Co" }
                                << false;
        QTest::newRow("tracked team") << "Alpha" << false << -1 << QStringList() << true;
        QTest::newRow("no team") << "" << false << -1 << QStringList() << true;
        QTest::newRow("unknown team") << "Delta" << true << 7 << QStringList { "Alpha" } << false;
    }
    void changeTeam()
    {
        QFETCH(QString, team);
        QFETCH(bool, tracking);
        QFETCH(int, teamId);
        QFETCH(QStringList, checked);
        QFETCH(bool, stopNotice);
        StartAlpha();
        f->selector.ChangeTeam(team);
        QCOMPARE(f->session.IsTracking(), tracking);
        QCOMPARE(f->misc.TeamId(), teamId);
        QCOMPARE(f->Checked(), checked);
        QCOMPARE(f->LogText().contains("Try to show time tracking stop message"), stopNotice);
    }

    void menuEntrySelectsItsTeam()
    {
        QAction *entry = f->Entry("Gamma & Co");
        QVERIFY(entry);
        entry->setChecked(true);
        emit f->teamsMenu.triggered(entry);
        QVERIFY(f->session.IsTracking());
        QCOMPARE(f->misc.TeamName(), QString("Gamma & Co"));
        QCOMPARE(f->misc.TeamId(), 11);
        QCOMPARE(f->Checked(), QStringList { "Gamma & Co" });
    }

    void uncheckedMenuEntryStops()
    {
        StartAlpha();
        QAction *entry = f->Entry("Alpha");
        entry->setChecked(false);
        emit f->teamsMenu.triggered(entry);
        QVERIFY(!f->session.IsTracking());
        QVERIFY(f->Checked().isEmpty());
        for (const QAction *a : f->misc.Tray().TeamsMenu()->actions())
            QVERIFY(!a->isChecked());
    }

    void teamsLoaded_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("tracking keeps its team") << true << QStringList { "Alpha" };
        QTest::newRow("not tracking") << false << QStringList();
    }
    void teamsLoaded()
    {
        QFETCH(bool, tracking);
        QFETCH(QStringList, checked);
        if (tracking)
            StartAlpha();
        const QList<QAction *> menuEntries = f->teamsMenu.actions();
        const QList<QAction *> trayEntries = f->misc.Tray().TeamsMenu()->actions();
        f->selector.TeamsLoaded(f->roster.GetGroups());
        // The same teams again: both menus keep their entries.
        QCOMPARE(f->teamsMenu.actions(), menuEntries);
        QCOMPARE(f->misc.Tray().TeamsMenu()->actions(), trayEntries);
        QCOMPARE(f->teamsMenu.actions().size(), 3);
        QCOMPARE(f->misc.Tray().TeamsMenu()->actions().size(), 3);
        QCOMPARE(f->Checked(), checked);
        QVERIFY(f->timeButton.isEnabled());
        QVERIFY(f->LogText().contains("Read tems from API object - ok"));

        f->selector.TeamsLoaded({});
        QVERIFY(f->teamsMenu.actions().isEmpty());
        QVERIFY(f->misc.Tray().TeamsMenu()->actions().isEmpty());
        QVERIFY(!f->timeButton.isEnabled());
    }

    void renamedTeamReachesBothMenus()
    {
        StartAlpha();
        QList<RosterManager::ROSTER_GROUP> teams = f->roster.GetGroups();
        teams[1].name = "Beta & Sons";
        f->selector.TeamsLoaded(teams);
        QVERIFY(f->Entry("Beta & Sons"));
        QVERIFY(!f->Entry("Beta"));
        QStringList tray;
        for (const QAction *a : f->misc.Tray().TeamsMenu()->actions())
            tray << a->text();
        QCOMPARE(tray, (QStringList { "Alpha", "Beta & Sons", "Gamma & Co" }));
        // The tracked team stays checked.
        QCOMPARE(f->Checked(), QStringList { "Alpha" });
    }

    void enableTracking()
    {
        for (bool enable : { false, true }) {
            f->selector.EnableTracking(enable);
            QCOMPARE(f->timeButton.isEnabled(), enable);
            QCOMPARE(f->trackingEntry.isEnabled(), enable);
            QCOMPARE(f->misc.Tray().Entry(TrayIcon::EntryTracking)->isEnabled(), enable);
        }
    }

    void clearTeamStopsTracking()
    {
        StartAlpha();
        f->selector.ClearTeam();
        QVERIFY(!f->session.IsTracking());
        QVERIFY(!f->misc.Tray().IsTracking());
        QVERIFY(f->Checked().isEmpty());
    }
};

KW_TEST_MAIN(TestTeamSelector)
#include "tst_teamselector.moc"
