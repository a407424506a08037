/*
 * Drives a started ReferenceService over HTTPS the way the client does: form-posted sign-in, /kwd/
 * XML calls read with QtXml, multipart diary and screen-snap uploads, pictures with cache
 * validators, site pages, injected faults and the request journal. initTestCase starts the shared
 * m_service once, and most slots then sign in through signInKey to get a Hash_Key. The service's
 * statuses, memos, stored uploads and journal therefore carry over from slot to slot in the order
 * they run. Helpers build the bodies (digest, samplePng, multipart) and parse the answers
 * (answer). getWithHeaders and the raw socket in pipelinedRequestsInOneRecord work below
 * m_service's get and post, to set headers and read the wire.
 */
#include "referenceservice.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>

using kwtest::ReferenceService;
// Registers Fault with the meta-type system so that faults_data can use it as a column type and
// faults can QFETCH it.
Q_DECLARE_METATYPE(ReferenceService::Fault)

// Talks to a started service the way the client does and reads answers with QtXml.
class TestReferenceService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signIn_data();
    void signIn();
    void teamsAndMembers();
    void wrongHashKey_data();
    void wrongHashKey();
    void statusMemoAndWorkAreSeenByOthers();
    void diaryUploadStoredByteForByte();
    void uploadsAreNotHeldInMemory();
    void uploadRefused_data();
    void uploadRefused();
    void snapUrlServedBack();
    void pictures_data();
    void pictures();
    void pictureValidators_data();
    void pictureValidators();
    void pipelinedRequestsInOneRecord_data();
    void pipelinedRequestsInOneRecord();
    void updateAndAbout();
    void sitePages_data();
    void sitePages();
    void faults_data();
    void faults();
    void journalRecordsRequests();
    void restartKeepsTlsAndStopsCleanly();

private:
    QString signInKey(const QString &login);
    QDomElement answer(const QByteArray &xml);
    QByteArray multipart(const QList<QPair<QByteArray, QByteArray>> &fields,
        const QByteArray &imageName, const QByteArray &png);
    QByteArray samplePng(int width, int height);
    // A GET with extra headers; the answer's status and headers.
    int getWithHeaders(const QString &path, const QList<QPair<QByteArray, QByteArray>> &headers,
        QHash<QByteArray, QByteArray> *answerHeaders = nullptr, QByteArray *body = nullptr);

    // Shared by every slot except restartKeepsTlsAndStopsCleanly, which starts and stops its own
    // instance so this one keeps running.
    ReferenceService m_service;
};

// Lowercase hex MD5 of the Latin-1 bytes, always 32 characters. This is the form the sign-in form
// sends as password; signIn_data also tries it upper-cased and as the plain password.
static QString digest(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex());
}

void TestReferenceService::initTestCase()
{
    // A failed start fails the whole test case and gives the service's captured output as the
    // reason.
    QVERIFY2(m_service.start(), m_service.output().constData());
}

// The bytes are read as Latin-1. Unparsable XML gives a null element, so callers'
// firstChildElement chains read as empty text instead of needing their own checks.
QDomElement TestReferenceService::answer(const QByteArray &xml)
{
    QDomDocument doc;
    if (!doc.setContent(QString::fromLatin1(xml)))
        return QDomElement();
    return doc.documentElement();
}

QString TestReferenceService::signInKey(const QString &login)
{
    // Posts the same form the client posts, with the digest of the demo password for this login.
    // Returns the Hash_Key text, or an empty string when sign-in is refused.
    const QByteArray body = "login=" + login.toLatin1()
        + "&password=" + digest(ReferenceService::DemoPassword(login)).toLatin1();
    return answer(m_service.post("/kwd/:var", body, "application/x-www-form-urlencoded"))
        .firstChildElement("Hash_Key")
        .text();
}

QByteArray TestReferenceService::samplePng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Fills every pixel from its coordinates so the image is not blank, e.g. pixel (40, 20) gets
    // red 280 % 256 = 24, green 260 % 256 = 4 and blue 40 ^ 20 = 60.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    // Encodes into memory. Tests then compare stored or served bytes against these exact bytes,
    // not against a fresh encoding.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The client's multipart layout: text parts, then the picture with the "image/x-png"
// disposition, then the closing boundary.
QByteArray TestReferenceService::multipart(const QList<QPair<QByteArray, QByteArray>> &fields,
    const QByteArray &imageName, const QByteArray &png)
{
    // Each text field becomes its own part under the fixed boundary; the boundary used here must
    // match the one in every Content-Type the tests send.
    QByteArray body;
    for (const auto &f : fields)
        body += "--7db288ed04bc\r\nContent-Disposition: form-data; name=\"" + f.first + "\"\r\n\r\n"
            + f.second + "\r\n";
    // The picture part always comes last, under the given field name with the file name
    // screenshot.png, followed by the closing boundary with its trailing "--". With no fields the
    // body holds only this part.
    body += "--7db288ed04bc\r\nContent-Disposition: image/x-png; name=\"" + imageName
        + "\"; filename=\"screenshot.png\"\r\n\r\n" + png + "\r\n--7db288ed04bc--\r\n";
    return body;
}

void TestReferenceService::signIn_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("memberId");

    // The accepted rows sign in as omar, whose member id the service reports as 2.
    const QByteArray good = digest("omar-pass").toLatin1();
    QTest::newRow("accepted") << QByteArray("login=omar&password=" + good) << 200 << 2;
    QTest::newRow("digest in upper case")
        << QByteArray("login=omar&password=" + good.toUpper()) << 200 << 2;
    QTest::newRow("wrong password")
        << QByteArray("login=omar&password=" + digest("x").toLatin1()) << 403 << 0;
    QTest::newRow("plain password instead of digest")
        << QByteArray("login=omar&password=omar-pass") << 403 << 0;
    QTest::newRow("unknown login") << QByteArray("login=nobody&password=" + good) << 403 << 0;
    // An empty body is refused with 403, the same as a bad login.
    QTest::newRow("nothing given") << QByteArray() << 403 << 0;
}

