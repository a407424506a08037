#include "dbusnotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

void DBusNotifications::Notify(const QString &title, const QString &text, Urgency urgency, int ms)
{
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
        "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
    const QString iconName = urgency == Urgency::Warning ? "dialog-warning"
        : urgency == Urgency::Critical                   ? "dialog-error"
                                                         : "dialog-information";
    call << QCoreApplication::applicationName() << uint(0) << iconName << title
         << text.toHtmlEscaped() << QStringList() << QVariantMap() << ms;
    QDBusConnection::sessionBus().asyncCall(call);
}

std::unique_ptr<DesktopNotifications> DesktopNotifications::Create()
{
    return std::make_unique<DBusNotifications>();
}
