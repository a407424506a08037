#pragma once

#include "childprocess.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>

namespace kwtest {

// Prosody started by a test on a free loopback port, with its own config, data and log in a
// throw-away folder, TLS required, and the given accounts (user name -> password).
class ProsodyServer
{
public:
    ProsodyServer() = default;
    ~ProsodyServer() { stop(); }
    ProsodyServer(const ProsodyServer &) = delete;
    ProsodyServer &operator=(const ProsodyServer &) = delete;

    static bool IsInstalled();
    bool start(const QString &domain, const QString &certificatePath, const QString &keyPath,
        const QMap<QString, QString> &accounts);
    void stop() { m_process.stop(); }
    quint16 port() const { return m_port; }
    QString domain() const { return m_domain; }
    QByteArray log() const;
    QByteArray output() { return m_process.output(); }

private:
    QTemporaryDir m_dir;
    ChildProcess m_process;
    quint16 m_port = 0;
    QString m_domain;
};

} // namespace kwtest
