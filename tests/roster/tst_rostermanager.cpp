// The roster model: lookups, member rules, replacing the team list, shape and status rules.
#include "rostermanager.h"
#include "testmain.h"

namespace {

using Group = RosterManager::ROSTER_GROUP;
using Item = RosterManager::ROSTER_ITEM;

// Builds a member of the given room. With no user name it gets "user<id>", so Member(10, 2) is
// named "user2", which the lookups test later searches for.
Item Member(int roomId, int memberId, const QString &userName = QString())
{
    Item m;
    m.roomId = roomId;
    m.memberId = memberId;
    m.userName = userName.isEmpty() ? QString("user%1").arg(memberId) : userName;
    return m;
}

// Every member of the team is built with the team's own room id and a default user name. The team
// starts expanded unless told otherwise, so most tests see all of its members.
Group Team(int roomId, const QString &name, QList<int> memberIds = {}, bool expanded = true)
{
    Group g;
    g.roomId = roomId;
    g.name = name;
    g.expanded = expanded;
    for (int id : memberIds)
        g.members << Member(roomId, id);
    return g;
}

} // namespace

class TestRosterManager : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a status text and a tracking flag with the number StatusFromText must return.
    // Case and surrounding blanks are ignored. Tracking changes only the online and do-not-disturb
    // results. Unknown, empty and "-1" texts all give the same value as untracked online.
    void statusFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<int>("status");
        QTest::newRow("online, tracking") << "online" << true << 1;
        QTest::newRow("online, any case and blanks") << "  OnLine \t" << true << 1;
        QTest::newRow("online, not tracking") << "online" << false << 4;
        QTest::newRow("dnd, tracking") << "do not disturb" << true << 2;
        QTest::newRow("dnd, not tracking") << "Do Not Disturb" << false << 6;
        QTest::newRow("offline, tracking") << "offline" << true << 7;
        QTest::newRow("offline") << " OFFLINE" << false << 7;
        QTest::newRow("unknown") << "away" << true << 4;
        QTest::newRow("empty") << "" << false << 4;
        QTest::newRow("missing value") << "-1" << true << 4;
    }

    // The enum result is cast to int so it can be compared with the int column of the data rows.
    void statusFromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, tracking);
        QFETCH(int, status);
        QCOMPARE(int(RosterManager::StatusFromText(text, tracking)), status);
    }

    // Absent teams and members come back as records whose ids are -1, or as null pointers from
    // FindMember, not as failures. The second half checks that the first match in list order wins.
    void lookupsOfAbsentRecords()
    {
        RosterManager roster;
        roster.AppendGroup(Team(10, "Ten", { 1, 2 }));
        // An unknown room gives index -1, and GetGroup gives a group whose roomId is -1.
        QCOMPARE(roster.GroupIndex(11), -1);
        QCOMPARE(roster.GetGroup(11).roomId, -1);
        // Member 3 is absent from a team that exists, and member 1 is asked for in a room that
        // does not exist. Both give -1 ids.
        const Item none = roster.GetMember(10, 3);
        QCOMPARE(none.roomId, -1);
        QCOMPARE(none.memberId, -1);
        QCOMPARE(roster.GetMember(11, 1).memberId, -1);
        QVERIFY(!roster.FindMember(10, 3));
        QVERIFY(!roster.FindMember(11, 1));
        QCOMPARE(roster.FindMemberByUserName("nobody").memberId, -1);
        QCOMPARE(roster.FindTeamIdByName("Eleven"), -1);

        // Present ones, first match in order.
        roster.AppendGroup(Team(20, "Twenty", { 2, 5 }));
        // Room 30 reuses the name "Ten", so FindTeamIdByName must stop at the earlier team 10.
        roster.AppendGroup(Team(30, "Ten", {}));
        QCOMPARE(roster.GroupIndex(20), 1);
        QCOMPARE(roster.FindTeamIdByName("Ten"), 10);
        // Member 2 sits in teams 10 and 20. The user-name search returns the team-10 copy, the
        // first in group order.
        QCOMPARE(roster.FindMemberByUserName("user2").roomId, 10);
        QCOMPARE(roster.FindMemberByUserName("user5").roomId, 20);
        // The member of that team, not of the first team holding the id.
        const Item *held = roster.FindMember(20, 2);
        QVERIFY(held);
        QCOMPARE(held->roomId, 20);
        QCOMPARE(held->memberId, 2);
    }

    // Teams 10 and 20 start with members {1, 2} and {2}. Each row names the room and member to
    // add, and the member ids expected afterwards in each team, in order.
    void addMember_data()
    {
        QTest::addColumn<int>("roomId");
        QTest::addColumn<int>("memberId");
        QTest::addColumn<QList<int>>("ten");
        QTest::addColumn<QList<int>>("twenty");
        QTest::newRow("appended in order")
            << 10 << 3 << QList<int>({ 1, 2, 3 }) << QList<int>({ 2 });
        // Adding id 2 to team 10, which already holds it, leaves the list unchanged rather than
        // duplicating the member.
        QTest::newRow("same id in the team is dropped")
            << 10 << 2 << QList<int>({ 1, 2 }) << QList<int>({ 2 });
        // Duplicates are checked per team only: member 1 is appended to team 20 although team 10
        // already has it.
        QTest::newRow("same person in another team")
            << 20 << 1 << QList<int>({ 1, 2 }) << QList<int>({ 2, 1 });
        // An unknown room creates no team and alters no other team, hence the check below that
        // there are still 2 groups.
        QTest::newRow("no such team") << 99 << 7 << QList<int>({ 1, 2 }) << QList<int>({ 2 });
    }

    void addMember()
    {
        QFETCH(int, roomId);
        QFETCH(int, memberId);
        QFETCH(QList<int>, ten);
        QFETCH(QList<int>, twenty);
        RosterManager roster;
        roster.AppendGroup(Team(10, "Ten", { 1, 2 }));
        roster.AppendGroup(Team(20, "Twenty", { 2 }));
        roster.AddMember(roomId, Member(roomId, memberId));
        // Collects a team's member ids in stored order, so the comparison also checks where an
        // added member was placed.
        auto ids = [&](int room) {
            QList<int> out;
            for (const Item &m : roster.GetGroup(room).members)
                out << m.memberId;
            return out;
        };
        QCOMPARE(ids(10), ten);
        QCOMPARE(ids(20), twenty);
        QCOMPARE(roster.GetGroups().size(), 2);
    }

    // SetMember only overwrites a member that exists. ReplaceGroupAt replaces a team by list
    // position and ignores positions outside the list.
    void setMemberAndReplaceGroup()
    {
        RosterManager roster;
        roster.AppendGroup(Team(10, "Ten", { 1, 2 }));
        // m is a local copy; the memo reaches the roster only when it is written back through
        // SetMember.
        Item m = roster.GetMember(10, 2);
        m.memo = "writing";
        roster.SetMember(10, 2, m);
        QCOMPARE(roster.GetMember(10, 2).memo, QString("writing"));
        // An absent member id and an absent room are both ignored. No member is appended, so team
        // 10 still has 2.
        roster.SetMember(10, 9, m); // absent: nothing
        roster.SetMember(11, 2, m);
        QCOMPARE(roster.GetGroup(10).members.size(), 2);

        Group g = roster.GetGroup(10);
        g.membersLoaded = true;
        roster.ReplaceGroupAt(roster.GroupIndex(10), g);
        QVERIFY(roster.GetGroup(10).membersLoaded);
        // With one team the only valid position is 0. Both -1 and 1 fall outside it, so neither
        // call adds or replaces a team, and team 10 stays first.
        roster.ReplaceGroupAt(-1, Team(1, "x"));
        roster.ReplaceGroupAt(1, Team(1, "x"));
        QCOMPARE(roster.GetGroups().size(), 1);
        QCOMPARE(roster.GetGroups().first().roomId, 10);
    }

    // Each row gives keepExpanded and the expanded flags expected for the new list's order: team
    // 2, then 3, then 1.
    void setGroups_data()
    {
        QTest::addColumn<bool>("keepExpanded");
        QTest::addColumn<QList<bool>>("expanded");
        // Held: 1 collapsed, 2 expanded. New: 2 (parsed expanded), 3 (new, collapsed), 1.
        QTest::newRow("keep") << true << QList<bool>({ true, false, false });
        // Replacing: every flag is taken from the new list as given.
        QTest::newRow("replace") << false << QList<bool>({ true, false, true });
    }

    // The flags are matched by room id, not position. Team 1 moves from position 0 to 2 and team 2
    // from 1 to 0, yet each keeps its own flag. Names and members always come from the new list.
    void setGroups()
    {
        QFETCH(bool, keepExpanded);
        QFETCH(QList<bool>, expanded);
        RosterManager roster;
        roster.AppendGroup(Team(1, "One", { 1 }, false));
        roster.AppendGroup(Team(2, "Two", { 1 }, true));
        QList<Group> next = { Team(2, "Two*", { 1, 2 }, true), Team(3, "Three", {}, false),
            Team(1, "One*", {}, true) };
        roster.SetGroups(next, keepExpanded);
        const QList<Group> groups = roster.GetGroups();
        QCOMPARE(groups.size(), 3);
        QList<bool> got;
        for (const Group &g : groups)
            got << g.expanded;
        QCOMPARE(got, expanded);
        // Everything else comes from the new list.
        QCOMPARE(groups.at(0).name, QString("Two*"));
        QCOMPARE(groups.at(0).members.size(), 2);
        QCOMPARE(groups.at(2).members.size(), 0);
    }

    // The held roster has 2 members in team 1 and 1 in team 2. Each row gives a next list and
    // whether HasSameShape must report the same shape.
    void hasSameShape_data()
    {
        QTest::addColumn<QList<Group>>("next");
        QTest::addColumn<bool>("same");
        // Names and member ids are ignored: only room ids and member counts take part.
        QTest::newRow("same counts, other names and ids of members")
            << QList<Group>({ Team(1, "x", { 7, 8 }), Team(2, "y", { 9 }) }) << true;
        // Swapping the teams keeps the shape. A positional comparison would see counts {1, 2}
        // against {2, 1}, so each team must be compared with the held team of its room.
        QTest::newRow("same counts, other order")
            << QList<Group>({ Team(2, "y", { 9 }), Team(1, "x", { 7, 8 }) }) << true;
        // One extra member in a known team changes the shape.
        QTest::newRow("one member more")
            << QList<Group>({ Team(1, "x", { 7, 8 }), Team(2, "y", { 9, 10 }) }) << false;
        // A different number of teams changes the shape, even though the remaining team matches.
        QTest::newRow("one team less") << QList<Group>({ Team(1, "x", { 7, 8 }) }) << false;
        // Team 5 is not held but is empty, and the team count still agrees. The shape counts as
        // the same although held team 2 is missing.
        QTest::newRow("unknown empty team matches by count")
            << QList<Group>({ Team(1, "x", { 7, 8 }), Team(5, "z", {}) }) << true;
        // An unknown team that brings members changes the shape.
        QTest::newRow("unknown team with members")
            << QList<Group>({ Team(1, "x", { 7, 8 }), Team(5, "z", { 1 }) }) << false;
    }

    void hasSameShape()
    {
        QFETCH(QList<Group>, next);
        QFETCH(bool, same);
        RosterManager roster;
        roster.AppendGroup(Team(1, "One", { 1, 2 }));
        roster.AppendGroup(Team(2, "Two", { 3 }));
        QCOMPARE(roster.HasSameShape(next), same);
    }

    // The same rule holds when the empty team is the held one. Team 1 keeps one member, and new
    // empty team 5 stands in for team 2.
    void hasSameShapeWithAnEmptyTeamReplaced()
    {
        RosterManager roster;
        roster.AppendGroup(Team(1, "One", { 1 }));
        roster.AppendGroup(Team(2, "Two", {}));
        // Team 2 gone, team 5 new and empty: counts alone agree.
        QVERIFY(roster.HasSameShape({ Team(1, "One", { 4 }), Team(5, "Five", {}) }));
    }

    // ExpandAll and CollapseAll set the flag on every team whatever its previous value, starting
    // from one collapsed and one expanded team. Clear then leaves no groups.
    void expandCollapseAndClear()
    {
        RosterManager roster;
        roster.AppendGroup(Team(1, "One", {}, false));
        roster.AppendGroup(Team(2, "Two", {}, true));
        roster.ExpandAll();
        for (const Group &g : roster.GetGroups())
            QVERIFY(g.expanded);
        roster.CollapseAll();
        for (const Group &g : roster.GetGroups())
            QVERIFY(!g.expanded);
        roster.Clear();
        QVERIFY(roster.GetGroups().isEmpty());
    }
};

KW_TEST_MAIN(TestRosterManager)
#include "tst_rostermanager.moc"