void TestReferenceService::signIn()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, memberId);

    int got = 0;
    const QDomElement root
        = answer(m_service.post("/kwd/:var", body, "application/x-www-form-urlencoded", &got));
    QCOMPARE(got, status);
    // Error answers are also a <response> document, so the root tag is checked before the status
    // branch.
    QCOMPARE(root.tagName(), QString("response"));
    if (status != 200) {
        const QString message = root.firstChildElement("errors")
                                    .firstChildElement("error")
                                    .firstChildElement("message")
                                    .text();
        // A refused sign-in must carry a readable error message of at least four characters and no
        // Hash_Key.
        QVERIFY2(message.size() >= 4, qPrintable(message));
        QVERIFY(root.firstChildElement("Hash_Key").isNull());
        return;
    }
    QCOMPARE(root.firstChildElement("Member_ID").text().toInt(), memberId);
    // The key must be exactly 32 lowercase hex digits.
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$")
                .match(root.firstChildElement("Hash_Key").text())
                .hasMatch());
    QCOMPARE(root.firstChildElement("Member_NameF").text(), QString("Omar"));
    QCOMPARE(root.firstChildElement("Member_NameL").text(), QString("Haddad"));
    QCOMPARE(root.firstChildElement("Member_Username").text(), QString("omar"));
    QCOMPARE(root.firstChildElement("User_ChatStatus").text(), QString("online"));
    QVERIFY(!root.firstChildElement("Contractor_LastWork").text().isEmpty());
    // Both picture URLs must point back at this service's own API URL, so the client fetches them
    // from the same place.
    for (const char *url : { "User_ProfilePicture", "Contractor_ActivityPicture" })
        QVERIFY(root.firstChildElement(url).text().startsWith(m_service.apiUrl() + "/"));
}

void TestReferenceService::teamsAndMembers()
{
    const QString key = signInKey("dana");
    QVERIFY(!key.isEmpty());
    // Each team comes back as a numeric-key element with an id, a name and a Room_Description
    // element, which may be empty.
    const QDomElement teams = answer(m_service.get("/kwd/rooms/:var?Hash_Key=" + key));
    QVERIFY(teams.firstChildElement("errors").isNull());
    QList<int> ids;
    for (QDomElement t = teams.firstChildElement("numeric-key"); !t.isNull();
         t = t.nextSiblingElement("numeric-key")) {
        ids << t.firstChildElement("Room_ID").text().toInt();
        QVERIFY(!t.firstChildElement("Room_Name").text().isEmpty());
        QVERIFY(!t.firstChildElement("Room_Description").isNull());
    }
    // QList comparison, so the order of the teams matters as well as the ids.
    QCOMPARE(ids, ReferenceService::DemoTeamIds());

    // team 20: dana, raj (offline), sofia, tomasz (tracking), lucas (tracking, do not disturb)
    const QDomElement members
        = answer(m_service.get("/kwd/room_members/:var?Hash_Key=" + key + "&Room_ID=20"));
    // Keyed by username, so two entries with the same username would collapse and the count of 5
    // would fail.
    QHash<QString, QDomElement> byUser;
    for (QDomElement m = members.firstChildElement("numeric-key"); !m.isNull();
         m = m.nextSiblingElement("numeric-key"))
        byUser.insert(m.firstChildElement("Member_Username").text(), m);
    QCOMPARE(byUser.size(), 5);
    // Every member, offline or not, must carry all eight fields, even when a value is empty.
    for (const QDomElement &m : qAsConst(byUser))
        for (const char *field : { "Member_ID", "Member_NameF", "Member_NameL", "Member_ChatStatus",
                 "Member_ProfilePicture", "Contractor_Memo", "Contractor_Time",
                 "Contractor_ActivityPicture" })
            QVERIFY2(!m.firstChildElement(field).isNull(), field);
    // The non-ASCII surname must survive the XML unchanged.
    QCOMPARE(byUser["tomasz"].firstChildElement("Member_NameL").text(), QString("Zieli\u0144ski"));
    QVERIFY(
        byUser["tomasz"].firstChildElement("Contractor_ActivityPicture").text().endsWith(".png"));
    QCOMPARE(
        byUser["lucas"].firstChildElement("Member_ChatStatus").text(), QString("do not disturb"));
    // Only members who are tracking get an activity picture; raj (offline) and sofia (not
    // tracking) get none.
    QVERIFY(!byUser["lucas"].firstChildElement("Contractor_ActivityPicture").text().isEmpty());
    QCOMPARE(byUser["raj"].firstChildElement("Member_ChatStatus").text(), QString("offline"));
    QVERIFY(byUser["raj"].firstChildElement("Contractor_ActivityPicture").text().isEmpty());
    QVERIFY(byUser["sofia"].firstChildElement("Contractor_ActivityPicture").text().isEmpty());
    QVERIFY(byUser["sofia"].firstChildElement("Member_ProfilePicture").text().endsWith("/5.png"));
}

void TestReferenceService::wrongHashKey_data()
{
    QTest::addColumn<QString>("path");
    // Each row must be refused: a wrong key, no key, an empty key on a work call, or a team the
    // signed-in member is not in.
    QTest::newRow("teams, wrong key") << "/kwd/rooms/:var?Hash_Key=0123";
    QTest::newRow("teams, no key") << "/kwd/rooms/:var";
    QTest::newRow("members") << "/kwd/room_members/:var?Hash_Key=0123&Room_ID=10";
    QTest::newRow("work") << "/kwd/work/:var?Hash_Key=&User_TeamRoomID=10&User_Time=09:05:30"
                             "&User_MacAddress=00:11:22:33:44:55&Action_Type=start";
    QTest::newRow("members of a foreign team") << "/kwd/room_members/:var?Hash_Key=KEY&Room_ID=99";
}

void TestReferenceService::wrongHashKey()
{
    QFETCH(QString, path);
    // Only the last row holds KEY; replacing it with raj's real key tests team membership rather
    // than the key.
    path.replace("KEY", signInKey("raj"));
    int status = 0;
    const QDomElement root = answer(m_service.get(path, &status));
    // Refusals come back as HTTP 200 with an errors element, not as an HTTP error status.
    QCOMPARE(status, 200);
    QVERIFY(root.firstChildElement("numeric-key").isNull());
    QVERIFY(!root.firstChildElement("errors")
                 .firstChildElement("error")
                 .firstChildElement("message")
                 .text()
                 .isEmpty());
    if (path.startsWith("/kwd/work/"))
        QCOMPARE(root.firstChildElement("Success").text(), QString("0"));
}

