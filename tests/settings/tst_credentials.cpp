#include "rsacrypt.h"
#include "settingsprovider.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace {

// Decrypts with OpenSSL alone, so that the padding is checked against a second implementation.
QByteArray DecryptWith(const QByteArray &pem, const QByteArray &cipher, int padding)
{
    BIO *bio = BIO_new_mem_buf(pem.constData(), pem.size());
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return QByteArray();
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(key, nullptr);
    QByteArray out(EVP_PKEY_get_size(key), '\0');
    size_t size = out.size();
    const bool ok = ctx && EVP_PKEY_decrypt_init(ctx) > 0
        && EVP_PKEY_CTX_set_rsa_padding(ctx, padding) > 0
        && EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char *>(out.data()), &size,
               reinterpret_cast<const unsigned char *>(cipher.constData()), cipher.size())
            > 0;
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok ? out.left(int(size)) : QByteArray();
}

} // namespace

class TestCredentials : public QObject
{
    Q_OBJECT

    static SettingsProvider *sp() { return SettingsProvider::Instance(); }
    static QString Stored() { return sp()->Value("/security/password").toString(); }

private slots:
    void init()
    {
        QSettings().clear();
        sp()->Reload();
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("kept");
        QTest::newRow("short") << "ann@example.com"
                               << "s3cret" << true;
        QTest::newRow("spaces kept") << "  bob  "
                                     << " p w " << true;
        QTest::newRow("latin-1") << "carl" << QString::fromUtf8("pässwörd") << true;
        QTest::newRow("22 bytes fits") << "dora" << QString(22, 'x') << true;
        QTest::newRow("23 bytes too long") << "emil" << QString(23, 'x') << false;
    }
    void roundTrip()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, kept);
        sp()->SaveCredentials(login, password);
        const QStringList back = sp()->GetCredentials();
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0), login);
        QCOMPARE(back.at(1), kept ? password : QString());
        QCOMPARE(Stored().isEmpty(), !kept);
    }

    void storedFormIsPercentEncodedBlock()
    {
        sp()->SaveCredentials("ann", "s3cret");
        const QString stored = Stored();
        static const QRegularExpression alphabet("^([A-Za-z0-9._~-]|%[0-9A-F]{2})+$");
        QVERIFY2(alphabet.match(stored).hasMatch(), qPrintable(stored));
        QCOMPARE(QByteArray::fromPercentEncoding(stored.toLatin1()).size(), 64);
        // OAEP is randomised: the same password gives another text each time.
        sp()->SaveCredentials("ann", "s3cret");
        QVERIFY(Stored() != stored);
        QCOMPARE(sp()->GetCredentials().at(1), QString("s3cret"));
    }

    void storedPasswordIsOaep_data()
    {
        QTest::addColumn<int>("padding");
        QTest::addColumn<bool>("readable");
        QTest::newRow("OAEP") << int(RSA_PKCS1_OAEP_PADDING) << true;
        QTest::newRow("not PKCS #1 v1.5") << int(RSA_PKCS1_PADDING) << false;
    }
    void storedPasswordIsOaep()
    {
        QFETCH(int, padding);
        QFETCH(bool, readable);
        sp()->SaveCredentials("ann", "s3cret");
        QFile privFile(SettingsProvider::KeyFolder() + "/privateKey.pem");
        QVERIFY(privFile.open(QIODevice::ReadOnly));
        const QByteArray cipher = QByteArray::fromPercentEncoding(Stored().toLatin1());
        QCOMPARE(DecryptWith(privFile.readAll(), cipher, padding) == "s3cret", readable);
    }

    void noStoredPassword()
    {
        sp()->SetValue("/security/loginName", "ann");
        QCOMPARE(sp()->GetCredentials(), QStringList({ "ann", "" }));
        QSettings().clear();
        sp()->Reload();
        QCOMPARE(sp()->GetCredentials(), QStringList({ "", "" }));
    }

    void alteredValueGivesEmptyPassword_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("byte flipped") << "flip";
        QTest::newRow("cut short") << "cut";
        QTest::newRow("garbage") << "garbage";
    }
    void alteredValueGivesEmptyPassword()
    {
        QFETCH(QString, change);
        sp()->SaveCredentials("ann", "s3cret");
        QByteArray raw = QByteArray::fromPercentEncoding(Stored().toLatin1());
        if (change == "flip")
            raw[10] = char(raw[10] ^ 0x55);
        else if (change == "cut")
            raw.chop(1);
        else
            raw = "not a ciphertext";
        sp()->SetValue("/security/password", QString::fromLatin1(raw.toPercentEncoding()));
        QCOMPARE(sp()->GetCredentials(), QStringList({ "ann", "" }));
    }

    void keyFilesPrivateAndReused()
    {
        sp()->SaveCredentials("ann", "one");
        const QString folder = SettingsProvider::KeyFolder();
        const QString priv = folder + "/privateKey.pem";
        const QString pub = folder + "/publicKey.pem";
        QVERIFY(folder.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(priv).permissions() & 0x0077, QFileDevice::Permissions());
        QFile privFile(priv);
        QVERIFY(privFile.open(QIODevice::ReadOnly));
        const QByteArray pem = privFile.readAll();
        QVERIFY(pem.startsWith("-----BEGIN RSA PRIVATE KEY-----"));
        QFile pubFile(pub);
        QVERIFY(pubFile.open(QIODevice::ReadOnly));
        QVERIFY(pubFile.readAll().startsWith("-----BEGIN PUBLIC KEY-----"));

        sp()->SaveCredentials("ann", "two");
        QFile again(priv);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), pem);
        QCOMPARE(sp()->GetCredentials().at(1), QString("two"));
    }

    void lostKeyGivesEmptyPassword()
    {
        sp()->SaveCredentials("ann", "s3cret");
        QVERIFY(QFile::remove(SettingsProvider::KeyFolder() + "/privateKey.pem"));
        QCOMPARE(sp()->GetCredentials(), QStringList({ "ann", "" }));
        // The next save makes a fresh pair and works again.
        QFile::remove(SettingsProvider::KeyFolder() + "/publicKey.pem");
        sp()->SaveCredentials("ann", "again");
        QCOMPARE(sp()->GetCredentials().at(1), QString("again"));
    }

    void rsaCryptDirect()
    {
        QByteArray pub, priv;
        QVERIFY(RsaCrypt::GenerateKeyPair(512, &pub, &priv));
        RsaCrypt crypt(
            QByteArray("abc\0def", 7), QString::fromLatin1(pub), QString::fromLatin1(priv));
        const QByteArray stored = crypt.Encrypt();
        QVERIFY(!stored.isEmpty());
        crypt.SetData(stored);
        QCOMPARE(crypt.Decrypt(), QString("abc")); // up to the first zero byte
        RsaCrypt noKey(QByteArray("abc"));
        QTest::ignoreMessage(QtDebugMsg, "OpenSsl: public key failed");
        QVERIFY(noKey.Encrypt().isEmpty());
    }
};

KW_TEST_MAIN(TestCredentials)
#include "tst_credentials.moc"
