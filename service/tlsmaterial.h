#pragma once

#include <QString>
#include <QStringList>

// The service's private certificate authority and its server certificate, kept in a folder
// (ca.pem, ca.key, server.pem, server.key; keys 0600). Made on first use and reused later;
// the server certificate is made again when it no longer covers the wanted names.
class TlsMaterial
{
public:
    explicit TlsMaterial(const QString &dir);

    // dnsNames and ipAddresses are the names the server certificate must cover.
    bool ensure(const QStringList &dnsNames, const QStringList &ipAddresses, QString *error);

    QString caCertificatePath() const;
    QString caKeyPath() const;
    QString certificatePath() const; // server certificate followed by the CA certificate
    QString keyPath() const;

private:
    QString m_dir;
};