void TestReferenceService::statusMemoAndWorkAreSeenByOthers()
{
    const QString sofia = signInKey("sofia");
    int status = 0;
    // The status value is URL-encoded. "do not disturb" is accepted, while "away" below is
    // answered with Success 0.
    QDomElement root = answer(m_service.post("/kwd/online/:var",
        "Hash_Key=" + sofia.toLatin1() + "&User_ChatStatus=do%20not%20disturb",
        "application/x-www-form-urlencoded", &status));
    QCOMPARE(root.firstChildElement("Success").text(), QString("1"));
    root = answer(
        m_service.post("/kwd/online/:var", "Hash_Key=" + sofia.toLatin1() + "&User_ChatStatus=away",
            "application/x-www-form-urlencoded"));
    QCOMPARE(root.firstChildElement("Success").text(), QString("0"));

    // Starting work in team 20 makes sofia a tracking member, so others see her activity picture.
    root = answer(m_service.get("/kwd/work/:var?Hash_Key=" + sofia
        + "&User_TeamRoomID=20"
          "&User_Time=09:05:30&User_MacAddress=00:11:22:33:44:55"
          "&Action_Type=start"));
    QCOMPARE(root.firstChildElement("Success").text(), QString("1"));
    // Set through the service's control side, with XML special characters to check the escaping
    // when others read the memo.
    QVERIFY(m_service.setMemberMemo("sofia", "Schema <v2> & data"));

    // Returns sofia's entry in team 20 as the member with the given key sees it, or a null element
    // when she is not listed.
    auto sofiaAsSeenBy = [this](const QString &key) {
        const QDomElement members
            = answer(m_service.get("/kwd/room_members/:var?Hash_Key=" + key + "&Room_ID=20"));
        for (QDomElement m = members.firstChildElement("numeric-key"); !m.isNull();
             m = m.nextSiblingElement("numeric-key"))
            if (m.firstChildElement("Member_Username").text() == "sofia")
                return m;
        return QDomElement();
    };
    const QString dana = signInKey("dana");
    QDomElement seen = sofiaAsSeenBy(dana);
    QCOMPARE(seen.firstChildElement("Member_ChatStatus").text(), QString("do not disturb"));
    QCOMPARE(seen.firstChildElement("Contractor_Memo").text(), QString("Schema <v2> & data"));
    QVERIFY(!seen.firstChildElement("Contractor_ActivityPicture").text().isEmpty());

    // Stops the work started above; the answer is not checked here, only its effect on what dana
    // sees.
    m_service.get("/kwd/work/:var?Hash_Key=" + sofia
        + "&User_TeamRoomID=20&User_Time=10:00:00"
          "&User_MacAddress=&Action_Type=stop");
    QVERIFY(m_service.setMemberStatus("sofia", "offline"));
    // The control call refuses a status it does not accept and an unknown member, and returns
    // false for both.
    QVERIFY(!m_service.setMemberStatus("sofia", "away"));
    QVERIFY(!m_service.setMemberStatus("nobody", "online"));
    seen = sofiaAsSeenBy(dana);
    QCOMPARE(seen.firstChildElement("Member_ChatStatus").text(), QString("offline"));
    QVERIFY(seen.firstChildElement("Contractor_ActivityPicture").text().isEmpty());

    // tracking members who go offline lose their activity picture too
    QVERIFY(m_service.setMemberTracking("sofia", true, 20));
    seen = sofiaAsSeenBy(dana);
    QVERIFY(seen.firstChildElement("Contractor_ActivityPicture").text().isEmpty());
    QVERIFY(m_service.setMemberStatus("sofia", "online"));
    QVERIFY(!sofiaAsSeenBy(dana).firstChildElement("Contractor_ActivityPicture").text().isEmpty());
}

void TestReferenceService::diaryUploadStoredByteForByte()
{
    const QString key = signInKey("mia");
    const QByteArray png = samplePng(300, 200);
    // The title holds the Latin-1 byte for é and the window name holds angle brackets, to check
    // both the encoding and the escaping on the way back.
    const QByteArray body = multipart(
        { { "Hash_Key", key.toLatin1() }, { "Diary_ActiveWindow", "Editor - <notes>.txt" },
            { "Diary_KeyStrokes", "123" }, { "Diary_MachineDetails", "workstation" },
            { "Diary_MouseClicks", "45" }, { "Diary_Title", "Interview \xe9 notes" },
            { "Diary_TeamRoomID", "10" }, { "Diary_Timer", "01:02:03" } },
        "Diary_Image", png);
    int status = 0;
    const QDomElement root = answer(m_service.post(
        "/kwd/diaries/:var", body, "multipart/form-data; boundary=7db288ed04bc", &status));
    QCOMPARE(status, 200);
    QCOMPARE(root.firstChildElement("Success").text(), QString("1"));

    // Uploads are stored under diaries/<member id>/<today as yyyy-MM-dd>; mia's id is 9 here, and
    // this must be the only day folder.
    QDir memberDir(QDir(m_service.dataDir()).filePath("diaries/9"));
    const QStringList days = memberDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(days, QStringList { QDate::currentDate().toString(Qt::ISODate) });
    QDir day(memberDir.filePath(days.first()));
    const QStringList pngs = day.entryList({ "*.png" });
    QCOMPARE(pngs.size(), 1);
    QFile stored(day.filePath(pngs.first()));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), png);
    // Each picture has a JSON file of the other fields next to it, with the same base name.
    QFile fieldsFile(day.filePath(QFileInfo(pngs.first()).completeBaseName() + ".json"));
    QVERIFY(fieldsFile.open(QIODevice::ReadOnly));
    const QJsonObject fields = QJsonDocument::fromJson(fieldsFile.readAll()).object();
    // The Latin-1 é byte in the upload reads back as U+00E9.
    QCOMPARE(fields.value("Diary_Title").toString(), QString("Interview \u00e9 notes"));
    QCOMPARE(fields.value("Diary_KeyStrokes").toString(), QString("123"));
    QCOMPARE(fields.value("Diary_Timer").toString(), QString("01:02:03"));
    // The sign-in key is not stored with the fields.
    QVERIFY(!fields.contains("Hash_Key"));

    // the work diary page lists it, escaped; the activity picture now comes from it
    const QString page
        = QString::fromUtf8(m_service.get("/Sites/1/Main/Work_Diary.php?ID=9&Room_ID=10"));
    QVERIFY(page.contains("Editor - &lt;notes&gt;.txt"));
    QVERIFY(page.contains("Interview \u00e9 notes"));
    QVERIFY(page.contains(">123<") && page.contains(">45<"));
    // The page links the stored picture by a /diaries/ path, and fetching that path must give back
    // the uploaded bytes.
    const QRegularExpressionMatch img = QRegularExpression("src=\"(/diaries/[^\"]+)\"").match(page);
    QVERIFY(img.hasMatch());
    QCOMPARE(m_service.get(img.captured(1)), png);
    // The page is filtered by team, so the same member's page for team 30 does not list this
    // team-10 entry.
    QVERIFY(!QString::fromUtf8(m_service.get("/Sites/1/Main/Work_Diary.php?ID=9&Room_ID=30"))
                 .contains("Editor"));
    QImage activity;
    QVERIFY(activity.loadFromData(m_service.get("/pictures/activity/9.png"), "PNG"));
    // A 300 x 200 upload scaled to width 160 keeps its aspect ratio: 200 * 160 / 300 = 106.67,
    // which is 106.
    QCOMPARE(activity.size(), QSize(160, 106)); // the upload scaled, not a made-up picture
}

