// Roster rows from the model and the refresh procedures that patch or rebuild them.

#include "kwresources.h"
#include "listwidgetmanager.h"
#include "rosterdelegate.h"
#include "rosterroles.h"
#include "rosterrow.h"
#include "rostersample.h"
#include "testmain.h"

#include <QComboBox>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>

using namespace rostersample;

namespace {

const int Marker = 999; // set on a row to tell a patched row from a rebuilt one

// "G<room>" for a group row, "<room>:<member>" for a member row.
QStringList Rows(const QListWidget &list)
{
    QStringList rows;
    for (int i = 0; i < list.count(); ++i) {
        const QList<int> ids = ListWidgetManager::RowIds(list.item(i));
        // RowIds gives one id for a team row and room plus member for a member row, so its size
        // tells the kinds apart: {1} becomes "G1" and {1, 101} becomes "1:101".
        rows << (ids.size() == 1 ? QString("G%1").arg(ids.at(0))
                                 : QString("%1:%2").arg(ids.at(0)).arg(ids.at(1)));
    }
    return rows;
}

// The roles the painter reads, as it sees them (pictures by identity).
QVariantList Look(const QListWidgetItem *item)
{
    QVariantList look;
    const int roles[] = { 1, 2, 3, 7, 8, 10, 11, 12, 50, 61, 62, 64, 65, 66, 67, 68, 69, 70, 71, 72,
        74, 76, 77, 83, 85, 86, 87, 90, 621, 711, 712, 713, 714 };
    for (int role : roles) {
        const QVariant value = item->data(role);
        // Pixmaps are compared by cache key, so rows sharing one pixmap match while a separately
        // made copy does not.
        if (value.userType() == QMetaType::QPixmap)
            look << value.value<QPixmap>().cacheKey();
        else
            look << value;
    }
    // IsWorking is read as a bool, so an absent value and false compare equal.
    look << item->data(RosterRole::IsWorking).toBool();
    return look;
}

} // namespace

// init gives each test a new list, model, combo box and manager. All of them share the appearance
// that initTestCase reads once.
class TestListWidgetManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void redrawRows_data();
    void redrawRows();
    void memberRoles_data();
    void memberRoles();
    void groupRoles();
    void statusTexts_data();
    void statusTexts();
    void sameShapePatchesInPlace();
    void patchedRowLooksRedrawn_data();
    void patchedRowLooksRedrawn();
    void sameShapeTextsPatchInPlace_data();
    void sameShapeTextsPatchInPlace();
    void changedShapeRedraws();
    void ungroupedRefreshKeepsOneRowPerMember();
    void clickTogglesTeamKeepingPosition();
    void viewOptions();
    void avatarsLoaded();
    void snapshotsLoaded();
    void unchangedRefreshChangesNoRow();
    void rowsShareTheLook();
    void teamsCombo_data();
    void teamsCombo();

private:
    // Returns a reference into the list so tests can edit a team in place. An unknown room ends
    // the run through qFatal.
    Group &Team(QList<Group> &groups, int roomId);
    // Shows the list at 300 by 400 and waits until it is exposed, so scroll bars and mouse clicks
    // act on real geometry.
    void ShowLongList();

    RosterAppearance m_appearance;
    // Members are destroyed in reverse order of declaration, so the combo box and manager go
    // before the model and list they were given.
    std::unique_ptr<QListWidget> m_list;
    std::unique_ptr<RosterManager> m_model;
    std::unique_ptr<ListWidgetManager> m_manager;
    std::unique_ptr<QComboBox> m_combo;
};

void TestListWidgetManager::initTestCase()
{
    // Resources are registered before the appearance is read from settings, and the check below
    // confirms the chat picture was found.
    KwInitResources();
    m_appearance = RosterAppearance::FromSettings(SettingsProvider::Instance()->GetSettings());
    QVERIFY(!m_appearance.member.chatPicture.isNull());
    // Offline rows must look different from the others for the tests to tell them apart.
    m_appearance.member.offlineNameColor = QColor(120, 120, 120);
    m_appearance.member.offlineNameFont.italic = true;
    m_appearance.member.offlineNameFont.pointSize = 9;
    m_appearance.member.offlineStatusColor = QColor(80, 80, 80);
}

void TestListWidgetManager::init()
{
    // The list gets the roster delegate before the manager is attached, so every row is drawn by
    // it.
    m_list = std::make_unique<QListWidget>();
    m_list->setItemDelegate(new RosterDelegate(m_list.get()));
    m_model = std::make_unique<RosterManager>();
    m_combo = std::make_unique<QComboBox>();
    // The manager is given the list, model, combo box and appearance here. Each test can call
    // FullRedraw or a load right away.
    m_manager = std::make_unique<ListWidgetManager>();
    m_manager->SetListWidget(m_list.get());
    m_manager->SetModel(m_model.get());
    m_manager->SetTeamsComboBox(m_combo.get());
    m_manager->SetAppearance(m_appearance);
}

Group &TestListWidgetManager::Team(QList<Group> &groups, int roomId)
{
    for (Group &g : groups)
        if (g.roomId == roomId)
            return g;
    qFatal("no team %d", roomId);
}

void TestListWidgetManager::ShowLongList()
{
    m_list->resize(300, 400);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
}

