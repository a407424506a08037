/*
 * Lets a second start of the program hand a one-line verb to the instance already running, over a
 * local socket. The running instance calls Listen; each connection then has one line read and
 * matched against the verbs given at construction. A known verb gets "ok" and then VerbReceived;
 * anything else gets "unknown"; either way the socket is closed. Send is the other end: it blocks,
 * writes the verb and maps the reply to Done, Refused or NotRunning.
 */
#include "instancechannel.h"

#include <QFile>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcChannel, "kw.app.channel")

namespace {

// Longer lines are no verb of ours.
constexpr int MaxLine = 64;
// A client that says nothing for this long is dropped.
constexpr int IdleMs = 5000;

const QByteArray Ok = QByteArrayLiteral("ok\n");
const QByteArray Unknown = QByteArrayLiteral("unknown\n");

} // namespace

InstanceChannel::InstanceChannel(const QStringList &verbs, QObject *parent)
    : QObject(parent)
    , m_verbs(verbs)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceChannel::OnConnection);
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::Listen(const QString &path)
{
    // Clears a socket name left behind by an instance that ended without closing it, which would
    // otherwise make listen fail.
    QLocalServer::removeServer(path);
    if (!m_server.listen(path)) {
        qCWarning(lcChannel) << "Cannot listen for other starts at" << path << ":"
                             << m_server.errorString();
        return false;
    }
    // Only this user may connect, whatever the folder allows.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

void InstanceChannel::OnConnection()
{
    // One newConnection signal can stand for several connections, so every pending one is taken.
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // The socket is the timer's context, so the timer goes away with the socket and aborts
        // only a client still connected after IdleMs.
        QTimer::singleShot(IdleMs, socket, [socket] { socket->abort(); });
        // Data that came in before the connect above would raise no new readyRead, so it is read
        // now.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void InstanceChannel::OnReadyRead(QLocalSocket *socket)
{
    // A partial line means waiting for more, unless more than MaxLine bytes have already come with
    // no newline.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxLine) {
            qCWarning(lcChannel) << "Refused an overlong request from another start";
            socket->write(Unknown);
            socket->disconnectFromServer();
        }
        return;
    }
    const QString verb = QString::fromUtf8(socket->readLine(MaxLine + 1)).trimmed();
    // One verb per connection; any later data from this client is ignored.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    if (!m_verbs.contains(verb)) {
        qCWarning(lcChannel) << "Refused an unknown request from another start:"
                             << verb.left(MaxLine);
        socket->write(Unknown);
        socket->disconnectFromServer();
        return;
    }
    socket->write(Ok);
    socket->disconnectFromServer();
    emit VerbReceived(verb);
}

InstanceChannel::Answer InstanceChannel::Send(
    const QString &path, const QString &verb, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return Answer::NotRunning;
    socket.write(verb.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return Answer::NotRunning;
    // Each wait may take up to timeoutMs, so a slow reply can take longer than one timeout in all.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            break;
    }
    const QByteArray answer = socket.readLine(MaxLine);
    if (answer == Ok)
        return Answer::Done;
    if (answer == Unknown)
        return Answer::Refused;
    // No reply, or a reply that is neither known answer, counts as NotRunning.
    return Answer::NotRunning;
}
