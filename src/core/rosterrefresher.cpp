/*
 * Keeps the roster list current by asking RestAPI for roster data and copying each answer into the
 * ListWidgetManager. Begin raises the avatar and picture flags and asks for the teams. The answers
 * come back through HandleAnswer, which the window calls for every successful API state. The first
 * members answer fills the list anew and starts the refresh and picture timers; later answers
 * update it in place. Each timer slot only requests teams again or raises a need flag for the API,
 * and LoadAnswer lowers each flag when its answer arrives.
 */
#include "rosterrefresher.h"

#include "actionlog.h"
#include "freememory.h"
#include "intervals.h"
#include "listwidgetmanager.h"

#include <QTimer>

RosterRefresher::RosterRefresher(
    RestAPI &api, ListWidgetManager &list, ActionLog &log, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_list(list)
    , m_log(log)
{
    // None of the timers starts here: refresh and pictures start on the first members answer, and
    // avatars after each avatars answer.
    m_refreshTimer.setInterval(Intervals::Scaled(Intervals::RosterRefresh));
    m_avatarsTimer.setInterval(Intervals::Scaled(Intervals::Avatars));
    m_picturesTimer.setInterval(Intervals::Scaled(Intervals::ActivityPictures));
    connect(&m_refreshTimer, &QTimer::timeout, this, &RosterRefresher::RefreshRoster);
    connect(&m_avatarsTimer, &QTimer::timeout, this, &RosterRefresher::RefreshAvatars);
    connect(&m_picturesTimer, &QTimer::timeout, this, &RosterRefresher::RefreshPictures);
}

void RosterRefresher::Begin()
{
    // The next members answer is treated as a first load, so the list is filled anew and the
    // timers start again.
    m_firstLoad = true;
    FollowScreen();
    // Both flags are raised before the teams request, and each is lowered only when its own answer
    // reaches LoadAnswer.
    m_api.SetNeedAvatars(true);
    m_api.SetNeedScreenshots(true);
    m_api.GetTeams();
}

void RosterRefresher::Stop()
{
    m_refreshTimer.stop();
    m_picturesTimer.stop();
    // Resetting the flag means that after a later Begin, the first answer refills the list rather
    // than updating the old one.
    m_firstLoad = true;
    // Pictures on their way or being decoded are dropped.
    m_api.StopPictures();
}

bool RosterRefresher::HandleAnswer(RestAPI::ApiState state)
{
    // A false result lets the caller offer the state to its other handlers, as ApiDataOk does.
    if (!LoadAnswer(state))
        return false;
    // The answer's parsing and the list's update leave free pages behind once it is all handled.
    QTimer::singleShot(0, this, &ReturnFreeMemory);
    return true;
}

bool RosterRefresher::LoadAnswer(RestAPI::ApiState state)
{
    switch (state) {
    case RestAPI::UsersLoadedState:
        m_log.Write(121);
        // Only the first members answer after Begin or Stop takes this branch; every later one
        // goes to NextLoad.
        if (m_firstLoad) {
            m_firstLoad = false;
            m_list.FirstLoad(m_api.GetRosterGroups());
            m_refreshTimer.start();
            // Teammates' activity pictures are refreshed with the roster.
            m_picturesTimer.start();
        } else {
            m_list.NextLoad(m_api.GetRosterGroups());
        }
        emit MembersLoaded();
        return true;
    case RestAPI::AvatarsLoadedState:
        m_log.Write(122);
        m_list.AvatarsLoaded(m_api.GetRosterGroups());
        // Avatars are not asked for again until the avatars timer fires RefreshAvatars; starting
        // the timer here restarts its interval on every answer.
        m_api.SetNeedAvatars(false);
        m_avatarsTimer.start();
        return true;
    case RestAPI::SnapshotsLoadedState:
        m_list.SnapshotsLoaded(m_api.GetRosterGroups());
        // RefreshPictures raises this flag again on the pictures timer.
        m_api.SetNeedScreenshots(false);
        return true;
    default:
        return false;
    }
}

void RosterRefresher::RefreshRoster()
{
    m_log.Write("Set refreshing user's roster list");
    m_api.GetTeams();
    m_log.Write("Set refreshing user's roster list - success");
}

void RosterRefresher::RefreshAvatars()
{
    FollowScreen();
    m_api.SetNeedAvatars(true);
}

void RosterRefresher::RefreshPictures()
{
    m_log.Write("Set load users screenshots for roster list");
    FollowScreen();
    m_api.SetNeedScreenshots(true);
    m_log.Write("Set load users screenshots for roster list - success");
}

void RosterRefresher::FollowScreen()
{
    const QListWidget *list = m_list.ListWidget();
    // Before SetWidgets has given the manager a list widget, pictures fall back to a ratio of 1.0.
    m_api.SetPictureScale(list ? list->devicePixelRatioF() : 1.0);
}
