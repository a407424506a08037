#pragma once

#include <QString>

#include <memory>

// Notices shown by the desktop when the tray cannot show balloons.
class DesktopNotifications
{
public:
    enum class Urgency { Information, Warning, Critical };

    virtual ~DesktopNotifications() = default;

    // Shows a notice without waiting for the desktop's answer; `text` is plain text.
    virtual void Notify(const QString &title, const QString &text, Urgency urgency, int ms) = 0;

    // The implementation of the platform the program runs on.
    static std::unique_ptr<DesktopNotifications> Create();
};
