/*
 * Tests RosterView over one team, Alpha in room 7, holding the online member 501 and the offline
 * member 502. The WebLinks opener records URLs in opened instead of opening them. The fixture
 * fills the roster and hands the list and team box to the view, and each case starts from a
 * Redraw. Rows are found by room and member id, with -1 for a team row, and a missing row gives
 * -1. The cases cover the row buttons and menu, the current row, the tray's show-offline and
 * group-by-team options, collapsing and Clear.
 */
#include "actionlog.h"
#include "listwidgetmanager.h"
#include "rosterroles.h"
#include "rosterview.h"
#include "testmain.h"
#include "trayicon.h"
#include "weblinks.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>

// The roster list's rows, buttons and menu over a small roster, without the window.
class TestRosterView : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // links is declared before view and view last, so the view receives built objects; the
        // second link callback ignores its URL.
        Fixture()
            : links([this](const QString &url) { opened << url; }, [](const QString &) {})
            , view(roster, listManager, links, tray, log)
        {
            log.SetPath(dir.filePath("action.log"));
            log.SetEnabled(true);
            RosterManager::ROSTER_GROUP team;
            team.roomId = 7;
            team.name = "Alpha";
            team.membersLoaded = true;
            team.members << Member(501, "Omar Example", RosterManager::STATUS_ONLINE)
                         << Member(502, "Pia Example", RosterManager::STATUS_OFFLINE);
            roster.SetGroups({ team }, true);
            view.SetWidgets(&list, &teamBox);
        }

        static RosterManager::ROSTER_ITEM Member(
            int id, const QString &name, RosterManager::STATUS status)
        {
            RosterManager::ROSTER_ITEM member;
            member.memberId = id;
            member.roomId = 7;
            member.fullName = name;
            // The user name is the lower-cased first word: "Omar Example" gives "omar".
            member.userName = name.section(' ', 0, 0).toLower();
            member.status = status;
            return member;
        }

        int Row(int memberId) { return ListWidgetManager::FindRow(&list, 7, memberId); }

        QTemporaryDir dir;
        QStringList opened;
        RosterManager roster;
        ListWidgetManager listManager;
        TrayIcon tray;
        ActionLog log;
        QListWidget list;
        QComboBox teamBox;
        WebLinks links;
        RosterView view;
    };

    std::unique_ptr<Fixture> f;

private slots:
    void init()
    {
        f = std::make_unique<Fixture>();
        f->view.Redraw();
    }
    void cleanup() { f.reset(); }

    void rowButtons_data()
    {
        QTest::addColumn<RosterDelegate::BUTTON_TYPES>("button");
        QTest::addColumn<int>("memberId");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("conversationWith");
        QTest::newRow("work diary")
            << RosterDelegate::BUTTON_WORK_DIARY << 501 << "Work_Diary.php?ID=501&Room_ID=7" << -1;
        QTest::newRow("chat") << RosterDelegate::BUTTON_CHAT << 501 << QString() << 501;
        // A team row or an id not in the roster, such as 999, opens nothing and emits no
        // conversation.
        QTest::newRow("chat on a team row") << RosterDelegate::BUTTON_CHAT << -1 << QString() << -1;
        QTest::newRow("chat with a member gone")
            << RosterDelegate::BUTTON_CHAT << 999 << QString() << -1;
    }
    void rowButtons()
    {
        QFETCH(RosterDelegate::BUTTON_TYPES, button);
        QFETCH(int, memberId);
        QFETCH(QString, url);
        QFETCH(int, conversationWith);
        QSignalSpy conversation(&f->view, &RosterView::ConversationWith);
        // The delegate's click signal is emitted directly, as a click on the row's button would.
        emit f->view.Delegate()->OnItemClickAction(7, memberId, button, QPoint(5, 5));
        QCOMPARE(f->opened.size(), url.isEmpty() ? 0 : 1);
        if (!url.isEmpty())
            QVERIFY2(f->opened.first().endsWith(url), qPrintable(f->opened.first()));
        QCOMPARE(conversation.count(), conversationWith == -1 ? 0 : 1);
        if (conversationWith != -1) {
            const auto member = conversation.first().first().value<RosterManager::ROSTER_ITEM>();
            QCOMPARE(member.memberId, conversationWith);
        }
    }

    void rowMenu()
    {
        QSignalSpy conversation(&f->view, &RosterView::ConversationWithCurrent);
        f->list.setCurrentRow(f->Row(501));
        f->view.OnItemMenuRequest(7, 501, RosterDelegate::BUTTON_MENU, QPoint(5, 5));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The menu has two actions: the first asks for a conversation with the current row, the
        // second opens the work diary.
        QCOMPARE(menu->actions().size(), 2);
        menu->actions().at(0)->trigger();
        QCOMPARE(conversation.count(), 1);
        menu->actions().at(1)->trigger();
        QCOMPARE(f->opened.size(), 1);
        QVERIFY(f->opened.first().endsWith("Work_Diary.php?ID=501&Room_ID=7"));
        // Closed so the popup does not stay open into the next case.
        menu->hide();
    }

    void currentRow_data()
    {
        QTest::addColumn<int>("memberId");
        QTest::addColumn<bool>("isMember");
        QTest::newRow("member") << 501 << true;
        QTest::newRow("team") << -1 << false;
    }
    void currentRow()
    {
        QFETCH(int, memberId);
        QFETCH(bool, isMember);
        // With no current row there is no member and opening the work diary does nothing.
        QVERIFY(!f->view.CurrentMember());
        f->view.OpenCurrentWorkDiary();
        QVERIFY(f->opened.isEmpty());
        f->list.setCurrentRow(f->Row(memberId));
        const auto member = f->view.CurrentMember();
        QCOMPARE(bool(member), isMember);
        if (member)
            QCOMPARE(member->fullName, QString("Omar Example"));
        // Both a member row and a team row open one URL here.
        f->view.OpenCurrentWorkDiary();
        QCOMPARE(f->opened.size(), 1);
    }

    void redrawFollowsTheTrayOptions()
    {
        QVERIFY(f->Row(501) >= 0);
        // Offline members are hidden until the tray's show-offline entry is checked.
        QCOMPARE(f->Row(502), -1);
        f->tray.Entry(TrayIcon::EntryShowOffline)->setChecked(true);
        f->view.ShowOfflineChanged();
        QVERIFY(f->Row(502) >= 0);
        QVERIFY(f->Row(-1) >= 0);
        f->tray.Entry(TrayIcon::EntryGroupByTeam)->setChecked(false);
        f->view.Redraw();
        // Without grouping by team, the team row goes but the member rows stay.
        QCOMPARE(f->Row(-1), -1);
        QVERIFY(f->Row(501) >= 0);
    }

    void collapseAndExpand()
    {
        f->view.CollapseAll();
        // Collapsing hides member rows but keeps the team row.
        QCOMPARE(f->Row(501), -1);
        QVERIFY(f->Row(-1) >= 0);
        f->view.ExpandAll();
        QVERIFY(f->Row(501) >= 0);
    }

    void clearEmptiesListBoxAndRoster()
    {
        f->teamBox.addItem("Alpha");
        f->view.Clear();
        // Clear empties the list, the team box and the roster's groups.
        QCOMPARE(f->list.count(), 0);
        QCOMPARE(f->teamBox.count(), 0);
        QVERIFY(f->roster.GetGroups().isEmpty());
    }
};

KW_TEST_MAIN(TestRosterView)
#include "tst_rosterview.moc"
