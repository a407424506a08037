/*
 * Unit tests for the service's building blocks, each used directly without a running server. They
 * cover multipart parsing, ASCII-only XML answers, seed loading and sign-in, fault injection, TLS
 * certificate files, and cached picture generation. Data-driven tests pair a _data function with
 * rows read by QFETCH. Each test builds its own ServiceState, PictureMaker or TlsMaterial, and
 * puts files in a QTemporaryDir removed at the end, so nothing carries over between tests or rows.
 */
#include "answerxml.h"
#include "multipartbody.h"
#include "picturemaker.h"
#include "servicestate.h"
#include "testmain.h"
#include "tlsmaterial.h"

#include <QDomDocument>
#include <QImage>
#include <QSslCertificate>
#include <QTemporaryDir>

class TestServiceParts : public QObject
{
    Q_OBJECT

private slots:
    void multipart_data();
    void multipart();
    void answerEscaping_data();
    void answerEscaping();
    void seedValidation_data();
    void seedValidation();
    void signInDigest();
    void generatedSeed_data();
    void generatedSeed();
    void faultsAreCountedAndMatched();
    void tlsMaterialMadeOnceAndReissued();
    void activityPicturesMadeOncePerPeriod_data();
    void activityPicturesMadeOncePerPeriod();
    void thumbnailsMadeAgainWhenTheFileChanges();
};

// Builds one part that opens with the boundary 7db288ed04bc and a Content-Disposition of the given
// type and name. File parts also get filename screenshot.png. The data ends with CRLF, so the
// caller appends the closing delimiter. For example, part("form-data", "Hash_Key", "abc", false)
// yields the delimiter line, the header, a blank line, then abc and CRLF.
static QByteArray part(
    const QByteArray &disposition, const QByteArray &name, const QByteArray &data, bool file)
{
    QByteArray b = "--7db288ed04bc\r\nContent-Disposition: " + disposition + "; name=\"" + name;
    b += file ? QByteArray("\"; filename=\"screenshot.png\"\r\n\r\n") : QByteArray("\"\r\n\r\n");
    return b + data + "\r\n";
}

void TestServiceParts::multipart_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("imageData");

    // The fake image holds the full boundary after a bare LF, a NUL byte, and a CRLF followed by a
    // cut boundary. The row passes only if none of these ends the part. The explicit length of 29
    // keeps the NUL and the bytes after it.
    const QByteArray png("\x89PNG\r\n\x1a\n--7db288ed04bc\0\r\n--7db", 29);
    // The title holds a semicolon and quotes, and the image part is declared image/x-png instead
    // of form-data.
    const QByteArray client = part("form-data", "Hash_Key", "abc", false)
        + part("form-data", "Diary_Title", "memo; with \"quotes\"", false)
        + part("image/x-png", "Diary_Image", png, true) + "--7db288ed04bc--\r\n";
    QTest::newRow("client layout, image/x-png part last")
        << client << true << QStringList { "Hash_Key", "Diary_Title", "Diary_Image" } << png;
    QTest::newRow("standard form-data parts")
        << QByteArray(part("form-data", "Hash_Key", "abc", false)
               + part("form-data", "Diary_Image", "PNGDATA", true) + "--7db288ed04bc--\r\n")
        << true << QStringList { "Hash_Key", "Diary_Image" } << QByteArray("PNGDATA");
    QTest::newRow("empty value") << QByteArray(
        part("form-data", "Screensnap_Password", "", false) + "--7db288ed04bc--\r\n")
                                 << true << QStringList { "Screensnap_Password" } << QByteArray();
    // Cutting 30 bytes removes the 18-byte closing delimiter, the part's final CRLF and the last
    // 10 image bytes, so the body ends inside a part.
    QTest::newRow("body cut inside a part")
        << client.left(client.size() - 30) << false << QStringList() << QByteArray();
    QTest::newRow("no delimiter at all")
        << QByteArray("hello") << false << QStringList() << QByteArray();
}