// Uploads go to disk as they arrive and are parsed from there: the heap neither keeps them
// afterwards nor grows by their size while one is stored, and each reads back byte for byte.
void TestReferenceService::uploadsAreNotHeldInMemory()
{
    const int kUploads = 6;
    // 2 MiB (2097152 bytes) per picture, so six uploads send over 12 MiB in total.
    const int kImageBytes = 2 * 1024 * 1024;
    const QString key = signInKey("tomasz");
    // Cleared after signing in, so the journal holds only the uploads below; the state read right
    // after is the heap baseline.
    QVERIFY(m_service.clearJournal());
    const QJsonObject before = m_service.state();
    QVERIFY(before.contains("heapInUse"));

    QList<QByteArray> diaryImages;
    QList<QPair<QString, QByteArray>> snaps; // URL path, image
    QList<QByteArray> bodies;
    for (int i = 0; i < kUploads; ++i) {
        // incompressible, of a length that ends the base64 of the journal in each way
        QByteArray image("\x89PNG\r\n\x1a\n", 8);
        // Only the first 8 bytes are the PNG signature. The rest comes from a generator seeded
        // with i + 1, so every run sends the same bytes, and each picture is one byte longer than
        // the one before.
        image.resize(kImageBytes + i);
        QRandomGenerator rng(quint32(i + 1));
        for (int b = 8; b < image.size(); ++b)
            image[b] = char(rng.bounded(256));
        // Uploads 2 and 5 go to screen snaps; uploads 0, 1, 3 and 4 go to the diary.
        const bool snap = i % 3 == 2;
        const QByteArray prefix = snap ? "Screensnap_" : "Diary_";
        bodies << multipart({ { "Hash_Key", key.toLatin1() }, { prefix + "KeyStrokes", "1" },
                                { prefix + "MouseClicks", "2" }, { prefix + "TeamRoomID", "20" },
                                { prefix + "Title", "upload " + QByteArray::number(i) },
                                { prefix + "Permission", "Public" } },
            prefix + "Image", image);
        int status = 0;
        const QDomElement root
            = answer(m_service.post(snap ? "/kwd/screensnaps/:var" : "/kwd/diaries/:var",
                bodies.last(), "multipart/form-data; boundary=7db288ed04bc", &status));
        QCOMPARE(status, 200);
        QCOMPARE(root.firstChildElement("Success").text(), QString("1"));
        if (snap)
            snaps << qMakePair(QUrl(root.firstChildElement("URL").text()).path(), image);
        else
            diaryImages << image;
    }

    const QJsonObject after = m_service.state();
    const QJsonObject uploads = after.value("uploads").toObject();
    // The service's stored counter must rise by exactly six, one for each upload.
    QCOMPARE(qint64(uploads.value("stored").toDouble()),
        qint64(before.value("uploads").toObject().value("stored").toDouble()) + kUploads);
    const qint64 growthPeak = qint64(uploads.value("heapGrowthPeak").toDouble());
    // While an upload was being stored, the heap must never have grown by a quarter of one picture
    // (512 KiB).
    QVERIFY2(growthPeak < kImageBytes / 4, qPrintable(QString::number(growthPeak)));
    // Heap still in use after all six uploads must be less than two pictures' worth (4 MiB),
    // though more than 12 MiB passed through.
    const qint64 kept = qint64(after.value("heapInUse").toDouble())
        - qint64(before.value("heapInUse").toDouble());
    QVERIFY2(kept < 2 * kImageBytes, qPrintable(QString::number(kept)));

    // stored files, the diary links and the snap pictures
    QList<QByteArray> stored;
    QDir memberDir(QDir(m_service.dataDir()).filePath("diaries/10"));
    for (const QString &day : memberDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir dayDir(memberDir.filePath(day));
        // Day folders and file names are walked in name order, so stored equals diaryImages only
        // if the file names sort in upload order.
        for (const QString &name : dayDir.entryList({ "*.png" }, QDir::Files, QDir::Name)) {
            QFile file(dayDir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            stored << file.readAll();
            // Each stored file must be served back unchanged under /diaries/10/<day>/<name>.
            QCOMPARE(m_service.get(QString("/diaries/10/%1/%2").arg(day, name)), stored.last());
        }
    }
    QCOMPARE(stored, diaryImages);
    for (const auto &snap : qAsConst(snaps))
        QCOMPARE(m_service.get(snap.first + ".png"), snap.second);

    // the journal has every body whole
    QList<QJsonObject> journaled = m_service.journal();
    // Drops entries outside /kwd/, so only the six upload POSTs are counted.
    journaled.erase(
        std::remove_if(journaled.begin(), journaled.end(),
            [](const QJsonObject &o) { return !o.value("path").toString().startsWith("/kwd/"); }),
        journaled.end());
    QCOMPARE(journaled.size(), kUploads);
    // Each journal entry's base64 body must decode to the whole multipart body that was sent, in
    // the same order.
    for (int i = 0; i < kUploads; ++i)
        QCOMPARE(QByteArray::fromBase64(journaled.at(i).value("bodyBase64").toString().toLatin1()),
            bodies.at(i));
    // no spooled body is left behind
    QCOMPARE(
        QDir(QDir(m_service.dataDir()).filePath("incoming")).entryList(QDir::Files), QStringList());
}

void TestReferenceService::uploadRefused_data()
{
    QTest::addColumn<QString>("keyOf");
    QTest::addColumn<QByteArray>("team");
    QTest::addColumn<bool>("png");
    QTest::addColumn<int>("status");
    // An empty keyOf stands for a key that was never issued, which is refused with 403; a GIF body
    // or a foreign team comes back as 200 with errors.
    QTest::newRow("wrong hash key") << QString() << QByteArray("10") << true << 403;
    QTest::newRow("not a PNG") << "mia" << QByteArray("10") << false << 200;
    QTest::newRow("foreign team") << "mia" << QByteArray("20") << true << 200;
}

void TestReferenceService::uploadRefused()
{
    QFETCH(QString, keyOf);
    QFETCH(QByteArray, team);
    QFETCH(bool, png);
    QFETCH(int, status);
    // Only the rows with a login sign in; "00ff" is a key the service never issued.
    const QString key = keyOf.isEmpty() ? QString("00ff") : signInKey(keyOf);
    const QByteArray body
        = multipart({ { "Hash_Key", key.toLatin1() }, { "Diary_KeyStrokes", "1" },
                        { "Diary_MouseClicks", "1" }, { "Diary_TeamRoomID", team } },
            "Diary_Image", png ? samplePng(4, 4) : QByteArray("GIF89a"));
    // Counts the entries in mia's diary folder first, so a refused upload that still wrote a file
    // would change the count.
    const int before = QDir(QDir(m_service.dataDir()).filePath("diaries/9")).entryList().size();
    int got = 0;
    const QDomElement root = answer(m_service.post(
        "/kwd/diaries/:var", body, "multipart/form-data; boundary=7db288ed04bc", &got));
    QCOMPARE(got, status);
    // Checked as "not 1" rather than "0", so an answer without Success also passes.
    QVERIFY(root.firstChildElement("Success").text() != "1");
    QVERIFY(!root.firstChildElement("errors").isNull());
    QCOMPARE(QDir(QDir(m_service.dataDir()).filePath("diaries/9")).entryList().size(), before);
}

void TestReferenceService::snapUrlServedBack()
{
    const QString key = signInKey("dana");
    const QByteArray png = samplePng(64, 48);
    // Every snap goes to team 30 with the same picture; only the permission and the password
    // change between calls.
    auto upload = [&](const QByteArray &permission, const QByteArray &password) {
        return answer(m_service.post("/kwd/screensnaps/:var",
            multipart(
                { { "Hash_Key", key.toLatin1() }, { "Screensnap_ActiveWindow", " " },
                    { "Screensnap_KeyStrokes", "0" }, { "Screensnap_MachineDetails", "host" },
                    { "Screensnap_MouseClicks", "0" }, { "Screensnap_TeamRoomID", "30" },
                    { "Screensnap_Title", "Login <bug>" }, { "Screensnap_Desc", "Steps & result" },
                    { "Screensnap_Permission", permission }, { "Screensnap_Password", password } },
                "Screensnap_Image", png),
            "multipart/form-data; boundary=7db288ed04bc"));
    };
    QDomElement root = upload("Public", "");
    QCOMPARE(root.firstChildElement("Success").text(), QString("1"));
    const QString url = root.firstChildElement("URL").text();
    // The link is apiUrl + "/s/" + an id. Since "/s/" takes 3 of the fewer than 12 extra
    // characters, the id has at most 8.
    QVERIFY2(url.startsWith(m_service.apiUrl() + "/s/"), qPrintable(url));
    QVERIFY(url.size() < m_service.apiUrl().size() + 12);
    const QString path = QUrl(url).path();
    int status = 0;
    const QString page = QString::fromUtf8(m_service.get(path, &status));
    QCOMPARE(status, 200);
    // The snap page shows the title and the description HTML-escaped.
    QVERIFY(page.contains("Login &lt;bug&gt;") && page.contains("Steps &amp; result"));
    QCOMPARE(m_service.get(path + ".png"), png);

    root = upload("Password", "s3cret");
    const QString locked = QUrl(root.firstChildElement("URL").text()).path();
    // A password-protected picture is refused with 403 without a password or with a wrong one, and
    // served only with the right one in the query.
    m_service.get(locked + ".png", &status);
    QCOMPARE(status, 403);
    m_service.get(locked + ".png?password=wrong", &status);
    QCOMPARE(status, 403);
    QCOMPARE(m_service.get(locked + ".png?password=s3cret", &status), png);
    QCOMPARE(status, 200);
    // mid(3) drops the leading "/s/" to get the snap id. The snap's JSON must not hold the
    // password as given.
    QFile json(QDir(m_service.dataDir()).filePath("snaps/" + locked.mid(3) + ".json"));
    QVERIFY(json.open(QIODevice::ReadOnly));
    QVERIFY(!json.readAll().contains("s3cret"));
}

void TestReferenceService::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("avatar") << "/pictures/avatars/3.png" << QSize(64, 64);
    // Member 11 has no picture but still gets a 64 x 64 avatar.
    QTest::newRow("avatar of a member without picture")
        << "/pictures/avatars/11.png" << QSize(64, 64);
    QTest::newRow("activity") << "/pictures/activity/2.png" << QSize(160, 120);
    QTest::newRow("tool icon") << "/pictures/tools/wiki.png" << QSize(32, 32);
    // An invalid QSize marks a row that must be answered with 404.
    QTest::newRow("unknown member") << "/pictures/avatars/999.png" << QSize();
    QTest::newRow("unknown tool") << "/pictures/tools/nothing.png" << QSize();
    // Percent-encoded "../" parts must not reach files outside the pictures.
    QTest::newRow("path outside") << "/pictures/avatars/..%2F..%2Ftls%2Fca.png" << QSize();
}

