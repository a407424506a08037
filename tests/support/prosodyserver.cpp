/*
 * Builds a throw-away Prosody setup in a temporary folder and launches it through ChildProcess.
 * start first writes one account file per user into the data folder, then picks a loopback port,
 * writes a Lua configuration that allows only client connections with TLS required, and starts the
 * server with that port. log() reads the file the configuration sends logging to.
 */
#include "prosodyserver.h"

#include "freeport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace kwtest {

// Quotes text as a Lua string literal; backslashes are escaped first so the backslashes added for
// quotes and newlines are not doubled, turning a"b into "a\"b".
static QString luaString(const QString &text)
{
    QString out = text;
    out.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n");
    return '"' + out + '"';
}

static bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

bool ProsodyServer::IsInstalled()
{
    return !QStandardPaths::findExecutable("prosody").isEmpty();
}

bool ProsodyServer::start(const QString &domain, const QString &certificatePath,
    const QString &keyPath, const QMap<QString, QString> &accounts)
{
    if (!IsInstalled() || !m_dir.isValid())
        return false;
    m_domain = domain;
    const QDir root(m_dir.path());
    // the data folder names a host with its non-word characters as %xx
    QString hostDir;
    // Letters, digits and underscore stay; anything else becomes % and two hex digits, so
    // example.test gives example%2etest.
    for (const QChar c : domain)
        hostDir += c.isLetterOrNumber() || c == '_' ? QString(c)
                                                    : QString::asprintf("%%%02x", c.unicode());
    const QString accountsDir = root.filePath("data/" + hostDir + "/accounts");
    if (!QDir().mkpath(accountsDir))
        return false;
    // Each account is a Lua file returning a table with the password; any failed write aborts
    // start.
    for (auto it = accounts.constBegin(); it != accounts.constEnd(); ++it)
        if (!writeText(QDir(accountsDir).filePath(it.key() + ".dat"),
                "return {\n\t[\"password\"] = " + luaString(it.value()) + ";\n};\n"))
            return false;

    // FreePort only reports a port free a moment ago; it is written into c2s_ports and passed to
    // the start call.
    m_port = FreePort();
    const QString ssl = QStringLiteral("{ certificate = %1; key = %2; }")
                            .arg(luaString(certificatePath), luaString(keyPath));
    const QString config
        = QStringLiteral("run_as_root = true\n"
                         "pidfile = %1\n"
                         "data_path = %2\n"
                         "log = { { levels = { min = \"info\" }, to = \"file\", filename = %3 } }\n"
                         "interfaces = { \"127.0.0.1\" }\n"
                         "c2s_ports = { %4 }\n"
                         "s2s_ports = { }\n"
                         "http_ports = { }\n"
                         "https_ports = { }\n"
                         "c2s_direct_tls_ports = { }\n"
                         "modules_enabled = { \"roster\", \"saslauth\", \"tls\", \"disco\", "
                         "\"ping\" }\n"
                         "modules_disabled = { \"s2s\", \"offline\" }\n"
                         "c2s_require_encryption = true\n"
                         "allow_registration = false\n"
                         "authentication = \"internal_plain\"\n"
                         "storage = \"internal\"\n"
                         "ssl = %5\n"
                         "VirtualHost %6\n"
                         "    ssl = %5\n")
              .arg(luaString(root.filePath("prosody.pid")), luaString(root.filePath("data")),
                  luaString(root.filePath("prosody.log")))
              .arg(m_port)
              .arg(ssl, luaString(domain));
    const QString configPath = root.filePath("prosody.cfg.lua");
    if (!writeText(configPath, config))
        return false;
    return m_process.start("prosody", { "-F", "--config", configPath }, m_port, 20000);
}

QByteArray ProsodyServer::log() const
{
    QFile file(QDir(m_dir.path()).filePath("prosody.log"));
    // An empty array when no log exists yet.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace kwtest