void TestServiceParts::multipart()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QStringList, names);
    QFETCH(QByteArray, imageData);

    // Takes the boundary parameter from a Content-Type value, without the leading dashes.
    QCOMPARE(MultipartBody::boundaryOf("multipart/form-data; boundary=7db288ed04bc"),
        QByteArray("7db288ed04bc"));
    MultipartBody parsed;
    // A failed parse must also leave error text.
    QCOMPARE(parsed.parse(body, "7db288ed04bc"), ok);
    if (!ok) {
        QVERIFY(!parsed.error().isEmpty());
        return;
    }
    QStringList got;
    for (const MultipartBody::Part &p : parsed.parts())
        got << p.name;
    QCOMPARE(got, names);
    // The last expected name is looked up by name. For Image rows, its bytes and file name must
    // match exactly.
    const MultipartBody::Part *image = parsed.part(names.last());
    QVERIFY(image);
    if (names.last().endsWith("Image")) {
        QCOMPARE(image->data, imageData);
        QCOMPARE(image->fileName, QString("screenshot.png"));
    }
    // Only the client-layout row has a title. text() must return it with the semicolon and quotes
    // intact, so separators inside a value are not treated as parameters.
    if (parsed.part("Diary_Title"))
        QCOMPARE(parsed.text("Diary_Title"), QString("memo; with \"quotes\""));
}

void TestServiceParts::answerEscaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << QString("<b>Tom & \"Jerry\"</b>");
    QTest::newRow("latin-1") << QString("Lef\u00e8vre");
    QTest::newRow("beyond latin-1") << QString("Zieli\u0144ski \u263a");
    QTest::newRow("empty") << QString();
}

void TestServiceParts::answerEscaping()
{
    QFETCH(QString, text);
    // One answer with a top-level field and one item; the lookups below expect the item's fields
    // under a numeric-key element.
    const QByteArray xml
        = AnswerXml().field("Member_NameL", text).item({ { "Room_Name", text } }).toBytes();
    // Every byte must be below 0x80, so non-ASCII characters must leave as XML character
    // references. The DOM parse below must turn them back into the original text, including
    // characters beyond Latin-1.
    for (char c : xml)
        QVERIFY2(uchar(c) < 0x80, "answers are plain ASCII");
    QDomDocument doc;
    // The bytes are ASCII, so reading them as Latin-1 changes nothing.
    QVERIFY(doc.setContent(QString::fromLatin1(xml)));
    QCOMPARE(doc.documentElement().tagName(), QString("response"));
    QCOMPARE(doc.documentElement().firstChildElement("Member_NameL").text(), text);
    QCOMPARE(doc.documentElement()
                 .firstChildElement("numeric-key")
                 .firstChildElement("Room_Name")
                 .text(),
        text);

    QDomDocument errors;
    // errors() builds a whole document whose message text is nested as errors, error, message.
    QVERIFY(errors.setContent(AnswerXml::errors(text)));
    QCOMPARE(errors.documentElement()
                 .firstChildElement("errors")
                 .firstChildElement("error")
                 .firstChildElement("message")
                 .text(),
        text);
}

void TestServiceParts::seedValidation_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<bool>("ok");
    // The smallest member that loads: id, login, password and userName.
    const QByteArray member = R"({"id":1,"login":"a","password":"p","userName":"a"})";
    QTest::newRow("minimal") << QByteArray(
        R"({"members":[)" + member + R"(],"teams":[{"id":5,"name":"T","members":[1]}]})")
                             << true;
    // Each row below breaks one rule the loader must enforce: valid JSON, a password per member, a
    // known chat status, unique logins, and team members that exist.
    QTest::newRow("not json") << QByteArray("{members") << false;
    QTest::newRow("member without password")
        << QByteArray(R"({"members":[{"id":1,"login":"a","userName":"a"}]})") << false;
    QTest::newRow("unknown chat status")
        << QByteArray(R"({"members":[{"id":1,"login":"a","password":"p","chatStatus":"away"}]})")
        << false;
    QTest::newRow("login twice") << QByteArray(
        R"({"members":[)" + member + R"(,{"id":2,"login":"a","password":"q","userName":"b"}]})")
                                 << false;
    QTest::newRow("team names unknown member") << QByteArray(
        R"({"members":[)" + member + R"(],"teams":[{"id":5,"name":"T","members":[9]}]})")
                                               << false;
}

