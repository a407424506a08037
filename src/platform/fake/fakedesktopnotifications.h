#pragma once

#include "desktopnotifications.h"

#include <QStringList>

// Records the notices instead of showing them.
class FakeDesktopNotifications : public DesktopNotifications
{
public:
    void Notify(const QString &title, const QString &text, Urgency, int) override
    {
        m_shown << title + '\n' + text;
    }
    QStringList Shown() const { return m_shown; }

private:
    QStringList m_shown;
};
