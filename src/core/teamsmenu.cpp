/*
 * Builds and updates the teams menu, keeping each team's room id on its action as a dynamic
 * property. Rebuild compares the wanted entries with those already in the menu and recreates the
 * actions only when they differ, so an unchanged list keeps its QAction objects and only their
 * check marks change.
 */
#include "teamsmenu.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace {

// The dynamic property name under which each entry keeps its room id; ListsEntries and CheckTeam
// read it back.
const char *const TeamIdProperty = "PropertyIDForIDStorage";

// Texts from the service keep a literal "&" in a menu entry.
QString MenuText(const QString &text)
{
    // A single & would be taken as a keyboard mnemonic marker, so "R&D" is stored as "R&&D", which
    // the menu shows as "R&D".
    return QString(text).replace('&', QLatin1String("&&"));
}

} // namespace

TeamsMenu::TeamsMenu(QMenu *menu)
    : m_menu(menu)
{ }

QString TeamsMenu::TeamName(const QAction *entry)
{
    // Reverses MenuText: "R&&D" gives back "R&D".
    return entry->text().replace(QLatin1String("&&"), QLatin1String("&"));
}

bool TeamsMenu::ListsEntries(const QMenu *menu, const QList<QPair<int, QString>> &entries)
{
    const QList<QAction *> actions = menu->actions();
    // A different count means a different team list, so no entry-by-entry check is needed.
    if (actions.size() != entries.size())
        return false;
    for (int i = 0; i < entries.size(); ++i) {
        const QAction *a = actions.at(i);
        // Entries compare escaped text and room id, so a renamed team or a changed id forces a
        // full rebuild.
        if (!a->isCheckable() || a->text() != entries.at(i).second
            || a->property(TeamIdProperty) != QVariant(entries.at(i).first))
            return false;
    }
    return true;
}

QList<QPair<int, QString>> TeamsMenu::Rebuild(
    const QList<RosterManager::ROSTER_GROUP> &teams, bool keepChecked)
{
    QString remembered;
    if (keepChecked) {
        const QList<QAction *> old = m_menu->actions();
        // If more than one entry is checked, the last one in menu order is kept.
        for (QAction *a : old) {
            if (a->isChecked())
                remembered = TeamName(a);
        }
    }
    QList<QPair<int, QString>> trayTeams, entries;
    for (const RosterManager::ROSTER_GROUP &team : teams) {
        trayTeams.append({ team.roomId, team.name });
        entries.append({ team.roomId, MenuText(team.name) });
    }
    // The same teams: the entries stay, only their checks are set as new ones would have them.
    if (ListsEntries(m_menu, entries)) {
        const QList<QAction *> actions = m_menu->actions();
        for (int i = 0; i < actions.size(); ++i)
            actions.at(i)->setChecked(!remembered.isEmpty() && teams.at(i).name == remembered);
    } else {
        m_menu->clear();
        for (const RosterManager::ROSTER_GROUP &team : teams) {
            QAction *a = m_menu->addAction(MenuText(team.name));
            a->setCheckable(true);
            a->setProperty(TeamIdProperty, team.roomId);
            if (!remembered.isEmpty() && team.name == remembered)
                a->setChecked(true);
        }
    }
    // An empty list disables the menu.
    m_menu->setEnabled(!teams.isEmpty());
    return trayTeams;
}

void TeamsMenu::CheckTeam(int teamId)
{
    const QList<QAction *> entries = m_menu->actions();
    for (QAction *a : entries)
        a->setChecked(teamId != -1 && a->property(TeamIdProperty).toInt() == teamId);
}

void TeamsMenu::Clear()
{
    m_menu->clear();
}