// Demo's team 1 holds 101–104 with 104 offline, and team 2 holds 105, 101 and 106 with 106
// offline. Each row gives view options and the rows expected.
void TestListWidgetManager::redrawRows_data()
{
    QTest::addColumn<bool>("showGroups");
    QTest::addColumn<bool>("showOffline");
    QTest::addColumn<bool>("collapseFirst");
    QTest::addColumn<QStringList>("rows");
    // Grouped: each team row is followed by its visible members, and offline 104 and 106 are
    // hidden.
    QTest::newRow("grouped") << true << false << false
                             << QStringList { "G1", "1:101", "1:102", "1:103", "G2", "2:105",
                                    "2:101" };
    QTest::newRow("grouped with offline") << true << true << false
                                          << QStringList { "G1", "1:101", "1:102", "1:103", "1:104",
                                                 "G2", "2:105", "2:101", "2:106" };
    // A collapsed team keeps its team row but shows none of its members.
    QTest::newRow("grouped, first collapsed")
        << true << false << true << QStringList { "G1", "G2", "2:105", "2:101" };
    // Ungrouped: there are no team rows, and each member id appears once, at its first team. Ann's
    // second entry, 2:101, is left out.
    QTest::newRow("ungrouped: one row per person")
        << false << false << false << QStringList { "1:101", "1:102", "1:103", "2:105" };
    QTest::newRow("ungrouped with offline")
        << false << true << false
        << QStringList { "1:101", "1:102", "1:103", "1:104", "2:105", "2:106" };
    // Ungrouped ignores the expanded flags, so collapsed team 1 still lists its members.
    QTest::newRow("ungrouped lists collapsed teams")
        << false << false << true << QStringList { "1:101", "1:102", "1:103", "2:105" };
}

void TestListWidgetManager::redrawRows()
{
    QFETCH(bool, showGroups);
    QFETCH(bool, showOffline);
    QFETCH(bool, collapseFirst);
    QFETCH(QStringList, rows);
    QList<Group> groups = Demo();
    Team(groups, 1).expanded = !collapseFirst;
    // Passing false keeps the expanded flags given in the list, so the collapse set just above
    // reaches the model.
    m_model->SetGroups(groups, false);
    m_manager->SetShowGroups(showGroups);
    m_manager->SetShowOffline(showOffline);
    m_manager->FullRedraw();
    QCOMPARE(Rows(*m_list), rows);
    for (int i = 0; i < m_list->count(); ++i)
        QCOMPARE(ListWidgetManager::IsGroupRow(m_list->item(i)), rows.at(i).startsWith('G'));
    // FindRow looks a member up by room and id. Room 3 does not exist, so it returns -1.
    QCOMPARE(ListWidgetManager::FindRow(m_list.get(), 2, 105), rows.indexOf("2:105"));
    QCOMPARE(ListWidgetManager::FindRow(m_list.get(), 3, 105), -1);
}

// For each status: whether the row shows buttons, is dimmed, shows its memo, and takes the offline
// look.
void TestListWidgetManager::memberRoles_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<bool>("dimmed");
    QTest::addColumn<bool>("memo");
    QTest::addColumn<bool>("offlineLook");
    // Only the two tracking statuses and the cached one show the memo and are not dimmed. Every
    // status but offline shows buttons.
    QTest::newRow("online tracking") << 1 << true << false << true << false;
    QTest::newRow("dnd tracking") << 2 << true << false << true << false;
    QTest::newRow("online") << 4 << true << true << false << false;
    QTest::newRow("dnd") << 6 << true << true << false << false;
    QTest::newRow("offline") << 7 << false << true << false << true;
    QTest::newRow("cached") << 8 << true << false << true << false;
}

void TestListWidgetManager::memberRoles()
{
    QFETCH(int, status);
    QFETCH(bool, buttons);
    QFETCH(bool, dimmed);
    QFETCH(bool, memo);
    QFETCH(bool, offlineLook);
    // One team with one member, so after FullRedraw the member row is item 1, right after the team
    // row.
    Member m = MakeMember(3, 30, "Ann Carver", RosterManager::STATUS(status), "the memo", "09:12");
    m.avatar = Avatar(Qt::blue, "AC");
    m.activityPicture = ActivityPicture(Qt::green);
    m_model->SetGroups({ MakeGroup(3, "T", "D", { m }) }, false);
    // Offline must be shown, or the offline row would not exist and the count check would fail.
    m_manager->SetShowOffline(true);
    m_manager->FullRedraw();
    QCOMPARE(m_list->count(), 2);
    const QListWidgetItem *row = m_list->item(1);
    const RosterAppearance::MEMBER_APPEARANCE &a = m_appearance.member;

    QCOMPARE(row->data(RosterRole::IsGroup).toBool(), false);
    QCOMPARE(row->data(RosterRole::Text).toString(), QString("Ann Carver"));
    QCOMPARE(row->data(RosterRole::StatusText).toString(),
        ListWidgetManager::StatusText(RosterManager::STATUS(status)));
    QCOMPARE(row->data(RosterRole::TimeText).toString(), QString("09:12"));
    QCOMPARE(row->data(RosterRole::Picture).value<RosterPicture>(), m.avatar);
    QCOMPARE(row->data(RosterRole::ButtonsShown).toBool(), buttons);
    QCOMPARE(row->data(RosterRole::Dimmed).toBool(), dimmed);
    QCOMPARE(row->data(RosterRole::Memo).toString(), memo ? QString("the memo") : QString());
    // The menu picture is null exactly when the row takes the offline look.
    QCOMPARE(row->data(RosterRole::MenuPicture).value<QPixmap>().isNull(), offlineLook);
    QCOMPARE(row->data(RosterRole::TextColor).value<QColor>(),
        offlineLook ? a.offlineNameColor : a.nameColor);
    QCOMPARE(row->data(RosterRole::StatusColor).value<QColor>(),
        offlineLook ? a.offlineStatusColor
                    : ListWidgetManager::StatusColor(RosterManager::STATUS(status)));
    // The activity picture is never shown for an offline member.
    QCOMPARE(row->data(RosterRole::ActivityPicture).isValid(), !offlineLook);
    QCOMPARE(row->data(RosterRole::RowHeight).toInt(), a.rowHeight);
    QCOMPARE(row->data(RosterRole::TallRowHeight).toInt(), a.tallRowHeight);
    QCOMPARE(row->data(RosterRole::FontFamily).toString(),
        offlineLook ? a.offlineNameFont.family : a.nameFont.family);
    QCOMPARE(row->data(RosterRole::TimeFontSize).toInt(), a.timeFont.pointSize);
    QCOMPARE(row->data(RosterRole::MemoColor).value<QColor>(), a.memoColor);
}

