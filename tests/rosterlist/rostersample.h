/*
 * Builds sample roster data for the list tests. Painted pixmaps stand in for avatars and activity
 * pictures. MakeMember and MakeGroup fill the model's records, deriving a member's user name and
 * working flag from the arguments and marking every team's members as loaded. Demo and Large use
 * these helpers to assemble whole team lists. Demo gives a small fixed roster in which one person
 * belongs to both teams. Large gives a regular roster of any size whose statuses follow each
 * member's position in its team.
 */
#pragma once

// Sample rosters for the list and delegate tests, the screenshots and the benchmark.

#include "rostermanager.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QString>

namespace rostersample {

using Group = RosterManager::ROSTER_GROUP;
using Member = RosterManager::ROSTER_ITEM;

// A round face of the given colour with initials, as an avatar download would give.
inline QPixmap Avatar(const QColor &color, const QString &initials, int size = 96)
{
    // QPixmap contents start undefined, so the face is filled white before the circle, inset by 2
    // pixels on each side, is drawn over it.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    p.setPen(Qt::white);
    QFont font = p.font();
    // Initials are a third of the face size, e.g. 32 pixels on the default 96-pixel face.
    font.setPixelSize(size / 3);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, initials);
    return pixmap;
}

// A desktop-like activity picture.
inline QPixmap ActivityPicture(const QColor &color)
{
    // No fill is needed here: the gradient covers the whole 320 by 250 picture before the window
    // and bar shapes are drawn on top.
    QPixmap pixmap(320, 250);
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, 320, 250);
    gradient.setColorAt(0, color.lighter(150));
    gradient.setColorAt(1, color.darker(150));
    p.fillRect(pixmap.rect(), gradient);
    p.fillRect(QRect(20, 20, 180, 120), Qt::white);
    p.fillRect(QRect(20, 20, 180, 16), QColor(50, 50, 50));
    p.fillRect(QRect(0, 230, 320, 20), QColor(30, 30, 30));
    return pixmap;
}

// The user name is the full name lowercased with spaces removed, so "Ann Carver" becomes
// "anncarver". A member counts as working only with one of the two tracking statuses.
inline Member MakeMember(int roomId, int memberId, const QString &name,
    RosterManager::STATUS status, const QString &memo = QString(),
    const QString &time = QStringLiteral("12:30"))
{
    Member m;
    m.roomId = roomId;
    m.memberId = memberId;
    m.fullName = name;
    m.userName = name.toLower().remove(' ');
    m.memo = memo;
    m.status = status;
    m.timeText = time;
    m.isWorking = status == RosterManager::STATUS_ONLINE_TRACKING
        || status == RosterManager::STATUS_DND_TRACKING;
    return m;
}

// Every sample team is marked as having its members loaded, and its members are stored in the
// order given.
inline Group MakeGroup(
    int roomId, const QString &name, const QString &description, const QList<Member> &members = {})
{
    Group g;
    g.roomId = roomId;
    g.name = name;
    g.description = description;
    g.members = members;
    g.membersLoaded = true;
    return g;
}

// Two teams sharing one person, with every kind of row.
inline QList<Group> Demo()
{
    const QColor colors[] = { QColor(52, 101, 164), QColor(204, 0, 0), QColor(78, 154, 6),
        QColor(117, 80, 123), QColor(193, 125, 17) };
    // Ann and Cid are working, so they get activity pictures. Bob, Dee, Eve and Fox get none; Dee
    // also has no avatar.
    Member ann = MakeMember(1, 101, "Ann Carver", RosterManager::STATUS_ONLINE_TRACKING,
        "Fixing the invoice export for the March release", "09:12");
    ann.avatar = Avatar(colors[0], "AC");
    ann.activityPicture = ActivityPicture(colors[0]);
    Member bob
        = MakeMember(1, 102, "Bob Lindqvist", RosterManager::STATUS_ONLINE, QString(), "10:05");
    bob.avatar = Avatar(colors[1], "BL");
    Member cid = MakeMember(
        1, 103, "Cid Moreau", RosterManager::STATUS_DND_TRACKING, "Design review", "08:47");
    cid.avatar = Avatar(colors[2], "CM");
    cid.activityPicture = ActivityPicture(colors[2]);
    Member dee
        = MakeMember(1, 104, "Dee Okafor", RosterManager::STATUS_OFFLINE, QString(), "Yesterday");
    Member eve = MakeMember(2, 105, "Evangeline Featherstonehaugh-Smythe",
        RosterManager::STATUS_DND, QString(), "11:58");
    eve.avatar = Avatar(colors[3], "EF");
    // The copy keeps Ann's member id, avatar and activity picture. Only the room changes, so id
    // 101 appears under rooms 1 and 2.
    Member ann2 = ann;
    ann2.roomId = 2;
    Member fox = MakeMember(2, 106, "Fox Tanaka", RosterManager::STATUS_OFFLINE, QString(), "Mon");
    fox.avatar = Avatar(colors[4], "FT");
    // Team 1 holds four members with Dee offline. Team 2 holds three with Fox offline and has an
    // empty description.
    return { MakeGroup(1, "Kestrel Core", "Back office and billing", { ann, bob, cid, dee }),
        MakeGroup(2, "Field Apps", "", { eve, ann2, fox }) };
}

// teams x members, every tenth member offline, every third one working.
inline QList<Group> Large(int teams, int members)
{
    // One avatar and one picture are painted once and assigned to every member, so all rows hold
    // the same pixmaps.
    const QPixmap avatar = Avatar(QColor(52, 101, 164), "KW");
    const QPixmap picture = ActivityPicture(QColor(78, 154, 6));
    QList<Group> groups;
    for (int t = 0; t < teams; ++t) {
        Group g = MakeGroup(t + 1, QString("Team %1").arg(t + 1), "Description");
        for (int m = 0; m < members; ++m) {
            // Ids run on across teams. With 20 members per team, team 2's fifth member (t = 1, m =
            // 4) gets id 25.
            const int id = t * members + m + 1;
            // The offline test comes first, so m = 9 is offline although it is divisible by 3.
            // Otherwise m = 0, 3, 6, … are tracked online and the rest are plain online.
            RosterManager::STATUS status = m % 10 == 9 ? RosterManager::STATUS_OFFLINE
                : m % 3 == 0                           ? RosterManager::STATUS_ONLINE_TRACKING
                                                       : RosterManager::STATUS_ONLINE;
            Member member = MakeMember(
                t + 1, id, QString("Member %1").arg(id), status, QString("Memo %1").arg(id));
            member.avatar = avatar;
            // Only working members get the activity picture, and MakeMember has already set
            // working from the status.
            if (member.isWorking)
                member.activityPicture = picture;
            g.members << member;
        }
        groups << g;
    }
    return groups;
}

} // namespace rostersample
