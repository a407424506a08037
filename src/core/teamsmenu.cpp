#include "teamsmenu.h"

#include <QAction>
#include <QMenu>

namespace {

const char *const TeamIdProperty = "PropertyIDForIDStorage";

// Texts from the service keep a literal "&" in a menu entry.
QString MenuText(const QString &text)
{
    return QString(text).replace('&', QLatin1String("&&"));
}

} // namespace

TeamsMenu::TeamsMenu(QMenu *menu)
    : m_menu(menu)
{ }

QString TeamsMenu::TeamName(const QAction *entry)
{
    return entry->text().replace(QLatin1String("&&"), QLatin1String("&"));
}

QList<QPair<int, QString>> TeamsMenu::Rebuild(
    const QList<RosterManager::ROSTER_GROUP> &teams, bool keepChecked)
{
    QString remembered;
    if (keepChecked) {
        const QList<QAction *> old = m_menu->actions();
        for (QAction *a : old) {
            if (a->isChecked())
                remembered = TeamName(a);
        }
    }
    m_menu->clear();
    QList<QPair<int, QString>> trayTeams;
    for (const RosterManager::ROSTER_GROUP &team : teams) {
        QAction *a = m_menu->addAction(MenuText(team.name));
        a->setCheckable(true);
        a->setProperty(TeamIdProperty, team.roomId);
        if (!remembered.isEmpty() && team.name == remembered)
            a->setChecked(true);
        trayTeams.append({ team.roomId, team.name });
    }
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