void TestServiceParts::seedValidation()
{
    QFETCH(QByteArray, seed);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    QFile file(dir.filePath("seed.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(seed);
    file.close();
    ServiceState state;
    QString error;
    QCOMPARE(state.loadSeed(file.fileName(), &error), ok);
    // Error text is set exactly when loading fails.
    QCOMPARE(error.isEmpty(), ok);
}

void TestServiceParts::signInDigest()
{
    ServiceState state;
    QString error;
    // An empty path is expected to load the built-in seed: 12 members, with member 1 in 3 teams.
    QVERIFY2(state.loadSeed(QString(), &error), qPrintable(error));
    QCOMPARE(state.allMembers().size(), 12);
    QCOMPARE(state.teamsOf(1).size(), 3);

    ServiceState::Member m;
    // signIn takes the MD5 hex digest of the password. On success it returns a 32-character key
    // that memberForKey resolves, and fills the member.
    const auto key = state.signIn("dana", ServiceState::md5Hex("dana-pass"), &m);
    QVERIFY(key);
    QCOMPARE(key->size(), 32);
    QCOMPARE(m.id, 1);
    QCOMPARE(state.memberForKey(*key)->id, 1);
    // An upper-case digest is also accepted, a null member pointer is allowed, and each sign-in
    // gets a new key.
    const auto second = state.signIn("dana", ServiceState::md5Hex("dana-pass").toUpper(), nullptr);
    QVERIFY(second && *second != *key);

    // The plain password fails, as do an unknown login and an empty key.
    QVERIFY(!state.signIn("dana", "dana-pass", nullptr)); // the password itself is no digest
    QVERIFY(!state.signIn("nobody", ServiceState::md5Hex("dana-pass"), nullptr));
    QVERIFY(!state.memberForKey(QString()));
}

void TestServiceParts::generatedSeed_data()
{
    QTest::addColumn<int>("teams");
    QTest::addColumn<int>("perTeam");
    QTest::newRow("20 teams of 50") << 20 << 50;
    QTest::newRow("one team of one") << 1 << 1;
}

// The generated roster: "bench" in every team, every other member in exactly one.
void TestServiceParts::generatedSeed()
{
    QFETCH(int, teams);
    QFETCH(int, perTeam);
    ServiceState state;
    QString error;
    QVERIFY2(
        state.loadSeedData(ServiceState::generatedSeed(teams, perTeam), &error), qPrintable(error));
    // bench counts once and each team adds perTeam - 1 others. So 20 teams of 50 give 1 + 20 × 49
    // = 981 members, and one team of one gives only bench.
    QCOMPARE(state.allMembers().size(), 1 + teams * (perTeam - 1));
    ServiceState::Member bench;
    QVERIFY(state.signIn("bench", ServiceState::md5Hex("bench-pass"), &bench));
    QCOMPARE(state.teamsOf(bench.id).size(), teams);
    for (const ServiceState::Team &t : state.teamsOf(bench.id))
        QCOMPARE(state.membersOf(t.id).size(), perTeam);
    int tracking = 0;
    for (const ServiceState::Member &m : state.allMembers()) {
        if (m.id != bench.id)
            QCOMPARE(state.teamsOf(m.id).size(), 1);
        // A tracking member's tracking team must be its one team.
        if (m.tracking) {
            ++tracking;
            QCOMPARE(m.trackingTeam, state.teamsOf(m.id).first().id);
        }
    }
    // With one member per team only bench exists, and no one is expected to track.
    QCOMPARE(tracking > 0, perTeam > 1); // some members track, so activity pictures are shown
    QCOMPARE(state.tools().size(), 4);
}

void TestServiceParts::faultsAreCountedAndMatched()
{
    ServiceState state;
    ServiceState::Fault f;
    f.path = "/kwd/rooms/:var";
    f.count = 2;
    f.status = 500;
    state.addFault(f);
    f.path = "/pictures/*";
    f.count = 1;
    f.status = 404;
    state.addFault(f);

    // An unmatched path gives nothing. Each take uses up one of a fault's count, so
    // /kwd/rooms/:var answers 500 twice and then nothing.
    QVERIFY(!state.takeFault("/kwd/room_members/:var"));
    QCOMPARE(state.takeFault("/kwd/rooms/:var")->status, 500);
    QCOMPARE(state.takeFault("/kwd/rooms/:var")->status, 500);
    QVERIFY(!state.takeFault("/kwd/rooms/:var"));
    QCOMPARE(state.takeFault("/pictures/avatars/1.png")->status, 404);
    QVERIFY(!state.takeFault("/pictures/avatars/1.png"));
}

void TestServiceParts::tlsMaterialMadeOnceAndReissued()
{
    QTemporaryDir dir;
    TlsMaterial tls(dir.filePath("tls"));
    QString error;
    // Creates a CA and a server certificate for the given DNS names and IP addresses.
    QVERIFY2(tls.ensure({ "localhost" }, { "127.0.0.1" }, &error), qPrintable(error));
    // The mask keeps the owner, group and other bits, so each private key must be readable and
    // writable by its owner only.
    for (const QString &key : { tls.keyPath(), tls.caKeyPath() })
        QCOMPARE(QFile::permissions(key) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);

    const QList<QSslCertificate> ca = QSslCertificate::fromPath(tls.caCertificatePath());
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(tls.certificatePath());
    QCOMPARE(ca.size(), 1);
    // The server file holds its certificate followed by the CA certificate, so clients get the
    // full chain.
    QCOMPARE(chain.size(), 2);
    QCOMPARE(chain.at(1), ca.first());
    const auto sans = chain.first().subjectAlternativeNames();
    QVERIFY(sans.values(QSsl::DnsEntry).contains("localhost"));
    QVERIFY(sans.values(QSsl::IpAddressEntry).contains("127.0.0.1"));

    // a second start keeps everything
    QVERIFY(tls.ensure({ "localhost" }, { "127.0.0.1" }, &error));
    QCOMPARE(QSslCertificate::fromPath(tls.certificatePath()).first(), chain.first());

    // a new name gets a new server certificate from the same CA
    QVERIFY(tls.ensure({ "localhost", "chat.example.test" }, { "127.0.0.1" }, &error));
    const QList<QSslCertificate> again = QSslCertificate::fromPath(tls.certificatePath());
    QVERIFY(again.first() != chain.first());
    QCOMPARE(QSslCertificate::fromPath(tls.caCertificatePath()).first(), ca.first());
    QVERIFY(again.first()
                .subjectAlternativeNames()
                .values(QSsl::DnsEntry)
                .contains("chat.example.test"));
}

void TestServiceParts::activityPicturesMadeOncePerPeriod_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minutes"); // after the first period's start
    QTest::addColumn<bool>("madeAgain");
    // Pictures are cached by member, name and period. A row regenerates when any of these differs
    // from the first call: 0 minutes stays in the first period, while 10 minutes is expected to
    // reach the next.
    QTest::newRow("same member and period") << 2 << "Ann Lee" << 0 << false;
    QTest::newRow("next period") << 2 << "Ann Lee" << 10 << true;
    QTest::newRow("another member") << 3 << "Ann Lee" << 0 << true;
    QTest::newRow("renamed member") << 2 << "Ann Smith" << 0 << true;
}

void TestServiceParts::activityPicturesMadeOncePerPeriod()
{
    QFETCH(int, member);
    QFETCH(QString, name);
    QFETCH(int, minutes);
    QFETCH(bool, madeAgain);
    PictureMaker pictures;
    const QDateTime period(QDate(2024, 5, 2), QTime(9, 10));
    const QByteArray first = pictures.activity(2, "Ann Lee", period);
    // made() counts pictures actually drawn, so cache hits leave it unchanged.
    QCOMPARE(pictures.made(), 1);
    const QByteArray second = pictures.activity(member, name, period.addSecs(minutes * 60));
    QCOMPARE(pictures.made(), madeAgain ? 2 : 1);
    QCOMPARE(second == first, !madeAgain);
    QImage image;
    QVERIFY(image.loadFromData(second, "PNG"));
    QCOMPARE(image.size(), QSize(160, 120));
    // the first member's picture of that period is still kept
    if (member != 2)
        QCOMPARE(pictures.activity(2, "Ann Lee", period), first);
}

void TestServiceParts::thumbnailsMadeAgainWhenTheFileChanges()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("diary.png");
    QImage capture(640, 400, QImage::Format_RGB32);
    capture.fill(Qt::darkGreen);
    QVERIFY(capture.save(path, "PNG"));
    PictureMaker pictures;
    const QByteArray first = pictures.thumbnail(path);
    QImage image;
    QVERIFY(image.loadFromData(first, "PNG"));
    // Consistent with fitting into 160×120 while keeping the aspect ratio. 640×400 scaled by 0.25
    // gives 160×100, and 320×320 scaled by 0.375 gives 120×120.
    QCOMPARE(image.size(), QSize(160, 100));
    // Same file unchanged, so the thumbnail comes from the cache.
    QCOMPARE(pictures.thumbnail(path), first);
    QCOMPARE(pictures.made(), 1);

    // a new capture under the same name
    QFile::remove(path);
    capture = QImage(320, 320, QImage::Format_RGB32);
    capture.fill(Qt::darkRed);
    QVERIFY(capture.save(path, "PNG"));
    QVERIFY(image.loadFromData(pictures.thumbnail(path), "PNG"));
    QCOMPARE(image.size(), QSize(120, 120));
    QCOMPARE(pictures.made(), 2);

    // A missing file yields empty bytes.
    QVERIFY(pictures.thumbnail(dir.filePath("missing.png")).isEmpty());
}

KW_TEST_MAIN(TestServiceParts)
#include "tst_serviceparts.moc"
