/*
 * Wraps OpenSSL's EVP interface for RSA with OAEP padding. PEM text held as strings is parsed into
 * a key on every call, the data is encrypted or decrypted as one block, and ciphertext is
 * percent-encoded for storage. Keys come from the constructor, the setters or whole files. Encrypt
 * needs only the public key and Decrypt only the private one. GenerateKeyPair and MaxPlainSize
 * work without an instance. unique_ptrs with custom deleters own the OpenSSL handles, so they are
 * freed on every early return.
 */
#include "rsacrypt.h"

#include <QDebug>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace {

// These deleters let unique_ptr free each OpenSSL handle with its matching free function.
struct BioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct CtxFree
{
    void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Bio = std::unique_ptr<BIO, BioFree>;
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Ctx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

Bio MemoryBio(const QByteArray &text)
{
    return Bio(BIO_new_mem_buf(text.constData(), text.size()));
}

Key ReadPublicKey(const QString &pem)
{
    // The memory BIO reads text in place, so text must outlive bio. Both are locals here, and bio
    // is declared later, so it is destroyed first.
    const QByteArray text = pem.toLatin1();
    Bio bio = MemoryBio(text);
    if (!bio) {
        qDebug() << "OpenSsl: bio mem alloc failed";
        return nullptr;
    }
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        qDebug() << "OpenSsl: public key failed";
    return key;
}

Key ReadPrivateKey(const QString &pem)
{
    const QByteArray text = pem.toLatin1();
    Bio bio = MemoryBio(text);
    if (!bio)
        return nullptr;
    return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

QString ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromLatin1(file.readAll());
}

} // namespace

RsaCrypt::RsaCrypt(const QByteArray &data, const QString &publicKey, const QString &privateKey)
    : m_publicKey(publicKey)
    , m_privateKey(privateKey)
    , m_data(data)
{ }

void RsaCrypt::LoadPublicKey(const QString &path)
{
    m_publicKey = ReadFile(path);
}
void RsaCrypt::LoadPrivateKey(const QString &path)
{
    m_privateKey = ReadFile(path);
}

namespace {

using InitFn = int (*)(EVP_PKEY_CTX *);
using OpFn = int (*)(EVP_PKEY_CTX *, unsigned char *, size_t *, const unsigned char *, size_t);

// One RSA operation with OAEP padding (encrypt or decrypt); empty on any failure.
QByteArray OaepOperation(EVP_PKEY *key, InitFn init, OpFn op, const QByteArray &in)
{
    Ctx ctx(EVP_PKEY_CTX_new(key, nullptr));
    const auto *input = reinterpret_cast<const unsigned char *>(in.constData());
    size_t size = 0;
    QByteArray out;
    // op is called twice. The first call has a null output and only learns the maximum length. The
    // second fills out, which is then cut to the length actually written.
    if (ctx && init(ctx.get()) > 0
        && EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) > 0
        && op(ctx.get(), nullptr, &size, input, size_t(in.size())) > 0) {
        out.resize(int(size));
        if (op(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &size, input,
                size_t(in.size()))
            > 0)
            out.resize(int(size));
        else
            out.clear();
    }
    // Clears the thread's OpenSSL error queue after both success and failure, so a stale error is
    // not seen by a later OpenSSL call.
    ERR_clear_error();
    return out;
}

} // namespace

QByteArray RsaCrypt::Encrypt()
{
    Key key = ReadPublicKey(m_publicKey);
    if (!key)
        return QByteArray();
    const QByteArray plain(m_data.constData()); // up to the first zero byte
    const QByteArray cipher
        = OaepOperation(key.get(), EVP_PKEY_encrypt_init, EVP_PKEY_encrypt, plain);
    return cipher.isEmpty() ? QByteArray() : cipher.toPercentEncoding();
}

QString RsaCrypt::Decrypt()
{
    Key key = ReadPrivateKey(m_privateKey);
    if (!key) {
        ERR_clear_error();
        return QString();
    }
    const QByteArray cipher = QByteArray::fromPercentEncoding(m_data);
    // OAEP ciphertext is exactly the key's size in bytes, for example 64 for a 512-bit key. Any
    // other length is rejected before OpenSSL sees it.
    if (cipher.size() != EVP_PKEY_get_size(key.get()))
        return QString();
    return QString::fromLatin1(
        OaepOperation(key.get(), EVP_PKEY_decrypt_init, EVP_PKEY_decrypt, cipher));
}

bool RsaCrypt::GenerateKeyPair(int bits, QByteArray *publicPem, QByteArray *privatePem)
{
    Key key(EVP_RSA_gen(static_cast<unsigned int>(bits)));
    if (!key)
        return false;
    Bio pub(BIO_new(BIO_s_mem()));
    Bio priv(BIO_new(BIO_s_mem()));
    if (!pub || !priv || PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1
        || PEM_write_bio_PrivateKey_traditional(
               priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)
            != 1)
        return false;
    // The memory BIO owns data, so it is copied into the QByteArray before the BIO is freed on
    // return.
    auto read = [](BIO *bio) {
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        return QByteArray(data, int(size));
    };
    *publicPem = read(pub.get());
    *privatePem = read(priv.get());
    return true;
}

int RsaCrypt::MaxPlainSize(const QString &publicKey)
{
    Key key = ReadPublicKey(publicKey);
    if (!key)
        return 0;
    // Example: a 2048-bit key is 256 bytes, giving 256 - 40 - 2 = 214 bytes of plain text.
    return EVP_PKEY_get_size(key.get()) - 2 * 20 - 2; // OAEP with SHA-1
}