void TestReferenceService::pictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    int status = 0;
    const QByteArray data = m_service.get(path, &status);
    QCOMPARE(status, size.isValid() ? 200 : 404);
    if (!size.isValid())
        return;
    QImage image;
    QVERIFY(image.loadFromData(data, "PNG"));
    QCOMPARE(image.size(), size);
}

int TestReferenceService::getWithHeaders(const QString &path,
    const QList<QPair<QByteArray, QByteArray>> &headers,
    QHash<QByteArray, QByteArray> *answerHeaders, QByteArray *body)
{
    // A fresh manager for each call, so no connection or cache is shared between the two requests
    // of a row. The reply is deleted before the manager goes out of scope.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_service.apiUrl() + path));
    request.setSslConfiguration(m_service.sslConfiguration());
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Caps the wait at 10 s. An unfinished reply then has no status attribute, so the call returns
    // 0 and the caller's comparison fails.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    if (answerHeaders) {
        // Header names are stored in lower case, so lookups such as "etag" work whatever case the
        // service sends.
        for (const auto &pair : reply->rawHeaderPairs())
            answerHeaders->insert(pair.first.toLower(), pair.second);
    }
    if (body)
        *body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

void TestReferenceService::pictureValidators_data()
{
    // $etag and $date stand for the ETag and Last-Modified of a first plain request; $before
    // for a time an hour before it.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("ifNoneMatch");
    QTest::addColumn<QByteArray>("ifModifiedSince");
    QTest::addColumn<int>("status");
    const QString avatar = "/pictures/avatars/3.png";
    QTest::newRow("no validators") << avatar << QByteArray() << QByteArray() << 200;
    // The same tag must give 304 for all three kinds of picture: avatar, activity and tool icon.
    QTest::newRow("avatar, same tag") << avatar << QByteArray("$etag") << QByteArray() << 304;
    QTest::newRow("activity, same tag")
        << "/pictures/activity/2.png" << QByteArray("$etag") << QByteArray() << 304;
    QTest::newRow("tool, same tag")
        << "/pictures/tools/wiki.png" << QByteArray("$etag") << QByteArray() << 304;
    QTest::newRow("other tag") << avatar << QByteArray("\"other\"") << QByteArray() << 200;
    // A list of tags matches when any one does, and the weak W/ form of the same tag still counts
    // as a match.
    QTest::newRow("weak tag in a list")
        << avatar << QByteArray("\"other\", W/$etag") << QByteArray() << 304;
    QTest::newRow("any tag") << avatar << QByteArray("*") << QByteArray() << 304;
    QTest::newRow("not modified since") << avatar << QByteArray() << QByteArray("$date") << 304;
    QTest::newRow("modified since") << avatar << QByteArray() << QByteArray("$before") << 200;
    // When If-None-Match is present it alone decides, so a matching date cannot turn a differing
    // tag into 304.
    QTest::newRow("the tag decides over the date")
        << avatar << QByteArray("\"other\"") << QByteArray("$date") << 200;
    // An unparsable date is ignored and the picture is sent in full.
    QTest::newRow("unreadable date") << avatar << QByteArray() << QByteArray("yesterday") << 200;
    QTest::newRow("unknown member")
        << "/pictures/avatars/999.png" << QByteArray("*") << QByteArray() << 404;
}

