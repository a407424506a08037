/*
 * Keeps the chosen team and tracking on or off in step across the teams menu, the team box, the
 * time button and the tray, while TrackingSession does the actual starting and stopping. The
 * session's TrackingChanged signal comes back into ShowTracking, so starts and stops made
 * elsewhere also update the menu check and the tray. SetWidgets has to run before the other calls,
 * because they use the widget pointers.
 */
#include "teamselector.h"

#include "actionlog.h"
#include "miscfunctions.h"
#include "trackingsession.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QMenu>

TeamSelector::TeamSelector(TrackingSession &session, RosterManager &roster, MiscFunctions &misc,
    ActionLog &log, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_roster(roster)
    , m_misc(misc)
    , m_log(log)
{
    connect(&session, &TrackingSession::TrackingChanged, this, &TeamSelector::ShowTracking);
}

void TeamSelector::SetWidgets(const Widgets &widgets)
{
    m_widgets = widgets;
    // A new TeamsMenu wraps the form's menu; each call to SetWidgets adds one more triggered
    // connection.
    m_teamsMenu = TeamsMenu(widgets.teamsMenu);
    connect(widgets.teamsMenu, &QMenu::triggered, this, &TeamSelector::OnMenuTeamsClick);
    // Removes the form's placeholder entry.
    m_teamsMenu.Clear();
}

void TeamSelector::Toggle()
{
    if (m_session.IsTracking()) {
        m_session.Stop();
        return;
    }
    const QString teamName = m_widgets.teamBox->currentText();
    // Start refuses only an empty team name, that is an empty team box; the check marks go back to
    // off and the window is told through StartRefused.
    if (!m_session.Start(teamName, m_roster.FindTeamIdByName(teamName))) {
        ShowTracking(false);
        emit StartRefused();
    }
}

void TeamSelector::StartTracking()
{
    if (!m_session.IsTracking())
        Toggle();
}

void TeamSelector::ChangeTeam(const QString &shortTeamName)
{
    m_log.Write("Change team");
    if (shortTeamName.isEmpty()) {
        m_teamsMenu.CheckTeam(-1);
        m_session.Stop();
        m_log.Write("Team name is blank - stop tracking time");
        return;
    }
    // Picking the team already tracked works as a switch to turn tracking off.
    if (shortTeamName == m_misc.TeamName()) {
        m_teamsMenu.CheckTeam(-1);
        m_log.Write("Team name is current team - stop tracking time");
        m_session.Stop();
        return;
    }
    m_log.Write("Change team - start seatch for teams");
    // A name the roster does not know is ignored, and tracking stays as it was.
    if (m_roster.FindTeamIdByName(shortTeamName) == -1)
        return;
    // Stops without the stop popup, because tracking goes straight on under the new team.
    m_session.StopQuietly();
    const int index = m_widgets.teamBox->findText(shortTeamName);
    // If the box does not list the name, tracking stays stopped.
    if (index >= 0) {
        m_widgets.teamBox->setCurrentIndex(index);
        Toggle();
    }
}

void TeamSelector::OnMenuTeamsClick(QAction *action)
{
    // Qt flips a checkable action's check before it emits triggered, so a checked entry is a new
    // pick and an unchecked one means the checked team was clicked again.
    if (action->isChecked()) {
        ChangeTeam(TeamsMenu::TeamName(action));
    } else if (m_session.IsTracking()) {
        m_session.Stop();
        ChangeTeam(QString());
        m_misc.Tray().MarkTeam(QString());
    }
}

void TeamSelector::TeamsLoaded(const QList<RosterManager::ROSTER_GROUP> &teams)
{
    m_log.Write(110, teams.size());
    m_log.Write("Read teams from API object");
    RebuildTeams(teams);
    m_log.Write("Read tems from API object - ok");
}

void TeamSelector::RebuildTeams(const QList<RosterManager::ROSTER_GROUP> &teams)
{
    m_misc.Tray().RebuildTeams(m_teamsMenu.Rebuild(teams, m_session.IsTracking()));
    // The time button works only while there is at least one team to track.
    m_widgets.timeButton->setEnabled(!teams.isEmpty());
}

void TeamSelector::EnableTracking(bool enable)
{
    m_widgets.timeButton->setEnabled(enable);
    m_widgets.trackingEntry->setEnabled(enable);
    m_misc.Tray().EnableTrackingEntry(enable);
}

void TeamSelector::ShowTracking(bool tracking)
{
    // Only a start moves the check mark; on a stop the menu is cleared by ChangeTeam.
    if (tracking)
        m_teamsMenu.CheckTeam(m_misc.TeamId());
    m_misc.Tray().SetTracking(tracking);
}

void TeamSelector::ClearTeam()
{
    m_misc.Tray().SetTracking(false);
    m_misc.Tray().MarkTeam(QString());
    ChangeTeam(QString());
}