void TestListWidgetManager::groupRoles()
{
    QList<Group> groups = Demo();
    Team(groups, 2).expanded = false;
    m_model->SetGroups(groups, false);
    m_manager->FullRedraw();
    const QListWidgetItem *first = m_list->item(0);
    // Team 2 is collapsed, so its team row is the last row in the list.
    const QListWidgetItem *second = m_list->item(m_list->count() - 1);
    QCOMPARE(first->data(RosterRole::Text).toString(),
        QString("Kestrel Core (Back office and billing)"));
    // An empty description still gets its parentheses.
    QCOMPARE(second->data(RosterRole::Text).toString(), QString("Field Apps ()"));
    // Team rows carry member id -1, and their height and background are checked against fixed
    // values.
    QCOMPARE(first->data(RosterRole::MemberId).toInt(), -1);
    QCOMPARE(first->data(RosterRole::RowHeight).toInt(), 30);
    QCOMPARE(first->data(RosterRole::BackgroundColor).value<QColor>(), QColor(0x32, 0x32, 0x32));
    // The expanded team shows the appearance's expanded picture and the collapsed team its
    // collapsed picture, compared by cache key, i.e. the same pixmap.
    QCOMPARE(first->data(RosterRole::Picture).value<QPixmap>().cacheKey(),
        m_appearance.group.expandedPicture.cacheKey());
    QCOMPARE(second->data(RosterRole::Picture).value<QPixmap>().cacheKey(),
        m_appearance.group.collapsedPicture.cacheKey());
    QCOMPARE(ListWidgetManager::RowIds(first), QList<int> { 1 });
}

// For each status: its text, colour and style sheet. Statuses 0 and 9 are outside the listed ones
// and get empty text, black, and a sheet with only the font.
void TestListWidgetManager::statusTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("sheet");
    const QColor green(115, 174, 34), brown(170, 116, 52), black(0, 0, 0);
    const QString greenSheet = "font: \"Myriad Pro\"; color: rgb(115,174,34);";
    const QString brownSheet = "font: \"Myriad Pro\"; color: rgb(170,116,52);";
    QTest::newRow("1") << 1 << "ONLINE" << green << greenSheet;
    QTest::newRow("2") << 2 << "DO NOT DISTURB" << brown << brownSheet;
    QTest::newRow("3") << 3 << "ONLINE - IDLE" << green << greenSheet;
    QTest::newRow("4") << 4 << "ONLINE" << green << greenSheet;
    QTest::newRow("5") << 5 << "ONLINE - IDLE" << green << greenSheet;
    QTest::newRow("6") << 6 << "DO NOT DISTURB" << brown << brownSheet;
    QTest::newRow("7") << 7 << "OFFLINE" << black << "font: \"Myriad Pro\"; color: rgb(0,0,0);";
    QTest::newRow("8") << 8 << "ONLINE - CACHED" << green << greenSheet;
    QTest::newRow("0") << 0 << "" << black << "font: \"Myriad Pro\";";
    QTest::newRow("9") << 9 << "" << black << "font: \"Myriad Pro\";";
}

void TestListWidgetManager::statusTexts()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(QString, sheet);
    const auto s = RosterManager::STATUS(status);
    QCOMPARE(ListWidgetManager::StatusText(s), text);
    QCOMPARE(ListWidgetManager::StatusColor(s), color);
    QCOMPARE(ListWidgetManager::StatusColor(s).alpha(), 255);
    QCOMPARE(ListWidgetManager::StatusStyleSheet(s), sheet);
}

