#pragma once

#include "restapi.h"

#include <QObject>
#include <QTimer>
#include <QVariant>

class ActionLog;
class ListWidgetManager;

// Keeps the team room current: the roster every minute (teams, then each team's members, then
// the activity pictures), the avatars every 15 minutes, each answer copied into the shown list.
class RosterRefresher : public QObject
{
    Q_OBJECT

public:
    RosterRefresher(
        RestAPI &api, ListWidgetManager &list, ActionLog &log, QObject *parent = nullptr);

    // Signed in: the first roster answer fills the list anew and starts the timers.
    void Begin();
    void Stop();
    // Takes the roster answers (members, avatars, activity pictures); false for any other.
    bool HandleAnswer(RestAPI::ApiState state);

    QTimer &RefreshTimer() { return m_refreshTimer; }
    QTimer &AvatarsTimer() { return m_avatarsTimer; }
    QTimer &PicturesTimer() { return m_picturesTimer; }

signals:
    // A roster answer has been copied into the list.
    void MembersLoaded();

public slots:
    void RefreshRoster();
    void RefreshAvatars();
    void RefreshPictures();

private:
    bool LoadAnswer(RestAPI::ApiState state);
    // Pictures are kept for the pixel ratio of the screen the roster is on.
    void FollowScreen();

    RestAPI &m_api;
    ListWidgetManager &m_list;
    ActionLog &m_log;
    bool m_firstLoad = true;
    QTimer m_refreshTimer;
    QTimer m_avatarsTimer;
    QTimer m_picturesTimer;
};
