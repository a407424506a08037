#pragma once

#include "rostermanager.h"

#include <QList>
#include <QPair>
#include <QString>

class QAction;
class QMenu;

// The "Select team" menu: one checkable entry per team, keeping the team's id and its name as
// the service sent it.
class TeamsMenu
{
public:
    explicit TeamsMenu(QMenu *menu = nullptr);

    // Entries for the teams, new ones only when the menu does not list these teams already; with
    // keepChecked the team checked before stays checked. Returns the (room id, name) pairs for
    // the tray's copy of the menu.
    QList<QPair<int, QString>> Rebuild(
        const QList<RosterManager::ROSTER_GROUP> &teams, bool keepChecked);
    // Checks the team's entry only; -1 unchecks them all.
    void CheckTeam(int teamId);
    void Clear();
    // The service's name of the team behind an entry.
    static QString TeamName(const QAction *entry);

    // Whether the menu's entries are checkable ones with these (team id, text), in this order.
    static bool ListsEntries(const QMenu *menu, const QList<QPair<int, QString>> &entries);

private:
    QMenu *m_menu;
};