// FirstLoad logs three entries and fills the combo box with one item per team, here 4.
void TestListWidgetManager::sameShapePatchesInPlace()
{
    ShowLongList();
    QSignalSpy log(m_manager.get(), &ListWidgetManager::ActionLogEntry);
    QList<Group> groups = Large(4, 20);
    m_manager->FirstLoad(groups);
    QCOMPARE(log.count(), 3);
    QCOMPARE(log.at(0).at(0).toString(), QString("First list load - read team members"));
    QCOMPARE(log.at(1).at(0).toString(), QString("Read team members - ok. Full roster readraw"));
    QCOMPARE(log.at(2).at(0).toString(), QString("Full readraw completed"));
    QCOMPARE(m_combo->count(), 4);

    // Each row's marker equals its index. After NextLoad, matching markers prove every row was
    // patched rather than rebuilt.
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setData(Marker, i);
    // The current row and scroll position are set so the checks below can prove a same-shape load
    // keeps them.
    m_list->setCurrentRow(40);
    m_list->verticalScrollBar()->setValue(m_list->verticalScrollBar()->maximum() / 2);
    const int scroll = m_list->verticalScrollBar()->value();
    QVERIFY(scroll > 0);

    // Same counts: a memo, a status and a new activity picture change.
    Member &changed = Team(groups, 2).members[4]; // member 25, online
    changed.status = RosterManager::STATUS_DND;
    changed.memo = "New memo";
    Member &starts = Team(groups, 3).members[1]; // member 42, online, no picture
    starts.isWorking = true;
    starts.status = RosterManager::STATUS_ONLINE_TRACKING;
    starts.memo = "Started";
    starts.activityPicture = ActivityPicture(Qt::red);
    // Clearing the log leaves only NextLoad's entries to count.
    log.clear();
    // Every team keeps its member count, so NextLoad takes the checking path instead of a redraw,
    // as the log entries below show.
    m_manager->NextLoad(groups);

    QCOMPARE(log.count(), 3);
    QCOMPARE(log.at(0).at(0).toString(), QString("Get next list load"));
    QCOMPARE(log.at(1).at(0).toString(), QString("Start checking for roster updates"));
    QCOMPARE(log.at(2).at(0).toString(), QString("Checking completed"));
    for (int i = 0; i < m_list->count(); ++i)
        QCOMPARE(m_list->item(i)->data(Marker).toInt(), i);
    QCOMPARE(m_list->currentRow(), 40);
    QCOMPARE(m_list->verticalScrollBar()->value(), scroll);

    // The patched row shows the do-not-disturb text and the brown status colour.
    const QListWidgetItem *row = m_list->item(ListWidgetManager::FindRow(m_list.get(), 2, 25));
    QCOMPARE(row->data(RosterRole::StatusText).toString(), QString("DO NOT DISTURB"));
    QCOMPARE(row->data(RosterRole::StatusColor).value<QColor>(), QColor(170, 116, 52));
    const QListWidgetItem *working = m_list->item(ListWidgetManager::FindRow(m_list.get(), 3, 42));
    QCOMPARE(working->data(RosterRole::IsWorking).toBool(), true);
    QCOMPARE(working->data(RosterRole::Memo).toString(), QString("Started"));
    QVERIFY(!working->data(RosterRole::ActivityPicture).value<QPixmap>().isNull());
    // The model follows the service.
    QCOMPARE(m_model->GetMember(2, 25).status, RosterManager::STATUS_DND);
    QCOMPARE(m_model->GetMember(2, 25).memo, QString("New memo"));
    QCOMPARE(m_model->GetMember(3, 42).isWorking, true);
}

// Each row gives the status before and after a same-shape load of the one member.
void TestListWidgetManager::patchedRowLooksRedrawn_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("online to offline") << 4 << 7;
    QTest::newRow("tracking to offline") << 1 << 7;
    QTest::newRow("offline to tracking") << 7 << 1;
    QTest::newRow("tracking to online") << 1 << 4;
    QTest::newRow("online to dnd") << 4 << 6;
    QTest::newRow("dnd tracking to tracking") << 2 << 1;
}

void TestListWidgetManager::patchedRowLooksRedrawn()
{
    QFETCH(int, from);
    QFETCH(int, to);
    // Like Large, a working status also gets an activity picture, so moving into or out of
    // tracking changes the picture as well.
    auto member = [](int status) {
        Member m = MakeMember(5, 50, "Ann", RosterManager::STATUS(status), "memo");
        m.avatar = Avatar(Qt::blue, "A");
        if (m.isWorking)
            m.activityPicture = ActivityPicture(Qt::green);
        return m;
    };
    m_manager->SetShowOffline(true);
    // One team with one member, so item 1 is the member row both after the patch and after the
    // redraw.
    m_manager->FirstLoad({ MakeGroup(5, "T", "D", { member(from) }) });
    const QList<Group> next = { MakeGroup(5, "T", "D", { member(to) }) };
    m_manager->NextLoad(next);
    const QVariantList patched = Look(m_list->item(1));
    // A row back from offline shows the shared name look again, holding none of its own.
    const bool own = to == RosterManager::STATUS_OFFLINE;
    // The qualified call bypasses the row's own data override and reads only values stored in the
    // row itself.
    for (int role : { RosterRole::TextColor, RosterRole::FontFamily, RosterRole::FontItalic })
        QCOMPARE(m_list->item(1)->QListWidgetItem::data(role).isValid(), own);
    // FullRedraw rebuilds the row from the model, and the patched row must look exactly the same.
    m_manager->FullRedraw();
    QCOMPARE(patched, Look(m_list->item(1)));
}

// Each row gives which text to change, the row it appears in, the role that shows it, and the text
// expected there.
void TestListWidgetManager::sameShapeTextsPatchInPlace_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("row"); // as Rows() names it
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("shown");
    // A team row shows "name (description)", so changing either part changes this one text.
    QTest::newRow("team name") << "team name" << "G1" << int(RosterRole::Text)
                               << "Kestrel Ops (Back office and billing)";
    QTest::newRow("team description") << "team description" << "G1" << int(RosterRole::Text)
                                      << "Kestrel Core (Billing only)";
    QTest::newRow("member name") << "member name" << "1:102" << int(RosterRole::Text)
                                 << "Bob Lind";
    QTest::newRow("member time") << "member time" << "1:102" << int(RosterRole::TimeText)
                                 << "10:06";
}