void TestReferenceService::pictureValidators()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, ifNoneMatch);
    QFETCH(QByteArray, ifModifiedSince);
    QFETCH(int, status);
    QHash<QByteArray, QByteArray> first;
    const int firstStatus = getWithHeaders(path, {}, &first);
    // The plain first request must succeed, except in the 404 row.
    QCOMPARE(firstStatus, status == 404 ? 404 : 200);
    const QByteArray etag = first.value("etag");
    const QByteArray date = first.value("last-modified");
    if (firstStatus == 200) {
        // The tag must be quoted and not empty, and the date given in GMT, since the rows send
        // them back as they are.
        QVERIFY(etag.startsWith('"') && etag.endsWith('"') && etag.size() > 2);
        QVERIFY2(date.endsWith(" GMT"), date.constData());
    }
    // chopped(4) removes " GMT", and the C locale parses the English day and month names whatever
    // the system locale is. The result, shifted back an hour, is formatted in the same form as
    // $before.
    const QDateTime modified = QLocale::c().toDateTime(
        QString::fromLatin1(date).chopped(4), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    const QByteArray before
        = QLocale::c()
              .toString(modified.addSecs(-3600), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
              .toLatin1();
    // value is taken by copy, so the fetched column stays unchanged; each placeholder is replaced
    // wherever it appears.
    auto fill = [&](QByteArray value) {
        return value.replace("$etag", etag).replace("$date", date).replace("$before", before);
    };
    QList<QPair<QByteArray, QByteArray>> headers;
    // A header is sent only when its column is not empty; the "no validators" row sends none.
    if (!ifNoneMatch.isEmpty())
        headers.append({ "If-None-Match", fill(ifNoneMatch) });
    if (!ifModifiedSince.isEmpty())
        headers.append({ "If-Modified-Since", fill(ifModifiedSince) });
    QHash<QByteArray, QByteArray> second;
    QByteArray body;
    QCOMPARE(getWithHeaders(path, headers, &second, &body), status);
    // A 304 must have an empty body and repeat the same validators; a 200 must carry a PNG,
    // checked by its signature.
    if (status == 304) {
        QVERIFY(body.isEmpty());
        QCOMPARE(second.value("etag"), etag);
        QCOMPARE(second.value("last-modified"), date);
    } else if (status == 200) {
        QVERIFY(body.startsWith("\x89PNG"));
    }
}

void TestReferenceService::pipelinedRequestsInOneRecord_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<bool>("closeLast"); // the last request asks to close
    // Includes an unknown avatar, so a 404 answer sits between 200 answers in the pipeline.
    const QStringList pictures { "/pictures/avatars/3.png", "/pictures/avatars/999.png",
        "/pictures/activity/2.png", "/pictures/tools/wiki.png" };
    QTest::newRow("four kept open") << pictures << QList<int> { 200, 404, 200, 200 } << false;
    QTest::newRow("the last closes") << pictures << QList<int> { 200, 404, 200, 200 } << true;
    QTest::newRow("one") << QStringList { pictures.first() } << QList<int> { 200 } << false;
}

