// Roster rows as assistive tools read them, through the accessibility interfaces of the list.

#include "kwresources.h"
#include "listwidgetmanager.h"
#include "rosteraccessible.h"
#include "rosterdelegate.h"
#include "rosterroles.h"
#include "rostersample.h"
#include "testmain.h"

#include <QAccessible>
#include <QListWidget>

using namespace rostersample;

using Groups = QList<Group>;
Q_DECLARE_METATYPE(Groups)

namespace {

// Used only as a role number: rowNames stores true under it on each item before NextLoad, and it
// can only still be read afterwards if that item object was kept.
const int Marker = 999; // set on a row to tell a patched row from a rebuilt one

// Reads the list through its accessible interface and returns each child's Name text in child
// order, so a test sees the rows exactly as an assistive tool would.
QStringList Names(QListWidget *list)
{
    QStringList names;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
    for (int i = 0; i < iface->childCount(); ++i)
        names << iface->child(i)->text(QAccessible::Name);
    return names;
}

// Builds a member of group 1, the same group id the team lambda in rowNames_data gives MakeGroup,
// so these members land under that header.
Member Online(int memberId, const QString &name, RosterManager::STATUS status)
{
    return MakeMember(1, memberId, name, status);
}

} // namespace

// Each test function starts from the fresh list, model and manager that init builds, so rows from
// one data row never leak into the next.
class TestRosterAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void rowNames_data();
    void rowNames();
    void listShape();
    void otherListsLeftToQt();

private:
    // These three are recreated by init before every test, and they are destroyed in reverse order
    // of declaration: the manager first, then the model, then the list.
    std::unique_ptr<QListWidget> m_list;
    std::unique_ptr<RosterManager> m_model;
    std::unique_ptr<ListWidgetManager> m_manager;
};

void TestRosterAccessible::initTestCase()
{
    KwInitResources();
}

// QtTest calls this before every test function and before every data row of rowNames, so each case
// begins with an empty list.
void TestRosterAccessible::init()
{
    m_list = std::make_unique<QListWidget>();
    // The delegate is parented to the list, so the list deletes it.
    m_list->setItemDelegate(new RosterDelegate(m_list.get()));
    m_model = std::make_unique<RosterManager>();
    m_manager = std::make_unique<ListWidgetManager>();
    m_manager->SetListWidget(m_list.get());
    m_manager->SetModel(m_model.get());
    m_manager->SetAppearance(
        RosterAppearance::FromSettings(SettingsProvider::Instance()->GetSettings()));
}

// Each name is the member's name followed by a status word, and the tracking statuses read like
// their plain ones: ONLINE_TRACKING gives "ONLINE" and DND_TRACKING gives "DO NOT DISTURB". When
// grouped, the group title alone names the header row.
void TestRosterAccessible::rowNames_data()
{
    QTest::addColumn<Groups>("first");
    QTest::addColumn<Groups>("next"); // empty: no refresh
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QStringList>("names");

    const Member ann = Online(101, "Ann Carver", RosterManager::STATUS_ONLINE_TRACKING);
    const Member bob = Online(102, "Bob Lindqvist", RosterManager::STATUS_ONLINE);
    const Member cid = Online(103, "Cid Moreau", RosterManager::STATUS_DND);
    const Member dee = Online(104, "Dee Okafor", RosterManager::STATUS_OFFLINE);
    // Wraps the members in a single group with id 1.
    auto team = [](const QList<Member> &members) {
        return Groups { MakeGroup(1, "Kestrel Core", "Back office", members) };
    };
    // Takes the member by value, so a shared member like bob keeps his first status in the other
    // rows.
    auto with = [](Member m, RosterManager::STATUS status) {
        m.status = status;
        return m;
    };

    QTest::newRow("team and member rows")
        << team({ ann, bob, cid }) << Groups() << true << false
        << QStringList { "Kestrel Core", "Ann Carver, ONLINE", "Bob Lindqvist, ONLINE",
               "Cid Moreau, DO NOT DISTURB" };
    QTest::newRow("offline member")
        << team({ ann, dee }) << Groups() << true << false
        << QStringList { "Kestrel Core", "Ann Carver, ONLINE", "Dee Okafor, OFFLINE" };
    // The title and the name are expected back verbatim: "&" is not doubled and the tags are not
    // removed, and the group's description "A & B" is not added to its name.
    QTest::newRow("markup and ampersand stay text")
        << Groups { MakeGroup(7, "R&D <b>Ops</b>", "A & B",
               { MakeMember(7, 70, "Tom & <b>Jerry</b>", RosterManager::STATUS_ONLINE) }) }
        << Groups() << true << false
        << QStringList { "R&D <b>Ops</b>", "Tom & <b>Jerry</b>, ONLINE" };
    // Ungrouped rows have no header, so the list is the demo roster's members only, offline ones
    // included.
    QTest::newRow("ungrouped") << Demo() << Groups() << false << false
                               << QStringList { "Ann Carver, ONLINE", "Bob Lindqvist, ONLINE",
                                      "Cid Moreau, DO NOT DISTURB", "Dee Okafor, OFFLINE",
                                      "Evangeline Featherstonehaugh-Smythe, DO NOT DISTURB",
                                      "Fox Tanaka, OFFLINE" };
    // Only a status changes, so the rows are expected to be patched and row 0 keeps the Marker.
    QTest::newRow("status changed in place")
        << team({ ann, bob }) << team({ ann, with(bob, RosterManager::STATUS_DND_TRACKING) })
        << true << true
        << QStringList { "Kestrel Core", "Ann Carver, ONLINE", "Bob Lindqvist, DO NOT DISTURB" };
    QTest::newRow("gone offline in place")
        << team({ ann, bob }) << team({ with(ann, RosterManager::STATUS_OFFLINE), bob }) << true
        << true << QStringList { "Kestrel Core", "Ann Carver, OFFLINE", "Bob Lindqvist, ONLINE" };
    QTest::newRow("back online in place")
        << team({ dee }) << team({ with(dee, RosterManager::STATUS_ONLINE) }) << true << true
        << QStringList { "Kestrel Core", "Dee Okafor, ONLINE" };
    // A member is added, so the rows are expected to be replaced and the Marker is gone.
    QTest::newRow("rows rebuilt for a new member")
        << team({ bob, cid }) << team({ ann, bob, cid }) << true << false
        << QStringList { "Kestrel Core", "Ann Carver, ONLINE", "Bob Lindqvist, ONLINE",
               "Cid Moreau, DO NOT DISTURB" };
}

