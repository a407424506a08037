#pragma once

#include "desktopcapture.h"

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

// The desktop through the desktop portal's screenshot call, without asking the user each time
// (the portal may ask once for the permission). The portal writes a picture file and names it
// in its answer; the file is read and then deleted. A refused, failed or late answer is logged
// and gives a null image. Single screens are cut out of the whole desktop.
class PortalDesktopCapture : public DesktopCapture
{
public:
    explicit PortalDesktopCapture(const QDBusConnection &bus = QDBusConnection::sessionBus());

    QImage GrabDesktop() override;
    int CountScreens() override;
    QImage GrabScreen(int index) override;

    // How long an answer is waited for; the first one may wait for the user's permission.
    void SetTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }

    // The portal's screenshot call is on this bus.
    static bool IsAvailable(const QDBusConnection &bus = QDBusConnection::sessionBus());
    // The capture through the portal; nullptr when the session has no such portal.
    static std::unique_ptr<DesktopCapture> CreateIfAvailable(
        const QDBusConnection &bus = QDBusConnection::sessionBus());

    static constexpr int DefaultTimeoutMs = 120000;

private:
    static QImage ReadAnswer(uint response, const QVariantMap &results);

    QDBusConnection m_bus;
    int m_timeoutMs = DefaultTimeoutMs;
};