// Requests that share one TLS record are all answered at once, in order, without waiting for
// the connection's keep-alive time.
void TestReferenceService::pipelinedRequestsInOneRecord()
{
    QFETCH(QStringList, paths);
    QFETCH(QList<int>, statuses);
    QFETCH(bool, closeLast);

    QSslSocket socket;
    // Uses the service's SSL configuration so that the raw socket trusts its certificate; the
    // handshake gets 10 s.
    socket.setSslConfiguration(m_service.sslConfiguration());
    socket.connectToHostEncrypted("127.0.0.1", m_service.port());
    QVERIFY2(socket.waitForEncrypted(10000), qPrintable(socket.errorString()));
    QByteArray requests;
    for (int i = 0; i < paths.size(); ++i) {
        // Only the last request of a closeLast row carries Connection: close.
        const bool close = closeLast && i == paths.size() - 1;
        requests += "GET " + paths.at(i).toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            + (close ? "Connection: close\r\n" : "") + "\r\n";
    }
    // A TLS record carries at most 16384 bytes of plaintext, so a smaller write can reach the
    // service as one record.
    QVERIFY(requests.size() < 16384); // one record
    socket.write(requests);

    QByteArray in;
    QList<int> answered;
    QElapsedTimer timer;
    timer.start();
    QByteArray firstHead;
    // Well below the service's keep-alive time.
    while (answered.size() < paths.size() && timer.elapsed() < 5000) {
        // Reads until a full head is in, then until its Content-Length body is in too. For
        // example, a head ending at offset 120 with Content-Length 500 needs 120 + 4 + 500 = 624
        // bytes before the answer is taken.
        const int end = in.indexOf("\r\n\r\n");
        if (end < 0) {
            socket.waitForReadyRead(100);
            in += socket.readAll();
            continue;
        }
        const QByteArray head = in.left(end);
        const QRegularExpressionMatch length = QRegularExpression("(?i)\r\ncontent-length: *(\\d+)")
                                                   .match(QString::fromLatin1(head));
        // Each answer, 404 included, must give a Content-Length, because that is the only way this
        // loop finds where the next answer starts.
        QVERIFY2(length.hasMatch(), head.constData());
        const int total = end + 4 + length.captured(1).toInt();
        if (in.size() < total) {
            socket.waitForReadyRead(100);
            in += socket.readAll();
            continue;
        }
        QVERIFY2(head.startsWith("HTTP/1.1 "), head.constData());
        if (answered.isEmpty())
            firstHead = head;
        // "HTTP/1.1 " is 9 characters, so mid(9, 3) is the three-digit status code.
        answered.append(head.mid(9, 3).toInt());
        in.remove(0, total);
    }
    QCOMPARE(answered, statuses);
    // Bytes left over would mean an extra answer or a body longer than its Content-Length said.
    QVERIFY(in.isEmpty());
    // Kept open past a minute, for clients that come back each minute.
    if (paths.size() > 1 || !closeLast)
        QVERIFY2(firstHead.contains("\r\nKeep-Alive: timeout=75,"), firstHead.constData());
    // Unless one request asked to close, the first answer must offer a keep-alive timeout of 75 s.
    // After a closing last request the service must close the socket within 5 s; otherwise a
    // further request on the same socket must still get 200.
    if (closeLast) {
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
    } else {
        // still open for more
        socket.write("GET /pictures/avatars/3.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT((in += socket.readAll()).startsWith("HTTP/1.1 200"), 5000);
    }
}

void TestReferenceService::updateAndAbout()
{
    const QDomElement update = answer(m_service.get("/kwd/updates/:var?Update_OS=Windows"));
    // The Windows update answer gives version 1.0 and a download link on the service itself.
    QCOMPARE(update.firstChildElement("Version").text(), QString("1.0"));
    const QString url = update.firstChildElement("Download_URL").text();
    QVERIFY(url.startsWith(m_service.apiUrl()));
    // The part after the last dot of the link must contain "deb".
    QVERIFY(url.mid(url.lastIndexOf('.') + 1).contains("deb"));
    int status = 0;
    QVERIFY(!m_service.get(QUrl(url).path(), &status).isEmpty());
    QCOMPARE(status, 200);

    const QDomElement about = answer(m_service.get("/kwd/about/us/:var"));
    QVERIFY(!about.firstChildElement("About_Title").text().isEmpty());
    QVERIFY(!about.firstChildElement("About_Desc").text().isEmpty());

    const QDomElement tools = answer(m_service.get("/kwd/about/:var"));
    // Counts the tools; there must be exactly four. Each must link into the site pages, and each
    // icon must load as a PNG when fetched by its path.
    int n = 0;
    for (QDomElement t = tools.firstChildElement("numeric-key"); !t.isNull();
         t = t.nextSiblingElement("numeric-key"), ++n) {
        QVERIFY(!t.firstChildElement("Tools_Title").text().isEmpty());
        QVERIFY(t.firstChildElement("Tools_URL")
                    .text()
                    .startsWith(m_service.webUrl() + "/Sites/1/Main/"));
        QImage icon;
        QVERIFY(icon.loadFromData(
            m_service.get(QUrl(t.firstChildElement("Tools_Image").text()).path()), "PNG"));
    }
    QCOMPARE(n, 4);
}

void TestReferenceService::sitePages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("contains");
    QTest::newRow("academy") << "/Sites/1/Main/Academy.php" << 200 << "Academy";
    QTest::newRow("post job") << "/Sites/1/Main/Add_Job.php" << 200 << "Post a job";
    QTest::newRow("contractors") << "/Sites/1/Main/Browse_ContractorCategories.php" << 200
                                 << "Find contractors";
    QTest::newRow("mail") << "/Sites/1/Main/My_Mail.php" << 200 << "My Mail";
    QTest::newRow("time logs") << "/Sites/1/Main/Work_DiaryLogs.php" << 200 << "Time logs";
    QTest::newRow("finance") << "/Sites/1/Main/Financial_Activity.php" << 200
                             << "Financial activity";
    QTest::newRow("profile") << "/Sites/1/Main/Profile.php?ID=3" << 200 << "Lena Fischer";
    // The keyword is a percent-encoded script tag with an ampersand; the page must show it
    // HTML-escaped.
    QTest::newRow("search, escaped") << "/Sites/1/Main/Brows_Jobs_Result.php?Filter_Keyword="
                                        "%3Cscript%3Ex%26y"
                                     << 200 << "&lt;script&gt;x&amp;y";
    QTest::newRow("sign up") << "/Sites/1/Main/signup.php" << 200 << "Sign up";
    QTest::newRow("about us") << "/Sites/1/Main/aboutus.php" << 200 << "About us";
    QTest::newRow("empty work diary")
        << "/Sites/1/Main/Work_Diary.php?ID=4&Room_ID=20" << 200 << "No work diary entries";
    QTest::newRow("unknown page") << "/Sites/1/Main/Nothing.php" << 404 << "no such page";
}

void TestReferenceService::sitePages()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, contains);
    int got = 0;
    const QString page = QString::fromUtf8(m_service.get(path, &got));
    QCOMPARE(got, status);
    QVERIFY2(page.contains(contains), qPrintable(page));
    // No page may contain a raw script tag, including the search page that shows the keyword back.
    QVERIFY(!page.contains("<script>"));
}

void TestReferenceService::faults_data()
{
    QTest::addColumn<ReferenceService::Fault>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<int>("networkError");

    // One Fault is reused: the 405 and 500 rows keep the path set above and turn the message off.
    // The 500 row sets count to 2, so two requests meet it.
    ReferenceService::Fault f;
    f.path = "/kwd/rooms/:var";
    f.status = 403;
    f.withMessage = true;
    f.message = "Access denied";
    QTest::newRow("403 with message")
        << f << 403 << "Access denied" << true << int(QNetworkReply::ContentAccessDenied);
    f.status = 405;
    f.withMessage = false;
    QTest::newRow("405 without message")
        << f << 405 << QString() << false << int(QNetworkReply::ContentOperationNotPermittedError);
    f.status = 500;
    f.count = 2;
    QTest::newRow("500, twice") << f << 500 << QString() << false
                                << int(QNetworkReply::InternalServerError);
    f = ReferenceService::Fault();
    f.path = "/kwd/*";
    f.malformed = true;
    QTest::newRow("malformed XML, prefix")
        << f << 200 << QString() << false << int(QNetworkReply::NoError);
    f = ReferenceService::Fault();
    f.path = "/kwd/rooms/:var";
    f.drop = true;
    // The connection is closed, so the client sees RemoteHostClosedError and no HTTP status.
    QTest::newRow("dropped connection")
        << f << 200 << QString() << false << int(QNetworkReply::RemoteHostClosedError);
    f = ReferenceService::Fault();
    f.path = "/kwd/rooms/:var";
    f.delayMs = 700;
    QTest::newRow("delay, then the normal answer")
        << f << 200 << QString() << true << int(QNetworkReply::NoError);
}

