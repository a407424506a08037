#pragma once

#include "desktopnotifications.h"

// Notices through org.freedesktop.Notifications on the session bus.
class DBusNotifications : public DesktopNotifications
{
public:
    void Notify(const QString &title, const QString &text, Urgency urgency, int ms) override;
};
