#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "rosterpicture.h"

// The in-memory roster: the user's teams in service order, each with its members in service
// order. Accessors return copies; changes replace whole records. Lookups that find nothing return
// records whose identifiers are -1.
class RosterManager : public QObject
{
    Q_OBJECT

public:
    enum STATUS {
        STATUS_ONLINE_TRACKING = 1,
        STATUS_DND_TRACKING = 2,
        STATUS_IDLE_TRACKING = 3,
        STATUS_ONLINE = 4,
        STATUS_IDLE = 5,
        STATUS_DND = 6,
        STATUS_OFFLINE = 7,
        STATUS_CACHED = 8
    };
    Q_ENUM(STATUS)

    struct ROSTER_ITEM
    {
        int memberId = 0;
        int roomId = 0;
        RosterPicture avatar;
        QString fullName;
        QString userName;
        QString memo;
        bool isWorking = false;
        STATUS status = STATUS_OFFLINE;
        QString timeText;
        RosterPicture activityPicture;
        QDateTime activityTime;
    };

    struct ROSTER_GROUP
    {
        int roomId = 0;
        bool expanded = true;
        QString description;
        QString name;
        QList<ROSTER_ITEM> members;
        bool membersLoaded = false;
    };

    explicit RosterManager(QObject *parent = nullptr);

    QList<ROSTER_GROUP> GetGroups() const;
    void SetGroups(const QList<ROSTER_GROUP> &groups, bool keepExpanded);
    void Clear();
    void AppendGroup(const ROSTER_GROUP &group);

    int GroupIndex(int roomId) const;
    ROSTER_GROUP GetGroup(int roomId) const;
    // Overwrites the team at that position; an invalid position changes nothing.
    void ReplaceGroupAt(int index, const ROSTER_GROUP &group);

    void AddMember(int roomId, const ROSTER_ITEM &member);
    ROSTER_ITEM GetMember(int roomId, int memberId) const;
    // The member held, without a copy; null when there is none. Valid until the roster changes.
    const ROSTER_ITEM *FindMember(int roomId, int memberId) const;
    void SetMember(int roomId, int memberId, const ROSTER_ITEM &member);
    ROSTER_ITEM FindMemberByUserName(const QString &userName) const;
    int FindTeamIdByName(const QString &name) const;

    void ExpandAll();
    void CollapseAll();

    // Same number of teams, and every new team as many members as the held team of its id.
    bool HasSameShape(const QList<ROSTER_GROUP> &groups) const;

    static STATUS StatusFromText(const QString &text, bool tracking);

    static ROSTER_GROUP MissingGroup();
    static ROSTER_ITEM MissingMember();

private:
    int MemberIndex(const ROSTER_GROUP &group, int memberId) const;
    void SetAllExpanded(bool expanded);

    QList<ROSTER_GROUP> m_groups;
};

Q_DECLARE_METATYPE(RosterManager::ROSTER_ITEM)
Q_DECLARE_METATYPE(RosterManager::ROSTER_GROUP)
