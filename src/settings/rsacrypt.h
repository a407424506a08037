#pragma once

#include <QByteArray>
#include <QString>

// RSA with OAEP padding over PEM keys; the stored form is the ciphertext, percent-encoded.
class RsaCrypt
{
public:
    RsaCrypt(const QByteArray &data = QByteArray(), const QString &publicKey = QString(),
        const QString &privateKey = QString());

    QString GetPublicKey() const { return m_publicKey; }
    void SetPublicKey(const QString &key) { m_publicKey = key; }
    QString GetPrivateKey() const { return m_privateKey; }
    void SetPrivateKey(const QString &key) { m_privateKey = key; }
    QByteArray GetData() const { return m_data; }
    void SetData(const QByteArray &data) { m_data = data; }

    // Sets the key to the whole text of the file; a missing file gives an empty key.
    void LoadPublicKey(const QString &path);
    void LoadPrivateKey(const QString &path);

    // The percent-encoded ciphertext of the data (up to its first zero byte); empty on failure.
    QByteArray Encrypt();
    // The plain text of percent-encoded ciphertext; empty on any failure.
    QString Decrypt();

    // Makes a new key pair of the given size: public key as SubjectPublicKeyInfo PEM, private
    // key as PKCS #1 PEM. False when OpenSSL fails.
    static bool GenerateKeyPair(int bits, QByteArray *publicPem, QByteArray *privatePem);
    // The largest plain text OAEP padding fits into one block of the given key.
    static int MaxPlainSize(const QString &publicKey);

private:
    QString m_publicKey;
    QString m_privateKey;
    QByteArray m_data;
};
