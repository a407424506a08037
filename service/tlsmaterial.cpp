/*
 * Keeps a private CA and a server certificate signed by it in one folder, using OpenSSL. ensure()
 * loads the CA key and certificate and makes a new CA when either is missing or they do not match.
 * It reuses the server key and certificate only when they match each other, were issued and signed
 * by that CA, and cover every wanted name with more than a day left; otherwise it makes both anew.
 * PEM goes through memory BIOs, and unique_ptrs free each OpenSSL object.
 */
#include "tlsmaterial.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>

namespace {

// Lets unique_ptr call an OpenSSL free function, so every early return frees the key, certificate
// or BIO it holds.
template <typename T, void (*F)(T *)> struct Deleter
{
    void operator()(T *p) const { F(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Ten 365-day years in seconds (315,360,000), the end of validity for both certificates.
const long kValiditySeconds = 10L * 365 * 24 * 3600;

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

// Writes a file that only its owner may read (keys) or anyone (certificates).
bool writeFile(const QString &path, const QByteArray &data, mode_t mode, QString *error)
{
    // The old file is removed first so that a file left with other permissions is not kept. open's
    // mode applies only to a new file and is narrowed by the umask, so fchmod then sets the exact
    // mode.
    const QByteArray native = QFile::encodeName(path);
    ::unlink(native.constData());
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    qint64 done = 0;
    // write may store fewer bytes than asked, so this loops until all are written or a call fails.
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0)
            ok = false;
        else
            done += n;
    }
    // close runs even after a failed write, and its own failure also counts.
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        *error = QStringLiteral("cannot write %1").arg(path);
    return ok;
}

// Returns null when the file is missing or holds no parsable PEM key; ensure() then makes a new
// one.
PKeyPtr readKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray pem = file.readAll();
    BioPtr bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    return PKeyPtr(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

X509Ptr readCertificate(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray pem = file.readAll();
    BioPtr bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    return X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

QByteArray keyPem(EVP_PKEY *key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    return bioBytes(bio.get());
}

QByteArray certificatePem(X509 *cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), cert);
    return bioBytes(bio.get());
}

bool addExtension(X509 *cert, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData());
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A new certificate for key, signed by issuerKey (self-signed when issuer is null).
X509Ptr makeCertificate(EVP_PKEY *key, const QByteArray &commonName, X509 *issuer,
    EVP_PKEY *issuerKey, bool isCa, const QByteArray &altNames)
{
    X509Ptr cert(X509_new());
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the 16-byte serial a positive integer.
    serial[0] &= 0x7f;
    BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Valid from an hour ago, so a peer whose clock runs a little behind still accepts a fresh
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValiditySeconds);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
        reinterpret_cast<const unsigned char *>("KestrelWorkshop reference service"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
        reinterpret_cast<const unsigned char *>(commonName.constData()), -1, -1, 0);
    // A self-signed certificate is its own issuer, both for the issuer name and for the extension
    // context below.
    X509 *issuerCert = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(issuerCert));

