#pragma once

#include "childprocess.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QVariantList>

// A private session bus started by a test, with mocked services on it (python3-dbusmock).
class DBusMockBus
{
public:
    DBusMockBus() = default;
    ~DBusMockBus();
    DBusMockBus(const DBusMockBus &) = delete;
    DBusMockBus &operator=(const DBusMockBus &) = delete;

    // Whether python3-dbusmock can be used (tests skip without it).
    static bool MockAvailable();
    // Starts the bus daemon and connects to it.
    bool Start();
    QDBusConnection Connection() const { return m_connection; }
    QString Address() const { return m_address; }

    // A mock service `name` whose main object is `path` with `interface`.
    bool StartMock(kwtest::ChildProcess &mock, const QString &name, const QString &path,
        const QString &interface);
    // A mock service `name` made by the template file, with JSON parameters.
    bool StartTemplate(kwtest::ChildProcess &mock, const QString &name, const QString &templateFile,
        const QString &parameters = QString());
    // Stops a mock and waits until its name has left the bus.
    bool StopMock(kwtest::ChildProcess &mock, const QString &name);
    // Calls a method; false (with a warning) on an error answer.
    bool Call(const QString &name, const QString &path, const QString &interface,
        const QString &method, const QVariantList &args, QVariantList *results = nullptr);

private:
    bool StartPython(kwtest::ChildProcess &mock, const QString &name, const QStringList &args);

    QProcess m_bus;
    QString m_address;
    QDBusConnection m_connection { QString() };
};
