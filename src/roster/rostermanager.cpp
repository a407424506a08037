/*
 * Holds the teams as a list of ROSTER_GROUP values, each carrying its members, and finds them by
 * linear search on room id, member id, user name or team name. Reads return copies except
 * FindMember, which points into m_groups. Writes locate the team by index first and do nothing
 * when the room id or member id is not held. Failed lookups return MissingGroup or MissingMember,
 * whose ids are -1.
 */
#include "rostermanager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRoster, "kw.roster")

RosterManager::RosterManager(QObject *parent)
    : QObject(parent)
{ }

QList<RosterManager::ROSTER_GROUP> RosterManager::GetGroups() const
{
    return m_groups;
}

void RosterManager::SetGroups(const QList<ROSTER_GROUP> &groups, bool keepExpanded)
{
    // Built as a copy so the old expanded states in m_groups can still be read while the new list
    // is filled.
    QList<ROSTER_GROUP> next = groups;
    if (keepExpanded) {
        for (ROSTER_GROUP &group : next) {
            // A team whose room id is new keeps the expanded value it arrived with.
            const int index = GroupIndex(group.roomId);
            if (index >= 0)
                group.expanded = m_groups.at(index).expanded;
        }
    }
    m_groups = next;
}

void RosterManager::Clear()
{
    m_groups.clear();
}

void RosterManager::AppendGroup(const ROSTER_GROUP &group)
{
    m_groups.append(group);
}

int RosterManager::GroupIndex(int roomId) const
{
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups.at(i).roomId == roomId)
            return i;
    }
    return -1;
}

RosterManager::ROSTER_GROUP RosterManager::GetGroup(int roomId) const
{
    const int index = GroupIndex(roomId);
    // A -1 index gives the placeholder with roomId -1, so callers test the returned id.
    return index < 0 ? MissingGroup() : m_groups.at(index);
}

void RosterManager::ReplaceGroupAt(int index, const ROSTER_GROUP &group)
{
    if (index < 0 || index >= m_groups.size()) {
        qCWarning(lcRoster) << "ReplaceGroupAt: no team at position" << index;
        return;
    }
    m_groups[index] = group;
}

int RosterManager::MemberIndex(const ROSTER_GROUP &group, int memberId) const
{
    for (int i = 0; i < group.members.size(); ++i) {
        if (group.members.at(i).memberId == memberId)
            return i;
    }
    return -1;
}

void RosterManager::AddMember(int roomId, const ROSTER_ITEM &member)
{
    const int index = GroupIndex(roomId);
    if (index < 0)
        return;
    ROSTER_GROUP &group = m_groups[index];
    // A member id already in the team is not appended twice; SetMember replaces an existing one.
    if (MemberIndex(group, member.memberId) >= 0)
        return;
    group.members.append(member);
}

RosterManager::ROSTER_ITEM RosterManager::GetMember(int roomId, int memberId) const
{
    const ROSTER_ITEM *member = FindMember(roomId, memberId);
    return member ? *member : MissingMember();
}

const RosterManager::ROSTER_ITEM *RosterManager::FindMember(int roomId, int memberId) const
{
    const int index = GroupIndex(roomId);
    if (index < 0)
        return nullptr;
    const ROSTER_GROUP &group = m_groups.at(index);
    const int member = MemberIndex(group, memberId);
    // Address inside m_groups; appending, SetGroups, Clear or any other change to the list may
    // move or free it.
    return member < 0 ? nullptr : &group.members.at(member);
}

void RosterManager::SetMember(int roomId, int memberId, const ROSTER_ITEM &member)
{
    const int index = GroupIndex(roomId);
    if (index < 0)
        return;
    ROSTER_GROUP &group = m_groups[index];
    const int position = MemberIndex(group, memberId);
    // The record is stored whole, so its own memberId replaces the one looked up; an unknown
    // member id adds nothing.
    if (position >= 0)
        group.members[position] = member;
}

RosterManager::ROSTER_ITEM RosterManager::FindMemberByUserName(const QString &userName) const
{
    for (const ROSTER_GROUP &group : m_groups) {
        for (const ROSTER_ITEM &member : group.members) {
            // First exact, case-sensitive match wins, teams in list order, then members in order.
            if (member.userName == userName)
                return member;
        }
    }
    return MissingMember();
}

int RosterManager::FindTeamIdByName(const QString &name) const
{
    for (const ROSTER_GROUP &group : m_groups) {
        if (group.name == name)
            return group.roomId;
    }
    return -1;
}

void RosterManager::SetAllExpanded(bool expanded)
{
    for (ROSTER_GROUP &group : m_groups)
        group.expanded = expanded;
}

void RosterManager::ExpandAll()
{
    SetAllExpanded(true);
}

void RosterManager::CollapseAll()
{
    SetAllExpanded(false);
}

bool RosterManager::HasSameShape(const QList<ROSTER_GROUP> &groups) const
{
    if (groups.size() != m_groups.size())
        return false;
    for (const ROSTER_GROUP &group : groups) {
        // An unknown room id gives the placeholder with no members, so a new team with members
        // breaks the shape while a new empty team does not.
        if (GetGroup(group.roomId).members.size() != group.members.size())
            return false;
    }
    return true;
}

RosterManager::STATUS RosterManager::StatusFromText(const QString &text, bool tracking)
{
    // Trimmed and lower-cased, so " Do Not Disturb " with tracking gives STATUS_DND_TRACKING;
    // offline ignores tracking, and any other text, empty included, reads as STATUS_ONLINE.
    const QString status = text.trimmed().toLower();
    if (status == QLatin1String("online"))
        return tracking ? STATUS_ONLINE_TRACKING : STATUS_ONLINE;
    if (status == QLatin1String("do not disturb"))
        return tracking ? STATUS_DND_TRACKING : STATUS_DND;
    if (status == QLatin1String("offline"))
        return STATUS_OFFLINE;
    return STATUS_ONLINE;
}

RosterManager::ROSTER_GROUP RosterManager::MissingGroup()
{
    ROSTER_GROUP group;
    group.roomId = -1;
    return group;
}

RosterManager::ROSTER_ITEM RosterManager::MissingMember()
{
    ROSTER_ITEM member;
    member.roomId = -1;
    member.memberId = -1;
    return member;
}
