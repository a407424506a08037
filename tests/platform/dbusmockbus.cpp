/*
 * Runs a private D-Bus session daemon for a test and starts python3-dbusmock services on it. Start
 * must come first. It launches dbus-daemon, reads the address the daemon prints, and opens a named
 * connection to it. Every mock gets that address as its session bus. The same connection is used
 * to poll for the mocks' service names and to call methods on them. Starting and stopping a mock
 * only return once the name has appeared on, or left, the bus, so callers can rely on the service
 * right away.
 */
#include "dbusmockbus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QtTest>

namespace {

const char *const Python = "/usr/bin/python3";
// The connection is registered under this name, and the destructor disconnects by the same name.
const QString BusName = QStringLiteral("kw-dbusmock-bus");

} // namespace

DBusMockBus::~DBusMockBus()
{
    if (m_connection.isConnected())
        QDBusConnection::disconnectFromBus(BusName);
    // Terminate and then wait, so the daemon does not outlive the test.
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished();
    }
}

bool DBusMockBus::MockAvailable()
{
    // Checks by having python3 import the module: exit code 0 means it is usable. A timeout or a
    // missing interpreter gives false.
    QProcess probe;
    probe.start(Python, { "-c", "import dbusmock" });
    return probe.waitForFinished(20000) && probe.exitCode() == 0;
}

bool DBusMockBus::Start()
{
    // --print-address=1 writes the bus address to descriptor 1, the stdout this QProcess reads.
    // --nofork keeps the daemon as this child, so terminate() reaches it.
    m_bus.start("dbus-daemon", { "--session", "--nofork", "--nopidfile", "--print-address=1" });
    if (!m_bus.waitForStarted())
        return false;
    // Polls in 100 ms steps for up to 10 s for the first full line, while qWaitFor keeps the event
    // loop running.
    if (!QTest::qWaitFor([&] { return m_bus.canReadLine() || m_bus.waitForReadyRead(100); }, 10000))
        return false;
    m_address = QString::fromLatin1(m_bus.readLine().trimmed());
    m_connection = QDBusConnection::connectToBus(m_address, BusName);
    return !m_address.isEmpty() && m_connection.isConnected();
}

bool DBusMockBus::StartPython(
    kwtest::ChildProcess &mock, const QString &name, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the mock at the private bus instead of the user's session bus.
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
    if (!mock.start(Python, QStringList { "-m", "dbusmock", "--session" } + args, 0, 15000, env))
        return false;
    // The mock process starts before its name is claimed, so this polls the bus until the name is
    // registered.
    return QTest::qWaitFor(
        [&] { return m_connection.interface()->isServiceRegistered(name).value(); }, 15000);
}

bool DBusMockBus::StartMock(
    kwtest::ChildProcess &mock, const QString &name, const QString &path, const QString &interface)
{
    return StartPython(mock, name, { name, path, interface });
}

bool DBusMockBus::StartTemplate(kwtest::ChildProcess &mock, const QString &name,
    const QString &templateFile, const QString &parameters)
{
    QStringList args { "--template", templateFile };
    if (!parameters.isEmpty())
        args << "--parameters" << parameters;
    return StartPython(mock, name, args);
}

bool DBusMockBus::StopMock(kwtest::ChildProcess &mock, const QString &name)
{
    // When the name is already absent, for example a mock that was never started, the wait ends at
    // once.
    mock.stop();
    return QTest::qWaitFor(
        [&] { return !m_connection.interface()->isServiceRegistered(name).value(); }, 15000);
}

bool DBusMockBus::Call(const QString &name, const QString &path, const QString &interface,
    const QString &method, const QVariantList &args, QVariantList *results)
{
    QDBusMessage call = QDBusMessage::createMethodCall(name, path, interface, method);
    call.setArguments(args);
    const QDBusMessage reply = m_connection.call(call);
    // Any reply other than a normal return fails and logs the method and error text.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning() << method << reply.errorMessage();
        return false;
    }
    if (results)
        *results = reply.arguments();
    return true;
}
