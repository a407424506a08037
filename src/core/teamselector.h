#pragma once

#include "rostermanager.h"
#include "teamsmenu.h"

#include <QList>
#include <QObject>
#include <QString>

class ActionLog;
class MiscFunctions;
class QAbstractButton;
class QAction;
class QComboBox;
class QMenu;
class TrackingSession;

// The choice of team and tracking on or off for it: the "Select team" menu, the team box, the
// time button and its menu entry, and the tray's copy of the teams.
class TeamSelector : public QObject
{
    Q_OBJECT

public:
    struct Widgets
    {
        QMenu *teamsMenu = nullptr;
        QComboBox *teamBox = nullptr;
        QAbstractButton *timeButton = nullptr;
        QAction *trackingEntry = nullptr;
    };

    TeamSelector(TrackingSession &session, RosterManager &roster, MiscFunctions &misc,
        ActionLog &log, QObject *parent = nullptr);

    void SetWidgets(const Widgets &widgets);

    // Tracking off when on; else on for the team shown in the team box.
    void Toggle();
    void StartTracking();
    // Tracking for that team; the tracked team's name or an empty one stops tracking.
    void ChangeTeam(const QString &shortTeamName);
    void OnMenuTeamsClick(QAction *action);
    // The teams arrived from the service.
    void TeamsLoaded(const QList<RosterManager::ROSTER_GROUP> &teams);
    void EnableTracking(bool enable);
    // No team chosen, tracking off (sign-in and sign-out).
    void ClearTeam();

signals:
    // A start found no team: what shows tracking goes back to off.
    void StartRefused();

private:
    void ShowTracking(bool tracking);
    void RebuildTeams(const QList<RosterManager::ROSTER_GROUP> &teams);

    TrackingSession &m_session;
    RosterManager &m_roster;
    MiscFunctions &m_misc;
    ActionLog &m_log;
    Widgets m_widgets;
    TeamsMenu m_teamsMenu;
};