    bool ok = true;
    if (isCa) {
        // pathlen:0 lets this CA sign only end certificates, not further CAs.
        ok &= addExtension(
            cert.get(), issuerCert, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        ok &= addExtension(cert.get(), issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
        ok &= addExtension(cert.get(), issuerCert, NID_subject_key_identifier, "hash");
    } else {
        ok &= addExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        ok &= addExtension(
            cert.get(), issuerCert, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        ok &= addExtension(cert.get(), issuerCert, NID_ext_key_usage, "serverAuth");
        ok &= addExtension(cert.get(), issuerCert, NID_subject_alt_name, altNames);
        // keyid:always copies the issuer's subject key identifier, which the CA branch adds.
        ok &= addExtension(cert.get(), issuerCert, NID_authority_key_identifier, "keyid:always");
    }
    if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0)
        return nullptr;
    return cert;
}

// True only when every DNS name and every IP address matches the certificate and its end is more
// than 24 hours away; with both lists empty, only the time is checked.
bool covers(X509 *cert, const QStringList &dnsNames, const QStringList &ipAddresses)
{
    for (const QString &dns : dnsNames) {
        const QByteArray name = dns.toLatin1();
        if (X509_check_host(cert, name.constData(), size_t(name.size()), 0, nullptr) != 1)
            return false;
    }
    for (const QString &ip : ipAddresses) {
        if (X509_check_ip_asc(cert, ip.toLatin1().constData(), 0) != 1)
            return false;
    }
    // not expiring within a day
    time_t tomorrow = time(nullptr) + 24 * 3600;
    return X509_cmp_time(X509_get0_notAfter(cert), &tomorrow) > 0;
}

} // namespace

TlsMaterial::TlsMaterial(const QString &dir)
    : m_dir(dir)
{ }

QString TlsMaterial::caCertificatePath() const
{
    return QDir(m_dir).filePath("ca.pem");
}
QString TlsMaterial::caKeyPath() const
{
    return QDir(m_dir).filePath("ca.key");
}
QString TlsMaterial::certificatePath() const
{
    return QDir(m_dir).filePath("server.pem");
}
QString TlsMaterial::keyPath() const
{
    return QDir(m_dir).filePath("server.key");
}

bool TlsMaterial::ensure(
    const QStringList &dnsNames, const QStringList &ipAddresses, QString *error)
{
    // The folder is limited to its owner (0700) before any key is read or written.
    if (!QDir().mkpath(m_dir)
        || !QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("cannot create %1").arg(m_dir);
        return false;
    }

    PKeyPtr caKey = readKey(caKeyPath());
    X509Ptr caCert = readCertificate(caCertificatePath());
    // A CA key that does not belong to the CA certificate is dropped, so a whole new CA is made.
    if (caKey && caCert && X509_check_private_key(caCert.get(), caKey.get()) != 1)
        caKey.reset();
    const bool newCa = !caKey || !caCert;
    if (newCa) {
        caKey.reset(EVP_RSA_gen(2048));
        if (!caKey) {
            *error = QStringLiteral("cannot generate the CA key");
            return false;
        }
        caCert = makeCertificate(caKey.get(), "KestrelWorkshop reference service CA", nullptr,
            nullptr, true, QByteArray());
        if (!caCert) {
            *error = QStringLiteral("cannot make the CA certificate");
            return false;
        }
        if (!writeFile(caKeyPath(), keyPem(caKey.get()), 0600, error)
            || !writeFile(caCertificatePath(), certificatePem(caCert.get()), 0644, error))
            return false;
    }

    PKeyPtr key = readKey(keyPath());
    X509Ptr cert = readCertificate(certificatePath());
    // A new CA always forces a new server certificate, since the old one was signed by the old CA.
    bool reuse = !newCa && key && cert && X509_check_private_key(cert.get(), key.get()) == 1
        && X509_check_issued(caCert.get(), cert.get()) == X509_V_OK
        && covers(cert.get(), dnsNames, ipAddresses);
    if (reuse) {
        // check_issued compares names and key identifiers only; verifying the signature with the
        // CA's public key proves the CA signed it.
        PKeyPtr caPublic(X509_get_pubkey(caCert.get()));
        reuse = X509_verify(cert.get(), caPublic.get()) == 1;
    }
    if (reuse)
        return true;

    key.reset(EVP_RSA_gen(2048));
    if (!key) {
        *error = QStringLiteral("cannot generate the server key");
        return false;
    }
    QStringList alt;
    for (const QString &dns : dnsNames)
        alt << QStringLiteral("DNS:") + dns;
    for (const QString &ip : ipAddresses)
        alt << QStringLiteral("IP:") + ip;
    // The common name is the first DNS name, or localhost when none is given.
    const QByteArray commonName
        = dnsNames.isEmpty() ? QByteArray("localhost") : dnsNames.first().toLatin1();
    cert = makeCertificate(key.get(), commonName, caCert.get(), caKey.get(), false,
        alt.join(QLatin1Char(',')).toLatin1());
    if (!cert) {
        *error = QStringLiteral("cannot make the server certificate");
        return false;
    }
    // The key is written first. server.pem holds the server certificate followed by the CA
    // certificate, so the whole chain is served.
    return writeFile(keyPath(), keyPem(key.get()), 0600, error)
        && writeFile(certificatePath(), certificatePem(cert.get()) + certificatePem(caCert.get()),
            0644, error);
}