// Texts the service changed, with every team keeping its members, are patched into the rows
// (and the model and the team box) without a redraw, and look as a redraw would show them.
void TestListWidgetManager::sameShapeTextsPatchInPlace()
{
    QFETCH(QString, change);
    QFETCH(QString, row);
    QFETCH(int, role);
    QFETCH(QString, shown);
    QList<Group> groups = Demo();
    m_manager->SetShowOffline(true);
    m_manager->FirstLoad(groups);
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setData(Marker, i);
    if (change == "team name")
        Team(groups, 1).name = "Kestrel Ops";
    else if (change == "team description")
        Team(groups, 1).description = "Billing only";
    else if (change == "member name")
        Team(groups, 1).members[1].fullName = "Bob Lind";
    else
        Team(groups, 1).members[1].timeText = "10:06";
    // Spying on the list model's dataChanged shows which rows the load touched.
    QSignalSpy rowChanges(m_list->model(), &QAbstractItemModel::dataChanged);
    m_manager->NextLoad(groups);

    const int at = Rows(*m_list).indexOf(row);
    QVERIFY(at >= 0);
    for (int i = 0; i < m_list->count(); ++i)
        QCOMPARE(m_list->item(i)->data(Marker).toInt(), i);
    // At least one change must be signalled, and every change must start at the changed row alone.
    QVERIFY(rowChanges.count() > 0);
    for (const QList<QVariant> &changed : qAsConst(rowChanges))
        QCOMPARE(changed.at(0).toModelIndex().row(), at);
    QCOMPARE(m_list->item(at)->data(role).toString(), shown);
    // The model and the combo box's first item follow the new texts too; team 1 is first in both
    // lists.
    QCOMPARE(m_model->GetGroups().at(0).name, groups.at(0).name);
    QCOMPARE(m_model->GetGroups().at(0).description, groups.at(0).description);
    QCOMPARE(m_model->GetMember(1, 102).fullName, groups.at(0).members.at(1).fullName);
    QCOMPARE(m_model->GetMember(1, 102).timeText, groups.at(0).members.at(1).timeText);
    QCOMPARE(m_combo->itemText(0), groups.at(0).name);
    const QVariantList patched = Look(m_list->item(at));
    // The accessible name is compared too, so a patch must also keep it consistent with a redraw.
    const QString accessible = m_list->item(at)->data(RosterRole::AccessibleName).toString();
    m_manager->FullRedraw();
    QCOMPARE(patched, Look(m_list->item(at)));
    QCOMPARE(accessible, m_list->item(at)->data(RosterRole::AccessibleName).toString());
}

void TestListWidgetManager::changedShapeRedraws()
{
    QSignalSpy log(m_manager.get(), &ListWidgetManager::ActionLogEntry);
    QList<Group> groups = Demo();
    m_manager->SetShowOffline(true);
    m_manager->FirstLoad(groups);
    // Collapsing every team in the model and redrawing leaves only the two team rows.
    m_model->CollapseAll();
    m_manager->FullRedraw();
    QCOMPARE(Rows(*m_list), (QStringList { "G1", "G2" }));
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setData(Marker, 1);

    // Member 107 raises team 2's member count, so the shape changes and NextLoad must redraw.
    Team(groups, 2).members << MakeMember(2, 107, "Gus New", RosterManager::STATUS_ONLINE);
    log.clear();
    m_manager->NextLoad(groups);
    QCOMPARE(log.at(1).at(0).toString(),
        QString("Need full roster redraw. Read roster from API object"));
    QCOMPARE(log.at(2).at(0).toString(), QString("Start roster redraw"));
    QCOMPARE(log.at(3).at(0).toString(), QString("Roster readraw completed"));
    // Rebuilt rows, with every team expanded again.
    QVERIFY(!m_list->item(0)->data(Marker).isValid());
    // 2 team rows plus 4 members of team 1 and 4 of team 2 (105, 101, 106, 107). Every team is
    // expanded and offline members are shown.
    QCOMPARE(Rows(*m_list).size(), 2 + 4 + 4);
    QVERIFY(Rows(*m_list).contains("2:107"));
}

void TestListWidgetManager::ungroupedRefreshKeepsOneRowPerMember()
{
    m_manager->SetShowGroups(false);
    QList<Group> groups = Demo();
    m_manager->FirstLoad(groups);
    QCOMPARE(Rows(*m_list), (QStringList { "1:101", "1:102", "1:103", "2:105" }));
    // Ann's status changes in both teams; her one row follows the first team.
    Team(groups, 1).members[0].status = RosterManager::STATUS_DND_TRACKING;
    Team(groups, 2).members[1].status = RosterManager::STATUS_DND_TRACKING;
    m_manager->NextLoad(groups);
    // Ann's one row is still 1:101, and the row count is unchanged.
    QCOMPARE(Rows(*m_list), (QStringList { "1:101", "1:102", "1:103", "2:105" }));
    // Row 0 is Ann's row under team 1, and it shows her new status.
    QCOMPARE(m_list->item(0)->data(RosterRole::StatusText).toString(), QString("DO NOT DISTURB"));
}

