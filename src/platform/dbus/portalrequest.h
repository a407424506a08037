#pragma once

#include <QDBusConnection>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

Q_DECLARE_LOGGING_CATEGORY(lcPortal)

// One call to the desktop portal whose answer comes later as the Response signal of a request
// object. The signal is subscribed at the request's predicted path before the call is sent, so
// an answer given at once is not missed; only the portal service itself may answer.
class PortalRequest : public QObject
{
    Q_OBJECT

public:
    enum Response : uint {
        Success = 0,
        Cancelled = 1, // the user refused
        Other = 2,
    };

    explicit PortalRequest(const QDBusConnection &bus, QObject *parent = nullptr);
    ~PortalRequest() override;

    // Calls `method` of the portal's `interface`; the last argument must be the options map,
    // to which the handle token is added. Finished or Failed follows, once.
    void Send(const QString &interface, const QString &method, QVariantList arguments);
    // Withdraws a request still under way (its answer is then ignored).
    void Close();

    // The portal on `bus` offers `interface` (the portal exports an interface only when one
    // of its back ends implements it). Blocks for a few seconds at most.
    static bool HasInterface(const QDBusConnection &bus, const QString &interface);

    static const QString Service;
    static const QString Path;

signals:
    void Finished(uint response, const QVariantMap &results);
    void Failed(const QString &error);

private slots:
    void OnResponse(uint response, const QVariantMap &results);

private:
    void Subscribe(const QString &path);
    void Unsubscribe();

    QDBusConnection m_bus;
    QString m_token;
    QString m_handle;
    bool m_done = false;
};