void TestReferenceService::faults()
{
    QFETCH(ReferenceService::Fault, fault);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, wellFormed);
    QFETCH(int, networkError);

    const QString key = signInKey("dana");
    QVERIFY(m_service.injectFault(fault));
    // Sends one request per use of the fault, each through a fresh manager.
    for (int i = 0; i < fault.count; ++i) {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(m_service.apiUrl() + "/kwd/rooms/:var?Hash_Key=" + key));
        request.setSslConfiguration(m_service.sslConfiguration());
        QElapsedTimer timer;
        timer.start();
        QNetworkReply *reply = manager.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(int(reply->error()), networkError);
        // A dropped connection has no status line to compare.
        if (networkError != QNetworkReply::RemoteHostClosedError)
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        const QByteArray body = reply->readAll();
        QDomDocument doc;
        // An empty or broken body must fail to parse; a normal or delayed answer must parse.
        QCOMPARE(doc.setContent(body), wellFormed);
        if (!message.isEmpty())
            QCOMPARE(doc.documentElement()
                         .firstChildElement("errors")
                         .firstChildElement("error")
                         .firstChildElement("message")
                         .text(),
                message);
        // The delayed answer may not arrive earlier than the delay, less a 50 ms margin, and must
        // still be the normal team list.
        if (fault.delayMs)
            QVERIFY(timer.elapsed() >= fault.delayMs - 50);
        if (fault.delayMs)
            QVERIFY(!doc.documentElement().firstChildElement("numeric-key").isNull());
        delete reply;
    }
    // used up: the next request is answered normally
    int got = 0;
    // After count uses the fault is gone, so the same request gets the normal team list again.
    const QDomElement root = answer(m_service.get("/kwd/rooms/:var?Hash_Key=" + key, &got));
    QCOMPARE(got, 200);
    QVERIFY(!root.firstChildElement("numeric-key").isNull());
}

void TestReferenceService::journalRecordsRequests()
{
    QVERIFY(m_service.clearJournal());
    const QString key = signInKey("kenji");
    m_service.get("/kwd/room_members/:var?Hash_Key=" + key + "&Room_ID=30");
    const QByteArray body = multipart({ { "Hash_Key", key.toLatin1() } }, "Diary_Image",
        QByteArray("\x89PNG\r\n\x1a\n\0\1\2", 11));
    m_service.post("/kwd/diaries/:var", body, "multipart/form-data; boundary=7db288ed04bc");

    const QList<QJsonObject> all = m_service.journal();
    // Sign-in, member list and diary post: three entries in the order they were sent.
    QCOMPARE(all.size(), 3);
    const QJsonObject login = all.at(0);
    QCOMPARE(login.value("method").toString(), QString("POST"));
    QCOMPARE(login.value("path").toString(), QString("/kwd/:var"));
    // The form post's body is journaled as text under "body", while the multipart one further down
    // is kept as "bodyBase64".
    QCOMPARE(login.value("body").toString(),
        "login=kenji&password=" + digest(ReferenceService::DemoPassword("kenji")));
    QCOMPARE(login.value("headers").toObject().value("Content-Type").toString(),
        QString("application/x-www-form-urlencoded"));

    // journal() with a path returns only the entries for that path; the query string is kept apart
    // from the path.
    const QList<QJsonObject> members = m_service.journal("/kwd/room_members/:var");
    QCOMPARE(members.size(), 1);
    QCOMPARE(members.first().value("method").toString(), QString("GET"));
    QCOMPARE(members.first().value("query").toString(), "Hash_Key=" + key + "&Room_ID=30");

    const QJsonObject upload = all.at(2);
    QCOMPARE(QByteArray::fromBase64(upload.value("bodyBase64").toString().toLatin1()), body);
    QCOMPARE(upload.value("headers").toObject().value("Content-Type").toString(),
        QString("multipart/form-data; boundary=7db288ed04bc"));
    // Only request headers are recorded, with no REMOTE_ADDR entry.
    QVERIFY(!upload.value("headers").toObject().contains("REMOTE_ADDR"));

    // control requests are not journaled; the file is private
    m_service.state();
    QCOMPARE(m_service.journal().size(), 3);
    // 0x0077 covers the group and other bits of QFile::Permissions, so the journal file must be
    // open to its owner only.
    QCOMPARE(QFile::permissions(QDir(m_service.dataDir()).filePath("requests.jsonl")) & 0x0077,
        QFile::Permissions());
}

void TestReferenceService::restartKeepsTlsAndStopsCleanly()
{
    // A separate instance, so stopping it leaves m_service running for the other slots.
    ReferenceService service;
    QVERIFY(service.start());
    QFile ca(service.caFile());
    QVERIFY(ca.open(QIODevice::ReadOnly));
    const QByteArray firstCa = ca.readAll();
    ca.close();
    // QTRY polls the output until the service has printed where its CA certificate is.
    QTRY_VERIFY(service.output().contains("CA certificate: " + service.caFile().toLocal8Bit()));
    // The server's private key must not be open to group or others either.
    QCOMPARE(QFile::permissions(QDir(service.dataDir()).filePath("tls/server.key")) & 0x0077,
        QFile::Permissions());

    // SIGTERM ends the process normally
    service.stop();
    // A normal exit with code 0 shows that the stop was handled and not a crash.
    QCOMPARE(service.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.process().exitCode(), 0);
    QTRY_VERIFY(service.output().contains("stopped"));

    // a second start on the same data reuses the CA
    QVERIFY(service.start());
    QVERIFY(ca.open(QIODevice::ReadOnly));
    QCOMPARE(ca.readAll(), firstCa);
    int status = 0;
    service.get("/kwd/about/us/:var", &status);
    QCOMPARE(status, 200);
}

KW_TEST_MAIN(TestReferenceService)
#include "tst_referenceservice.moc"