void TestListWidgetManager::clickTogglesTeamKeepingPosition()
{
    ShowLongList();
    connect(m_list.get(), &QListWidget::clicked, m_manager.get(), &ListWidgetManager::RowClicked);
    m_manager->FirstLoad(Large(6, 10));
    // Large(6, 10) gives team 1 ids 1–10, team 2 ids 11–20, and team 3 ids 21–30. Member id -1
    // finds a team's own row, since team rows carry -1.
    const int second = ListWidgetManager::FindRow(m_list.get(), 2, -1);
    // Team 2's row is scrolled to the top, so a nonzero scroll value can show whether the click
    // keeps the position.
    m_list->scrollToItem(m_list->item(second), QAbstractItemView::PositionAtTop);
    const int scroll = m_list->verticalScrollBar()->value();
    QVERIFY(scroll > 0);

    // Clicking the second team's row collapses it; the row stays current, the list in place.
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {},
        m_list->visualItemRect(m_list->item(second)).center());
    QCOMPARE(m_model->GetGroup(2).expanded, false);
    QCOMPARE(m_list->currentRow(), second);
    QCOMPARE(ListWidgetManager::RowIds(m_list->currentItem()), QList<int> { 2 });
    QCOMPARE(m_list->verticalScrollBar()->value(), scroll);
    // Member 11, first of team 2, no longer has a row once the team is collapsed.
    QCOMPARE(ListWidgetManager::FindRow(m_list.get(), 2, 11), -1);

    // A member row click rebuilds the list but keeps the current row and position.
    const int member = ListWidgetManager::FindRow(m_list.get(), 3, 22);
    m_list->item(member)->setData(Marker, 1);
    const int before = m_list->verticalScrollBar()->value();
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {},
        m_list->visualItemRect(m_list->item(member)).topLeft() + QPoint(60, 45));
    // The marker is gone, so the member click rebuilt the rows, yet the current row and scroll
    // value are restored.
    QVERIFY(!m_list->item(member)->data(Marker).isValid());
    QCOMPARE(m_list->currentRow(), member);
    QCOMPARE(m_list->verticalScrollBar()->value(), before);

    // A team the model no longer has changes nothing.
    m_list->item(second)->setData(RosterRole::RoomId, 99);
    m_list->item(second)->setData(Marker, 1);
    m_manager->RowClicked(m_list->model()->index(second, 0));
    QVERIFY(m_list->item(second)->data(Marker).isValid());
}

void TestListWidgetManager::viewOptions()
{
    QSignalSpy log(m_manager.get(), &ListWidgetManager::ActionLogEntry);
    m_manager->FirstLoad(Demo());
    // Showing offline members redraws the list and logs the change, and member 104 now appears.
    m_manager->ChangeShowOffline(true);
    QCOMPARE(log.last().at(0).toString(), QString("Change offline users state in roster render"));
    QVERIFY(Rows(*m_list).contains("1:104"));
    m_manager->ChangeShowGroups(false);
    // Ungrouped with offline shown lists each member once, at the first team that holds them.
    QCOMPARE(Rows(*m_list), (QStringList { "1:101", "1:102", "1:103", "1:104", "2:105", "2:106" }));
    m_manager->ChangeShowGroups(true);
    // CollapseAll and ExpandAll act on the model and redraw. With offline shown, ExpandAll gives 2
    // team rows plus 4 and 3 members, 9 in all.
    m_manager->CollapseAll();
    QCOMPARE(Rows(*m_list), (QStringList { "G1", "G2" }));
    m_manager->ExpandAll();
    QCOMPARE(Rows(*m_list).size(), 9);
}

void TestListWidgetManager::avatarsLoaded()
{
    QList<Group> groups = Demo();
    m_manager->FirstLoad(groups);
    // The avatars answer: new avatars, no activity pictures, a changed memo.
    QList<Group> fresh = groups;
    for (Group &g : fresh)
        for (Member &m : g.members) {
            m.avatar = Avatar(Qt::darkCyan, "N");
            m.activityPicture = QPixmap();
        }
    Team(fresh, 1).members[0].memo = "Fresh memo";
    QSignalSpy log(m_manager.get(), &ListWidgetManager::ActionLogEntry);
    m_manager->AvatarsLoaded(fresh);

    QStringList lines;
    for (const QList<QVariant> &args : log)
        lines << args.at(0).toString();
    // AvatarsLoaded logs these steps in this order.
    QCOMPARE(lines,
        (QStringList { "Avatars for user's roster list was recieved", "Read current list",
            "Set current list from API object", "Copy avatars", "Copy screenshots", "Redraw roster",
            "Update avatars", "Turn avatars off" }));
    const QListWidgetItem *ann = m_list->item(ListWidgetManager::FindRow(m_list.get(), 1, 101));
    QCOMPARE(
        ann->data(RosterRole::Picture).value<RosterPicture>(), Team(fresh, 1).members[0].avatar);
    // Activity pictures survive the avatar refresh, in the row and in the model.
    QVERIFY(!ann->data(RosterRole::ActivityPicture).value<QPixmap>().isNull());
    QVERIFY(ann->data(RosterRole::IsWorking).toBool());
    const Member model = m_model->GetMember(1, 101);
    QCOMPARE(model.memo, QString("Fresh memo"));
    QCOMPARE(model.avatar, Team(fresh, 1).members[0].avatar);
    QVERIFY(!model.activityPicture.isNull());
    m_manager->FullRedraw();
    // After a full redraw the picture is still there, so the model kept it, not just the row.
    QVERIFY(!m_list->item(ListWidgetManager::FindRow(m_list.get(), 1, 101))
                 ->data(RosterRole::ActivityPicture)
                 .value<QPixmap>()
                 .isNull());
}

