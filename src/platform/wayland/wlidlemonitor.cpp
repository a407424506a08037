#include "wlidlemonitor.h"

#include "wlconnection.h"

#include "ext-idle-notify-client-protocol.h"
#include "kde-idle-client-protocol.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWayland)

WlIdleMonitor::WlIdleMonitor(WlConnection &connection, int stepMs)
    : m_stepMs(stepMs)
{
    if (!connection.Seat())
        return;
    if (connection.IdleNotifier()) {
        static const ext_idle_notification_v1_listener listener = {
            [](void *data, ext_idle_notification_v1 *) {
                static_cast<WlIdleMonitor *>(data)->SetIdle(true);
            },
            [](void *data, ext_idle_notification_v1 *) {
                static_cast<WlIdleMonitor *>(data)->SetIdle(false);
            },
        };
        m_notification = ext_idle_notifier_v1_get_idle_notification(
            connection.IdleNotifier(), uint32_t(stepMs), connection.Seat());
        ext_idle_notification_v1_add_listener(m_notification, &listener, this);
    } else if (connection.KdeIdle()) {
        static const org_kde_kwin_idle_timeout_listener listener = {
            [](void *data, org_kde_kwin_idle_timeout *) {
                static_cast<WlIdleMonitor *>(data)->SetIdle(true);
            },
            [](void *data, org_kde_kwin_idle_timeout *) {
                static_cast<WlIdleMonitor *>(data)->SetIdle(false);
            },
        };
        m_kdeTimeout = org_kde_kwin_idle_get_idle_timeout(
            connection.KdeIdle(), connection.Seat(), uint32_t(stepMs));
        org_kde_kwin_idle_timeout_add_listener(m_kdeTimeout, &listener, this);
    }
}

WlIdleMonitor::~WlIdleMonitor()
{
    if (m_notification)
        ext_idle_notification_v1_destroy(m_notification);
    if (m_kdeTimeout)
        org_kde_kwin_idle_timeout_release(m_kdeTimeout);
}

qint64 WlIdleMonitor::IdleMs() const
{
    if (!IsAvailable())
        return -1;
    return m_idleSince.isValid() ? m_stepMs + m_idleSince.elapsed() : 0;
}

void WlIdleMonitor::SetIdle(bool idle)
{
    qCDebug(lcWayland) << "Idle:" << idle;
    if (idle)
        m_idleSince.start();
    else
        m_idleSince.invalidate();
    if (m_changed)
        m_changed();
}
