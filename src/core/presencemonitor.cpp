/*
 * Keeps the session's status in step with idle time, lock and screen saver, and the network, and
 * turns the chat and group counts into the status-line text. Each source either signals its
 * changes or is polled. The desktop state and the network checker report which of the two applies
 * to them, and the counts count as signalled once SetCountsSignalled says so. UpdateTimer runs the
 * poll timer only while running and while some source is polled. Tick checks only the polled
 * sources, while Check runs all four. SetDesktopState, SetCountsSignalled and OnDesktopChanged
 * re-evaluate the timer, because each can change what must be polled.
 */
#include "presencemonitor.h"

#include "actionlog.h"
#include "desktopstate.h"
#include "intervals.h"
#include "networkchecker.h"
#include "settingsprovider.h"
#include "trackingsession.h"

PresenceMonitor::PresenceMonitor(
    TrackingSession &session, NetworkChecker &network, ActionLog &log, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_network(network)
    , m_log(log)
    , m_chatCount([] { return 0; })
    , m_groupCount([] { return 0; })
{
    connect(&m_timer, &QTimer::timeout, this, &PresenceMonitor::Tick);
    connect(&m_network, &NetworkChecker::OnlineChanged, this, [this] {
        // A signalled network change is acted on at once; a polled network is handled by the tick
        // instead.
        if (m_running && !NetworkPolled())
            CheckNetwork();
    });
    // A start while locked or offline, and a status chosen while offline, are checked on the
    // next turn of the event loop, as a tick would have.
    connect(
        &m_session, &TrackingSession::TrackingChanged, this,
        [this] {
            if (!m_running)
                return;
            if (!DesktopPolled())
                CheckLock();
            if (!NetworkPolled())
                CheckNetwork();
        },
        Qt::QueuedConnection);
    connect(
        &m_session, &TrackingSession::StatusChanged, this,
        [this] {
            if (m_running && !NetworkPolled())
                CheckNetwork();
        },
        Qt::QueuedConnection);
}

void PresenceMonitor::SetDesktopState(DesktopState *state)
{
    // The old state's notifier is disconnected first, so a replaced state no longer reaches
    // OnDesktopChanged.
    disconnect(m_desktopChanges);
    m_desktopState = state;
    if (m_desktopState) {
        m_desktopState->WatchIdleLimit(Intervals::IdleLimit);
        m_desktopChanges = connect(m_desktopState->Notifier(), &DesktopStateNotifier::Changed, this,
            &PresenceMonitor::OnDesktopChanged);
    }
    UpdateTimer();
}

void PresenceMonitor::SetCountsSignalled(bool signalled)
{
    m_countsSignalled = signalled;
    UpdateTimer();
}

void PresenceMonitor::Start()
{
    m_running = true;
    UpdateTimer();
    // What is told by events starts from a first look.
    if (!DesktopPolled() || !NetworkPolled() || m_countsSignalled)
        Check();
}

void PresenceMonitor::Stop()
{
    m_running = false;
    m_timer.stop();
}

bool PresenceMonitor::DesktopPolled() const
{
    return m_desktopState && !m_desktopState->SignalsChanges();
}

bool PresenceMonitor::NetworkPolled() const
{
    return !m_network.SignalsChanges();
}

void PresenceMonitor::UpdateTimer()
{
    // For example, with the desktop and network both signalling and the counts signalled, the
    // timer stops. A null desktop state counts as not polled, so it never starts the timer on its
    // own.
    if (m_running && (DesktopPolled() || NetworkPolled() || !m_countsSignalled)) {
        // An active timer is not restarted, so repeated updates do not push the next tick back.
        if (!m_timer.isActive())
            m_timer.start(Intervals::Scaled(Intervals::StateChecker));
    } else {
        m_timer.stop();
    }
}

void PresenceMonitor::Check()
{
    CheckIdle();
    CheckLock();
    CheckCounts();
    CheckNetwork();
}

// Only what no event tells, in the order of a full check.
void PresenceMonitor::Tick()
{
    if (DesktopPolled()) {
        CheckIdle();
        CheckLock();
    }
    if (!m_countsSignalled)
        CheckCounts();
    if (NetworkPolled())
        CheckNetwork();
}

void PresenceMonitor::OnDesktopChanged()
{
    if (!m_running)
        return;
    // The back end may have gained or lost its events.
    UpdateTimer();
    if (DesktopPolled())
        return;
    CheckIdle();
    CheckLock();
}

void PresenceMonitor::CountsChanged()
{
    if (m_running)
        CheckCounts();
}

void PresenceMonitor::CheckIdle()
{
    // A negative value means unknown (-1 without a desktop state) and stops at the second test,
    // changing nothing.
    const qint64 idle = m_desktopState ? m_desktopState->IdleMs() : -1;
    if (idle >= 0 && idle < Intervals::IdleLimit) {
        // Back only with input within the last second.
        if (idle < 999 && m_idle) {
            m_session.ReturnToSavedStatus();
            m_idle = false;
        }
        return;
    }
    if (idle < Intervals::IdleLimit)
        return;
    const RosterManager::STATUS status = m_session.Status();
    // An idle status is not left a second time. While tracking, the tracking variant of idle is
    // chosen.
    if (status != RosterManager::STATUS_IDLE_TRACKING && status != RosterManager::STATUS_IDLE) {
        m_session.LeaveStatus(m_session.IsTracking() ? RosterManager::STATUS_IDLE_TRACKING
                                                     : RosterManager::STATUS_IDLE);
    }
    // Logged once for each idle period.
    if (!m_idle)
        m_log.Write(117);
    m_idle = true;
}

void PresenceMonitor::CheckLock()
{
    if (!m_session.IsTracking() || !m_desktopState)
        return;
    // The one setting it needs is read only when it matters.
    auto stopWhileLocked = [] {
        return SettingsProvider::Instance()->Value("STOP_WHILE_COMPUTER_IS_LOCKED", false).toBool();
    };
    if (m_desktopState->IsLocked() && stopWhileLocked()) {
        m_session.Stop();
        m_log.Write(116);
    }
    // IsTracking is tested again, so a session already stopped for the lock is not stopped a
    // second time for the screen saver.
    if (m_session.IsTracking() && m_desktopState->IsScreenSaverRunning() && stopWhileLocked()) {
        m_log.Write(118);
        m_session.Stop();
    }
}

void PresenceMonitor::CheckCounts()
{
    const int chats = m_chatCount();
    const int groups = m_groupCount();
    // Text is emitted only on a change. With no chats and no groups nothing is emitted, so the
    // previous text stays.
    if (chats == m_chats && groups == m_groups)
        return;
    m_chats = chats;
    m_groups = groups;
    // Chats win over groups. For example, 2 chats and 3 groups give "2 chats".
    if (chats == 1)
        emit CountTextChanged(tr("1 chat"));
    else if (chats > 1)
        emit CountTextChanged(QString::number(chats) + " " + tr("chats"));
    else if (groups == 1)
        emit CountTextChanged("1 group");
    else if (groups > 1)
        emit CountTextChanged(QString::number(groups) + " " + tr("groups"));
}

void PresenceMonitor::CheckNetwork()
{
    if (!m_session.IsTracking())
        return;
    // Going offline switches to the cached status once. Coming back online returns to the saved
    // status only from the cached status, so a status chosen in between stays.
    if (m_network.IsOnline()) {
        if (m_session.Status() == RosterManager::STATUS_CACHED)
            m_session.ReturnToSavedStatus();
    } else if (m_session.Status() != RosterManager::STATUS_CACHED) {
        m_session.LeaveStatus(RosterManager::STATUS_CACHED);
    }
}