void TestListWidgetManager::snapshotsLoaded()
{
    QList<Group> groups = Demo();
    m_manager->FirstLoad(groups);
    QList<Group> fresh = groups;
    const RosterPicture newer = ActivityPicture(Qt::yellow);
    Team(fresh, 1).members[0].activityPicture = newer; // Ann had one: replaced
    // Cid's picture is empty in the fresh list, so he is expected to stop working.
    Team(fresh, 1).members[2].activityPicture = QPixmap(); // Cid had one: stopped working
    Member &bob = Team(fresh, 1).members[1];
    bob.activityPicture = ActivityPicture(Qt::red); // Bob had none: gets one
    bob.isWorking = true;
    m_manager->SnapshotsLoaded(fresh);

    auto row = [this](int room, int id) {
        return m_list->item(ListWidgetManager::FindRow(m_list.get(), room, id));
    };
    QCOMPARE(row(1, 101)->data(RosterRole::ActivityPicture).value<RosterPicture>(), newer);
    QCOMPARE(m_model->GetMember(1, 101).activityPicture, newer);
    QCOMPARE(
        row(1, 102)->data(RosterRole::ActivityPicture).value<RosterPicture>(), bob.activityPicture);
    QCOMPARE(m_model->GetMember(1, 102).activityPicture, bob.activityPicture);
    // Cid loses his picture and working flag, and his memo is cleared as well.
    const Member cid = m_model->GetMember(1, 103);
    QVERIFY(cid.activityPicture.isNull());
    QCOMPARE(cid.isWorking, false);
    QCOMPARE(cid.memo, QString());
    QCOMPARE(row(1, 103)->data(RosterRole::IsWorking).toBool(), false);
}

// A refresh that brings nothing new leaves every row and the teams box as they are.
void TestListWidgetManager::unchangedRefreshChangesNoRow()
{
    QList<Group> groups = Demo();
    m_manager->FirstLoad(groups);
    // The spies start after FirstLoad, so they count only what the two reloads below do.
    QSignalSpy rowChanges(m_list->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy comboResets(m_combo->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy label(m_manager.get(), &ListWidgetManager::TeamCountChanged);
    const int selected = m_combo->currentIndex();

    m_manager->NextLoad(groups);
    m_manager->SnapshotsLoaded(groups);
    QCOMPARE(rowChanges.count(), 0);
    QCOMPARE(comboResets.count(), 0);
    QCOMPARE(m_combo->currentIndex(), selected);
    // Across both calls exactly one team-count signal is emitted, while no row changes and the
    // combo box loses no item.
    QCOMPARE(label.count(), 1);

    // The same picture made anew counts as the same; another one changes its row only.
    QList<Group> fresh = groups;
    // A yellow picture differs from Ann's, so only her row changes, once.
    Team(fresh, 1).members[0].activityPicture = ActivityPicture(Qt::yellow);
    m_manager->SnapshotsLoaded(fresh);
    QCOMPARE(rowChanges.count(), 1);
    QCOMPARE(rowChanges.at(0).at(0).toModelIndex().row(),
        ListWidgetManager::FindRow(m_list.get(), 1, 101));
    rowChanges.clear();
    // A new yellow pixmap gets a new cache key but has the same pixels as the one now held, so no
    // row changes.
    Team(fresh, 1).members[0].activityPicture = ActivityPicture(Qt::yellow);
    m_manager->SnapshotsLoaded(fresh);
    QCOMPARE(rowChanges.count(), 0);
}

// What all rows of a kind show is kept once, not in each row; a row's own value wins.
void TestListWidgetManager::rowsShareTheLook()
{
    m_model->SetGroups(Demo(), false);
    m_manager->SetShowOffline(true);
    m_manager->FullRedraw();
    const RosterAppearance::MEMBER_APPEARANCE &a = m_appearance.member;
    const int shared[]
        = { RosterRole::RowHeight, RosterRole::TallRowHeight, RosterRole::StatusFontFamily,
              RosterRole::TimeFontSize, RosterRole::MemoColor, RosterRole::BackgroundColor,
              RosterRole::BorderColor, RosterRole::ChatPicture, RosterRole::WorkDiaryPicture };
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *row = m_list->item(i);
        // Every row is a RosterRow, whose data supplies the shared values a row does not hold.
        QCOMPARE(row->type(), int(RosterRow::Type));
        for (int role : shared) {
            // Member rows store none of the shared roles. Team rows store neither row height nor
            // background, and may hold the others.
            if (!ListWidgetManager::IsGroupRow(row) || role == RosterRole::RowHeight
                || role == RosterRole::BackgroundColor)
                QVERIFY2(
                    !row->QListWidgetItem::data(role).isValid(), qPrintable(QString::number(role)));
        }
    }
    // The name's colour and font too, but for offline members, whose rows hold their own.
    const int name[] = { RosterRole::TextColor, RosterRole::FontFamily, RosterRole::FontSize,
        RosterRole::FontBold, RosterRole::FontItalic };
    int offline = 0;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *row = m_list->item(i);
        if (ListWidgetManager::IsGroupRow(row))
            continue;
        // A row counts as offline by its status text, since that is what the painter shows.
        const bool own = row->data(RosterRole::StatusText).toString()
            == ListWidgetManager::StatusText(RosterManager::STATUS_OFFLINE);
        offline += own;
        for (int role : name)
            QCOMPARE(row->QListWidgetItem::data(role).isValid(), own);
        QCOMPARE(row->data(RosterRole::TextColor).value<QColor>(),
            own ? a.offlineNameColor : a.nameColor);
        QCOMPARE(row->data(RosterRole::FontFamily).toString(),
            own ? a.offlineNameFont.family : a.nameFont.family);
        QCOMPARE(row->data(RosterRole::FontItalic).toBool(),
            own ? a.offlineNameFont.italic : a.nameFont.italic);
    }
    // The demo has offline members 104 and 106, so both branches are exercised.
    QVERIFY(offline > 0);

    // Item 1 is member 101 of team 1, who is online, so it reads the shared member values.
    QListWidgetItem *member = m_list->item(1);
    QCOMPARE(member->data(RosterRole::RowHeight).toInt(), a.rowHeight);
    QCOMPARE(member->data(RosterRole::BorderColor).value<QColor>(), a.selectionBorder);
    QCOMPARE(member->data(RosterRole::ChatPicture).value<QPixmap>().cacheKey(),
        a.chatPicture.cacheKey());
    QCOMPARE(m_list->item(0)->data(RosterRole::RowHeight).toInt(), m_appearance.group.rowHeight);

    // A value set on one row wins for that row only. Row 2 still reads the shared height, and a
    // clone keeps both the own value and the shared ones.
    member->setData(RosterRole::RowHeight, a.rowHeight + 7);
    QCOMPARE(member->data(RosterRole::RowHeight).toInt(), a.rowHeight + 7);
    QCOMPARE(m_list->item(2)->data(RosterRole::RowHeight).toInt(), a.rowHeight);
    const std::unique_ptr<QListWidgetItem> copy(member->clone());
    QCOMPARE(copy->data(RosterRole::RowHeight).toInt(), a.rowHeight + 7);
    QCOMPARE(copy->data(RosterRole::MemoColor).value<QColor>(), a.memoColor);

    // A new look reaches the rows at the next redraw.
    RosterAppearance changed = m_appearance;
    changed.member.rowHeight = a.rowHeight + 20;
    m_manager->SetAppearance(changed);
    m_manager->FullRedraw();
    // Row 2 holds no height of its own, so it shows the new shared height right after the redraw.
    QCOMPARE(m_list->item(2)->data(RosterRole::RowHeight).toInt(), a.rowHeight + 20);
}