void TestRosterAccessible::rowNames()
{
    QFETCH(Groups, first);
    QFETCH(Groups, next);
    QFETCH(bool, grouped);
    QFETCH(bool, inPlace);
    QFETCH(QStringList, names);
    m_manager->SetShowGroups(grouped);
    // Offline members must show, or rows such as "Dee Okafor, OFFLINE" would not be there to
    // compare.
    m_manager->SetShowOffline(true);
    m_manager->FirstLoad(first);
    // Read once before the refresh, so that row interfaces already exist.
    QCOMPARE(Names(m_list.get()).size(), m_list->count());
    // An empty next group list means this case tests the first load only.
    if (!next.isEmpty()) {
        for (int i = 0; i < m_list->count(); ++i)
            m_list->item(i)->setData(Marker, true);
        m_manager->NextLoad(next);
        // Only row 0 is probed; when grouped, that row is the group header.
        QCOMPARE(m_list->item(0)->data(Marker).toBool(), inPlace);
    }
    QCOMPARE(Names(m_list.get()), names);
}

// Checks the list's own interface and the identity rules between the list and its row interfaces.
void TestRosterAccessible::listShape()
{
    m_manager->FirstLoad(Demo());
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_list.get());
    // The manager must have installed a RosterAccessible for the list, not Qt's default interface.
    QVERIFY(dynamic_cast<RosterAccessible *>(list));
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), QString("Roster"));
    QCOMPARE(list->childCount(), m_list->count());
    // Indexes below zero or past the last row give no interface.
    QVERIFY(!list->child(-1));
    QVERIFY(!list->child(m_list->count()));
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *row = list->child(i);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->parent(), list);
        QCOMPARE(list->indexOfChild(row), i);
        // Asking twice for the same index returns the same pointer, which is what lets
        // indexOfChild and the focus check compare pointers.
        QCOMPARE(list->child(i), row);
    }
    // A working member's memo is the row's description.
    QAccessibleInterface *ann = list->child(ListWidgetManager::FindRow(m_list.get(), 1, 101));
    QCOMPARE(ann->text(QAccessible::Description),
        QString("Fixing the invoice export for the March release"));
    // Row 0 here has no description.
    QCOMPARE(list->child(0)->text(QAccessible::Description), QString());

    m_list->setCurrentRow(2);
    // Making row 2 current also makes it the focus child and selects it, while the row before it
    // is not selected.
    QCOMPARE(list->focusChild(), list->child(2));
    QVERIFY(list->child(2)->state().selected);
    QVERIFY(!list->child(1)->state().selected);
}

// A list the manager never took must keep Qt's own interface, which names the rows by their item
// text.
void TestRosterAccessible::otherListsLeftToQt()
{
    QListWidget other;
    auto *item = new QListWidgetItem("Plain row", &other);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&other);
    QVERIFY(iface);
    QVERIFY(!dynamic_cast<RosterAccessible *>(iface));
    QCOMPARE(iface->childCount(), 1);
    QCOMPARE(iface->child(0)->text(QAccessible::Name), item->text());

    // A list set up before the manager took it loses the interface Qt made for it.
    QListWidget late;
    late.setAccessibleName("Named by its form");
    QVERIFY(!dynamic_cast<RosterAccessible *>(QAccessible::queryAccessibleInterface(&late)));
    // Setting the list on the manager replaces the interface that was already queried.
    m_manager->SetListWidget(&late);
    QVERIFY(dynamic_cast<RosterAccessible *>(QAccessible::queryAccessibleInterface(&late)));
    // The name the list was given before the manager took it is still there afterwards.
    QCOMPARE(late.accessibleName(), QString("Named by its form"));
    // The manager is pointed back at m_list before late goes out of scope.
    m_manager->SetListWidget(m_list.get());
}

KW_TEST_MAIN(TestRosterAccessible)
#include "tst_rosteraccessible.moc"