// Each row gives the items before, the selected index, the tracking flag, the team names after,
// the index expected after, and the label text.
void TestListWidgetManager::teamsCombo_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("count");
    // Same count: index 2 stays selected even though the item at position 1 changed its text.
    QTest::newRow("same count keeps the position")
        << QStringList { "A", "B", "C" } << 2 << false << QStringList { "A", "X", "C" } << 2
        << "3 teams";
    // New count: the selection follows the text "B", which moves from 1 to 3.
    QTest::newRow("new count keeps the text")
        << QStringList { "A", "B", "C" } << 1 << false << QStringList { "N", "A", "M", "B" } << 3
        << "4 teams";
    // With tracking, selected "B" moves from 1 to 2 when "Z" is added in front.
    QTest::newRow("tracked team kept when teams are added")
        << QStringList { "A", "B" } << 1 << true << QStringList { "Z", "A", "B" } << 2 << "3 teams";
    // Only "B" is left, at index 0, and the label uses the singular "team".
    QTest::newRow("one team") << QStringList { "A", "B" } << 0 << false << QStringList { "B" } << 0
                              << "1 team";
    // No teams leaves nothing selected (-1) and the label "0 teams".
    QTest::newRow("no teams") << QStringList { "A" } << 0 << false << QStringList {} << -1
                              << "0 teams";
    // An empty box filled for the first time selects the first team.
    QTest::newRow("first fill") << QStringList {} << -1 << false << QStringList { "A", "B" } << 0
                                << "2 teams";
    QTest::newRow("same teams") << QStringList { "A", "B", "C" } << 1 << true
                                << QStringList { "A", "B", "C" } << 1 << "3 teams";
}

void TestListWidgetManager::teamsCombo()
{
    QFETCH(QStringList, before);
    QFETCH(int, selected);
    QFETCH(bool, tracking);
    QFETCH(QStringList, after);
    QFETCH(int, expected);
    QFETCH(QString, count);
    m_combo->addItems(before);
    m_combo->setCurrentIndex(selected);
    QList<Group> groups;
    // Teams get room ids 1, 2, … by position and have no members.
    for (int i = 0; i < after.size(); ++i)
        groups << MakeGroup(i + 1, after.at(i), QString());
    m_model->SetGroups(groups, false);
    m_manager->SetTracking(tracking);
    // The spy starts after setup, so only RebuildTeamsCombo's signal is counted: exactly one, even
    // for an empty list.
    QSignalSpy label(m_manager.get(), &ListWidgetManager::TeamCountChanged);
    m_manager->RebuildTeamsCombo();
    QStringList items;
    for (int i = 0; i < m_combo->count(); ++i)
        items << m_combo->itemText(i);
    QCOMPARE(items, after);
    QCOMPARE(m_combo->currentIndex(), expected);
    QCOMPARE(label.count(), 1);
    QCOMPARE(label.at(0).at(0).toString(), count);
}

KW_TEST_MAIN(TestListWidgetManager)
#include "tst_listwidgetmanager.moc"
