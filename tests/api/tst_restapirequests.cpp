// The outgoing side of the API client: bytes on the wire, encoding, pre-send checks.
#include "apifields.h"
#include "apilogwriter.h"
#include "cannedhttpserver.h"
#include "fake/fakenetworkwatcher.h"
#include "restapi.h"
#include "settingsprovider.h"
#include "testmain.h"

#include <QDir>
#include <QLibraryInfo>
#include <QScopeGuard>
#include <QSignalSpy>

namespace {

// Drives RestAPI against a CannedHttpServer on loopback and checks what leaves the client: exact
// multipart and form bodies, GET targets with their encoded query values, the header set, refusals
// made before sending, and the masking of secrets in the lines the client logs. The server is
// started once and its base URL is written to the /service/ApiUrl setting. Every request gets
// SuccessBody unless a test swaps the handler through AnswerWith. init builds a fresh RestAPI per
// test, clears the recorded requests and the collected log, and resets the online test, so each
// case sees only its own traffic. Static helpers such as AddFormPart, EncodeValue, FillTemplate
// and CertificateProblem are checked directly with data rows. HashKey is the key put into the user
// record and then searched for in targets, bodies and logs.
const QString HashKey = QStringLiteral("0123456789abcdef0123456789abcdef");

// Builds a record with a nonzero memberId and a non-empty hashKey; unusableUserRecord shows the
// client needs both before IsLoggedIn holds. Without such a record the upload and roster calls are
// refused before sending.
RestAPI::SecurityUserInfo User()
{
    RestAPI::SecurityUserInfo info;
    info.memberId = 5;
    info.hashKey = HashKey;
    info.login = "anna";
    info.password = "secret";
    info.passwordHash = RestAPI::PasswordDigest("secret");
    info.profilePictureUrl = QUrl("http://127.0.0.1:1/me.png");
    return info;
}

// Calls the operation named by a test row.
void Call(RestAPI &api, const QString &call)
{
    // Built once on first use. The arguments are fixed so that getTargets, notSignedIn and
    // networkDown share the same calls. For example, "stop" sends team 77 and 09:05:30, which
    // getTargets expects as User_TeamRoomID=77 and User_Time=09%3A05%3A30.
    static const QHash<QString, std::function<void(RestAPI &)>> calls = {
        { "login", [](RestAPI &a) { a.Login(); } },
        { "teams", [](RestAPI &a) { a.GetTeams(); } },
        { "members", [](RestAPI &a) { a.GetUsers(42); } },
        { "diary",
            [](RestAPI &a) { a.UploadScreenshot("t", "w", 1, 1, "m", "png", 1, QTime(0, 0)); } },
        { "snap",
            [](RestAPI &a) { a.UploadScreensnap("t", " ", 1, 1, "m", "png", 1, "d", 0, ""); } },
        { "update", [](RestAPI &a) { a.GetUpdate(); } },
        { "avatar", [](RestAPI &a) { a.GetUserAvatar(); } },
        { "about", [](RestAPI &a) { a.GetAbout(); } },
        { "tools", [](RestAPI &a) { a.GetTeamWorkTools(); } },
        { "status", [](RestAPI &a) { a.ChangeChatStatus(RosterManager::STATUS_ONLINE); } },
        { "start", [](RestAPI &a) { a.StartWork(QTime(9, 5, 30), 77); } },
        { "stop", [](RestAPI &a) { a.StopWork(QTime(9, 5, 30), 77); } },
    };
    // An unknown row name fails here. QVERIFY2 returns only from this helper, so the calling test
    // goes on after the failure is recorded.
    QVERIFY2(calls.contains(call), qPrintable(call));
    calls.value(call)(api);
}

} // namespace

class TestRestApiRequests : public QObject
{
    Q_OBJECT

private:
    // One server serves every test in the class; its recorded requests are cleared in init, not
    // the handler.
    CannedHttpServer m_server;
    // Recreated in init and destroyed in cleanup, so connections and signed-in state never carry
    // from one test to the next.
    std::unique_ptr<RestAPI> m_api;
    // Lines from NetworkManagerLogSignal of the current client, in the order they were emitted.
    QStringList m_log;

    // Default reply restored after every AnswerWith; a Success of 1 is what lets calls end in
    // ApiDataOk.
    static constexpr const char *SuccessBody = "<response><Success>1</Success></response>";

    // Every request answered with body.
    void Answer(const QByteArray &body)
    {
        // The body is captured by value, so the handler stays valid after Answer returns.
        m_server.setHandler([body](const CannedHttpServer::Request &) {
            CannedHttpServer::Response r;
            r.body = body;
            return r;
        });
    }

    // Answer(body) until the returned guard ends, then SuccessBody again.
    auto AnswerWith(const QByteArray &body)
    {
        Answer(body);
        // The caller must keep the guard in a named variable. A discarded guard is destroyed at
        // the end of the statement and would restore SuccessBody at once.
        return qScopeGuard([this] { Answer(SuccessBody); });
    }

    // Waits until the server holds count requests.
    bool waitRequests(int count)
    {
        // qWaitFor keeps the event loop running, which the asynchronous send needs. It returns
        // false once 5000 ms pass without enough requests.
        return QTest::qWaitFor([&] { return m_server.requests().size() >= count; }, 5000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        // Set before any RestAPI is built in init, so every client in this class talks to the
        // canned server.
        SettingsProvider::Instance()->SetValue("/service/ApiUrl", m_server.baseUrl());
        Answer(SuccessBody);
    }

    void init()
    {
        // Clears an online test left by a failed networkDown run before the next client is built.
        RestAPI::SetOnlineTest({});
        m_server.clear();
        m_log.clear();
        m_api = std::make_unique<RestAPI>("anna", "secret");
        // Log lines are collected from construction on, so lines emitted by the first call are not
        // missed.
        connect(m_api.get(), &RestAPI::NetworkManagerLogSignal, this,
            [this](const QString &line) { m_log << line; });
    }

    void cleanup()
    {
        // The client goes first, then the online test, so no request of a dying client runs under
        // a stale test.
        m_api.reset();
        RestAPI::SetOnlineTest({});
    }

    void addFormPart_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("isLast");
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<QByteArray>("expected");

        // A part is the boundary line, a Content-Disposition line with the given disposition and
        // name, an empty line, the data and CRLF.
        QTest::newRow("text part")
            << QByteArray("form-data") << "Diary_Title" << QByteArray("Hello") << false << false
            << QByteArray("--7db288ed04bc\r\nContent-Disposition: form-data; "
                          "name=\"Diary_Title\"\r\n\r\nHello\r\n");
        // Empty data still yields the blank line and the closing CRLF, so the field is sent with
        // an empty value.
        QTest::newRow("empty text part")
            << QByteArray("form-data") << "Screensnap_Permission" << QByteArray() << false << false
            << QByteArray("--7db288ed04bc\r\nContent-Disposition: form-data; "
                          "name=\"Screensnap_Permission\"\r\n\r\n\r\n");
        // The image holds an embedded zero byte. sizeof minus one drops only the terminator, so
        // the row checks that data is copied by length and not cut at the zero.
        static const char image[] = "\x89PNG\0IMGHDR";
        // With isFile a fixed filename follows the name. With isLast the closing boundary, with
        // two trailing dashes, is appended.
        QTest::newRow("image part, last")
            << QByteArray("image/x-png") << "Diary_Image" << QByteArray(image, sizeof(image) - 1)
            << true << true
            << QByteArray(
                   "--7db288ed04bc\r\nContent-Disposition: image/x-png; name=\"Diary_Image\"; "
                   "filename=\"screenshot.png\"\r\n\r\n")
                + QByteArray(image, sizeof(image) - 1) + "\r\n--7db288ed04bc--\r\n";
    }

    void addFormPart()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(bool, isLast);
        QFETCH(bool, isFile);
        QFETCH(QByteArray, expected);
        // The prefix shows that AddFormPart appends to the body instead of replacing it.
        QByteArray body("prefix");
        RestAPI::AddFormPart(body, ApiFields::Boundary, disposition, name, data, isLast, isFile);
        QCOMPARE(body, "prefix" + expected);
    }

    void uploadScreenshotOnTheWire()
    {
        // A signed-in record is needed, or the upload is refused before anything is sent (see
        // notSignedIn).
        m_api->SetSecurityUserInfo(User());
        QSignalSpy ok(m_api.get(), &RestAPI::ApiDataOk);
        // PNG signature bytes including CR, LF and zero bytes, so the body must be handled as
        // binary.
        static const char pngData[] = "\x89PNG\r\n\x1a\n\0\0IMGHDR-data";
        const QByteArray png(pngData, sizeof(pngData) - 1);
        // The title holds an ampersand and the window name a non-ASCII Latin-1 character. The
        // expected parts carry both as raw single bytes, without percent-encoding.
        m_api->UploadScreenshot("Title & more", QString::fromLatin1("Editor \xe9"), 12, 34, "box",
            png, 77, QTime(9, 5, 30));
        QVERIFY(waitRequests(1));
        const CannedHttpServer::Request r = m_server.requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target, QByteArray("/kwd/diaries/:var"));

        QByteArray expected;
        // Rebuilds the form-data part layout that addFormPart verifies, so the whole body can be
        // compared byte for byte.
        auto part = [&](const char *name, const QByteArray &value) {
            expected += "--7db288ed04bc\r\nContent-Disposition: form-data; name=\"";
            expected += name;
            expected += "\"\r\n\r\n" + value + "\r\n";
        };
        // The parts must arrive in exactly this order, with the image last; a reordering fails the
        // comparison of the whole body.
        part("Hash_Key", HashKey.toLatin1());
        part("Diary_ActiveWindow", "Editor \xe9");
        part("Diary_KeyStrokes", "12");
        part("Diary_MachineDetails", "box");
        part("Diary_MouseClicks", "34");
        part("Diary_Title", "Title & more");
        part("Diary_TeamRoomID", "77");
        // QTime(9, 5, 30) is written as hh:mm:ss with leading zeros.
        part("Diary_Timer", "09:05:30");
        expected += "--7db288ed04bc\r\nContent-Disposition: image/x-png; name=\"Diary_Image\"; "
                    "filename=\"screenshot.png\"\r\n\r\n";
        expected += png + "\r\n--7db288ed04bc--\r\n";
        QCOMPARE(r.body, expected);

        // Our headers, in the order they are set; the HTTP layer may write them in its own order.
        QList<QByteArray> names;
        // MultipartHeaders gives the headers the client sets for this URL, boundary and length.
        // Each one is compared with the request and counted case-insensitively, which proves it
        // was sent exactly once.
        const auto headers = RestAPI::MultipartHeaders(
            QUrl(m_server.baseUrl() + "/kwd/diaries/:var"), "7db288ed04bc", expected.size());
        for (const auto &h : headers) {
            names << h.first;
            QCOMPARE(r.header(h.first), h.second);
            int copies = 0;
            for (const auto &sent : r.headers)
                copies += sent.first.compare(h.first, Qt::CaseInsensitive) == 0 ? 1 : 0;
            QCOMPARE(copies, 1);
        }
        // This checks the order of MultipartHeaders' list; the order on the wire is not compared.
        QCOMPARE(names,
            QList<QByteArray>(
                { "Content-Type", "Content-Length", "Host", "Accept", "Connection", "Cookie" }));
        QCOMPARE(
            r.header("Content-Type"), QByteArray("multipart/form-data; boundary=7db288ed04bc"));
        QCOMPARE(r.header("Content-Length"), QByteArray::number(expected.size()));
        // Host carries the port, because the server listens on a port that is not the default.
        QCOMPARE(r.header("Host"), QString("127.0.0.1:%1").arg(m_server.port()).toLatin1());
        QCOMPARE(r.header("Accept"),
            QByteArray("Mozilla/5.0 (Windows NT 5.1; rv:5.0) Gecko/20100101 Firefox/5.0"));
        QCOMPARE(r.header("Connection").toLower(), QByteArray("keep-alive"));
        // Besides the leading tab, splitting on ';' must give two pieces, so the cookie holds
        // exactly one semicolon.
        QVERIFY(r.header("Cookie").startsWith('\t'));
        QCOMPARE(r.header("Cookie").split(';').size(), 2);

        // wait returns false if ApiDataOk was emitted before waiting began, so a count of one also
        // passes.
        QVERIFY(ok.wait(5000) || ok.count() == 1);
        QCOMPARE(ok.first().at(0).value<RestAPI::ApiState>(), RestAPI::ScreenshotUpload);

        // The logged body stops at the first zero byte of the PNG; the hash key is masked.
        const QString posted = m_log.filter("Post query:").value(0);
        // The log line ends with the eight signature bytes, so nothing after the first zero byte,
        // including the closing boundary, reaches the log.
        QVERIFY(posted.endsWith(QString::fromLatin1("\x89PNG\r\n\x1a\n")));
        QVERIFY(!posted.contains(HashKey));
    }

    void uploadScreensnapParts_data()
    {
        QTest::addColumn<int>("permission");
        QTest::addColumn<QByteArray>("sent");
        // Permissions 0 to 2 are sent as their names. Any other value, such as 3 or -1, sends the
        // part with an empty value rather than dropping it.
        QTest::newRow("public") << 0 << QByteArray("Public");
        QTest::newRow("team") << 1 << QByteArray("Team");
        QTest::newRow("password") << 2 << QByteArray("Password");
        QTest::newRow("out of range") << 3 << QByteArray();
        QTest::newRow("negative") << -1 << QByteArray();
    }

    void uploadScreensnapParts()
    {
        QFETCH(int, permission);
        QFETCH(QByteArray, sent);
        m_api->SetSecurityUserInfo(User());
        // A blank window name and the password "pw" go into the request. Only the field names and
        // the permission value are checked.
        m_api->UploadScreensnap("T", " ", 1, 2, "box", QByteArray("IMG"), 9, "D", permission, "pw");
        QVERIFY(waitRequests(1));
        const CannedHttpServer::Request r = m_server.requests().first();
        QCOMPARE(r.target, QByteArray("/kwd/screensnaps/:var"));
        QList<QByteArray> names;
        // Splitting on LF puts each Content-Disposition line in its own chunk. For
        // name="Hash_Key", at+6 skips the six characters of name=" and the length runs to the next
        // quote, giving Hash_Key. indexOf finds the first match, so the filename=" on the image
        // line is not read.
        for (const QByteArray &chunk : r.body.split('\n')) {
            const int at = chunk.indexOf("name=\"");
            if (at >= 0)
                names << chunk.mid(at + 6, chunk.indexOf('"', at + 6) - at - 6);
        }
        QCOMPARE(names,
            QList<QByteArray>({ "Hash_Key", "Screensnap_ActiveWindow", "Screensnap_KeyStrokes",
                "Screensnap_MachineDetails", "Screensnap_MouseClicks", "Screensnap_TeamRoomID",
                "Screensnap_Title", "Screensnap_Desc", "Screensnap_Permission",
                "Screensnap_Password", "Screensnap_Image" }));
        // For the empty rows this needs the blank line followed directly by CRLF.
        QVERIFY(r.body.contains("name=\"Screensnap_Permission\"\r\n\r\n" + sent + "\r\n"));
        // The image part is last and is followed only by the closing boundary.
        QVERIFY(r.body.endsWith("filename=\"screenshot.png\"\r\n\r\nIMG\r\n--7db288ed04bc--\r\n"));
    }

    void encodeValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        // Spaces become %20, not plus. Plus and percent are themselves encoded.
        QTest::newRow("plain") << "anna"
                               << "anna";
        QTest::newRow("ampersand and equals") << "a&b=c"
                                              << "a%26b%3Dc";
        QTest::newRow("spaces") << "do not disturb"
                                << "do%20not%20disturb";
        // A Latin-1 character is encoded as its single byte, so é becomes %E9. A character outside
        // Latin-1 becomes a question mark, then %3F.
        QTest::newRow("latin-1") << QString("caf") + QChar(0xE9) << "caf%E9";
        QTest::newRow("outside latin-1") << QString(QChar(0x416)) + "x"
                                         << "%3Fx";
        QTest::newRow("time") << "09:05:30"
                              << "09%3A05%3A30";
        QTest::newRow("plus and percent") << "1+1%"
                                          << "1%2B1%25";
    }

    void encodeValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QCOMPARE(RestAPI::EncodeValue(value), encoded);
    }

    void fillTemplateIsOnePass()
    {
        // All placeholders are filled in one pass. The first value "%2" is encoded to %252 and is
        // not replaced again by the second value.
        QCOMPARE(RestAPI::FillTemplate("a=%1&b=%2", { "%2", "x y" }), QString("a=%252&b=x%20y"));
    }

    void loginFormIsEncoded()
    {
        // Ampersand, equals and space in the login must be encoded, or they would split or end the
        // form fields.
        m_api->SetLoginData("a&b=c d", "secret");
        m_api->Login();
        QVERIFY(waitRequests(1));
        const CannedHttpServer::Request r = m_server.requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target, QByteArray("/kwd/:var"));
        // The password goes out only as PasswordDigest, never as the plain text.
        QCOMPARE(
            r.body, "login=a%26b%3Dc%20d&password=" + RestAPI::PasswordDigest("secret").toLatin1());
        // The digest of "secret" is fixed. Checking that no log line holds it shows the digest is
        // masked in the log too.
        QCOMPARE(RestAPI::PasswordDigest("secret"), QString("5eb65d433a752f20d1da4eb86c784c8a"));
        for (const QString &line : qAsConst(m_log))
            QVERIFY2(!line.contains("5eb65d433a752f20d1da4eb86c784c8a"), qPrintable(line));
    }

    // Requests go out without the network library's bearer plugins, which are never mapped (the
    // network watcher, not they, tells whether the network is up), and the plugin folders the
    // program had are kept.
    void noBearerPlugins()
    {
        const QString plugins = QLibraryInfo::location(QLibraryInfo::PluginsPath);
        // Without an installed bearer plugin, its absence from the mappings would prove nothing,
        // so the test is skipped.
        if (QDir(plugins + "/bearer").entryList({ "*.so" }, QDir::Files).isEmpty())
            QSKIP("no bearer plugins installed");
        m_api->Login();
        QVERIFY(waitRequests(1));
        // /proc/self/maps lists every file mapped into this process, on Linux. After a real
        // request, no path under /bearer/ may appear.
        QFile maps("/proc/self/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("/bearer/"), mapped.constData());
        // The plugins folder must still be among the library paths, compared by its canonical
        // path.
        QVERIFY(QCoreApplication::libraryPaths().contains(QDir(plugins).canonicalPath()));
    }

    void chatStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("text");
        // Each row is a RosterManager::STATUS value and the encoded text sent for it. An empty
        // text means no status request is expected at all.
        QTest::newRow("0") << 0 << QByteArray();
        QTest::newRow("online tracking") << 1 << QByteArray("online");
        QTest::newRow("dnd tracking") << 2 << QByteArray("do%20not%20disturb");
        QTest::newRow("idle tracking") << 3 << QByteArray();
        QTest::newRow("online") << 4 << QByteArray("online");
        QTest::newRow("idle") << 5 << QByteArray();
        QTest::newRow("dnd") << 6 << QByteArray("do%20not%20disturb");
        QTest::newRow("offline") << 7 << QByteArray("offline");
        QTest::newRow("cached") << 8 << QByteArray();
    }

    void chatStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, text);
        m_api->SetSecurityUserInfo(User());
        m_api->ChangeChatStatus(RosterManager::STATUS(status));
        // A marker request shows that everything before it has reached the server.
        m_api->GetAbout();
        QVERIFY(waitRequests(1));
        // Gives a request still in flight after the marker time to be recorded before the requests
        // are counted.
        QTest::qWait(50);
        const QList<CannedHttpServer::Request> requests = m_server.requests();
        if (text.isEmpty()) {
            QCOMPARE(requests.size(), 1);
            QCOMPARE(requests.first().path, QByteArray("/kwd/about/us/:var"));
            return;
        }
        // The status request and the marker can arrive in either order, so both are awaited and
        // the status request is found by its path.
        QVERIFY(waitRequests(2));
        const auto it = std::find_if(requests.begin(), requests.end(),
            [](const auto &r) { return r.path == "/kwd/online/:var"; });
        QVERIFY(it != requests.end());
        // The form body is the hash key and then the status text, both as in the row.
        QCOMPARE(it->body, "Hash_Key=" + HashKey.toLatin1() + "&User_ChatStatus=" + text);
    }

    void getTargets_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("about, no parameters") << "about" << QByteArray("/kwd/about/us/:var");
        QTest::newRow("tools, no parameters") << "tools" << QByteArray("/kwd/about/:var");
        // The update check carries a fixed OS parameter and needs no user record.
        QTest::newRow("update") << "update" << QByteArray("/kwd/updates/:var?Update_OS=Linux");
        QTest::newRow("teams") << "teams"
                               << "/kwd/rooms/:var?Hash_Key=" + HashKey.toLatin1();
        QTest::newRow("members") << "members"
                                 << "/kwd/room_members/:var?Hash_Key=" + HashKey.toLatin1()
                + "&Room_ID=42";
        // Parameters come in a fixed order. The MAC address is percent-encoded because of its
        // colons, and Action_Type comes last.
        QTest::newRow("stop work") << "stop"
                                   << "/kwd/work/:var?Hash_Key=" + HashKey.toLatin1()
                + "&User_TeamRoomID=77&User_Time=09%3A05%3A30&User_MacAddress="
                + RestAPI::MacAddress().toLatin1().toPercentEncoding() + "&Action_Type=stop";
    }

    void getTargets()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, target);
        m_api->SetSecurityUserInfo(User());
        Call(*m_api, call);
        QVERIFY(waitRequests(1));
        const CannedHttpServer::Request r = m_server.requests().first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.target, target);
        // A User-Agent header is either absent or exactly this value.
        QVERIFY(r.header("User-Agent").isEmpty() || r.header("User-Agent") == "Mozilla/5.0");
        // The lines come masked: the log writes them as they are.
        for (const QString &line : qAsConst(m_log)) {
            QVERIFY2(!line.contains(HashKey), qPrintable(line));
            // Masking a line again must change nothing, which shows the client masks lines before
            // it emits them.
            QCOMPARE(ApiLogWriter::Mask(line), line);
        }
    }

    // A line logged again comes as it came the first time, unless the secrets changed since:
    // then it is masked for those of now.
    void repeatedLinesFollowTheSecrets_data()
    {
        QTest::addColumn<bool>("asHashKey"); // the answer's word becomes the hash key, or the
                                             // password digest
        QTest::newRow("new hash key") << true;
        QTest::newRow("new password digest") << false;
    }

    void repeatedLinesFollowTheSecrets()
    {
        QFETCH(bool, asHashKey);
        // The word is not a secret at first, so it must appear unmasked in the log of the first
        // answer.
        const QString word = QStringLiteral("word-that-turns-secret");
        // Held until the test ends; then every request gets SuccessBody again.
        const auto restore
            = AnswerWith("<response><About_Title>" + word.toLatin1() + "</About_Title></response>");
        QSignalSpy answered(m_api.get(), &RestAPI::ApiDataOk);
        // Returns the log lines of one GetAbout, or an empty list if ApiDataOk did not come within
        // 5 s, which the size checks then catch.
        const auto about = [&] {
            m_log.clear();
            answered.clear();
            m_api->GetAbout();
            return answered.wait(5000) ? m_log : QStringList();
        };
        m_api->SetSecurityUserInfo(User());
        const QStringList first = about();
        QVERIFY(!first.isEmpty());
        QVERIFY(first.join('\n').contains(word));
        // The same answer asked for again is logged exactly as the first time.
        QCOMPARE(about(), first);

        RestAPI::SecurityUserInfo info = User();
        (asHashKey ? info.hashKey : info.passwordHash) = word;
        m_api->SetSecurityUserInfo(info);
        const QStringList masked = about();
        QCOMPARE(masked.size(), first.size());
        for (int i = 0; i < masked.size(); ++i) {
            QVERIFY2(!masked.at(i).contains(word), qPrintable(masked.at(i)));
            QString expected = first.at(i);
            // The only change allowed is every occurrence of the word turned into the mask.
            QCOMPARE(masked.at(i), expected.replace(word, QStringLiteral("***")));
        }
    }

    // An answer's dump in the log is the writer's excerpt of it, masked, the first time and
    // each time the same answer comes again.
    void answerDumpIsTheMaskedExcerpt_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The 5000-byte filler makes the body longer than the excerpt. The expected dump comes
        // from ApiLogWriter::Excerpt itself, so the test does not fix the cut length.
        const QByteArray filler(5000, 'x');
        QTest::newRow("short") << QByteArray("<response><About_Title>t</About_Title></response>");
        QTest::newRow("long") << "<response><About_Title>" + filler + "</About_Title></response>";
        QTest::newRow("long, a password in the shown part")
            << "<response><password>pw1</password><About_Title>" + filler
                + "</About_Title></response>";
        // The 4070-byte run places a 32-character token, set off by spaces, where the row name
        // says the excerpt is cut.
        QTest::newRow("long, a digest across the cut")
            << "<response><About_Title>" + QByteArray(4070, 'x') + " "
                + QByteArray(32, 'a') + " " + filler + "</About_Title></response>";
        QTest::newRow("long, a password after the masked part")
            << "<response><About_Title>" + filler + "</About_Title><password>pw1</password>"
                + "</response>";
    }

    void answerDumpIsTheMaskedExcerpt()
    {
        QFETCH(QByteArray, body);
        const auto restore = AnswerWith(body);
        m_api->SetSecurityUserInfo(User());
        const QString expected
            = "API answer dump:\n" + ApiLogWriter::Excerpt(QString::fromLatin1(body));
        QSignalSpy answered(m_api.get(), &RestAPI::ApiDataOk);
        // Three rounds show that each repeated answer gives exactly one dump line, equal to the
        // first.
        for (int round = 0; round < 3; ++round) {
            m_log.clear();
            answered.clear();
            m_api->GetAbout();
            QVERIFY(answered.wait(5000));
            QStringList dumps;
            for (const QString &line : qAsConst(m_log)) {
                if (line.startsWith("API answer dump:"))
                    dumps << line;
            }
            QCOMPARE(dumps, QStringList { expected });
        }
    }

    void macAddressIsAHardwareAddress()
    {
        const QString mac = RestAPI::MacAddress();
        // Skipped on machines where MacAddress finds no interface and returns an empty string.
        if (mac.isEmpty())
            QSKIP("no interface with a hardware address");
        // Six uppercase hexadecimal byte pairs joined by colons; an all-zero address is not
        // accepted.
        QVERIFY(QRegularExpression("^([0-9A-F]{2}:){5}[0-9A-F]{2}$").match(mac).hasMatch());
        QVERIFY(mac != "00:00:00:00:00:00");
    }

    void notSignedIn_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("state");
        // Each row pairs a call needing a user record with the state its refusal reports.
        QTest::newRow("teams") << "teams" << int(RestAPI::LoginState);
        QTest::newRow("own avatar") << "avatar" << int(RestAPI::UserAvatarState);
        QTest::newRow("diary upload") << "diary" << int(RestAPI::ScreenshotUpload);
        QTest::newRow("snap upload") << "snap" << int(RestAPI::ScreensnapUpload);
    }

    void notSignedIn()
    {
        QFETCH(QString, call);
        QFETCH(int, state);
        QSignalSpy error(m_api.get(), &RestAPI::ApiDataError);
        Call(*m_api, call);
        // The error is counted right after the call without waiting, so the refusal is emitted
        // before the call returns. The second argument is 0.
        QCOMPARE(error.count(), 1);
        QCOMPARE(int(error.first().at(0).value<RestAPI::ApiState>()), state);
        QCOMPARE(error.first().at(1).toInt(), 0);
        QTest::qWait(50);
        // The short wait leaves room for a late request; none may reach the server.
        QVERIFY(m_server.requests().isEmpty());
    }

    void unusableUserRecord()
    {
        RestAPI::SecurityUserInfo info = User();
        // A zero memberId makes the record unusable.
        info.memberId = 0;
        m_api->SetSecurityUserInfo(info);
        QVERIFY(!m_api->IsLoggedIn());
        // The client from init never had a record, so the refused one left the hash key empty.
        QCOMPARE(m_api->GetSecurityUserInfo().hashKey, QString());
        m_api->SetSecurityUserInfo(User());
        QVERIFY(m_api->IsLoggedIn());
        info = User();
        info.hashKey.clear();
        m_api->SetSecurityUserInfo(info);
        QVERIFY(!m_api->IsLoggedIn());
        // A record with an empty hash key is refused too, and the earlier good record stays in
        // place.
        QCOMPARE(m_api->GetSecurityUserInfo().hashKey, HashKey); // nothing copied
    }

    void networkDown_data()
    {
        QTest::addColumn<QString>("call");
        // Every name known to Call, so no operation can send while the network is down.
        for (const char *c : { "login", "teams", "members", "diary", "snap", "update", "avatar",
                 "about", "tools", "status", "start", "stop" })
            QTest::newRow(c) << QString(c);
    }

    void networkDown()
    {
        QFETCH(QString, call);
        // The online test replaces the real check for this client; init and cleanup clear it
        // again.
        RestAPI::SetOnlineTest([] { return false; });
        m_api->SetSecurityUserInfo(User());
        QSignalSpy error(m_api.get(), &RestAPI::ApiDataError);
        QSignalSpy ok(m_api.get(), &RestAPI::ApiDataOk);
        Call(*m_api, call);
        QCOMPARE(error.count(), 1);
        // The error comes at once with NetworkErrorState and 0, no success follows, and nothing
        // reaches the server.
        QCOMPARE(error.first().at(0).value<RestAPI::ApiState>(), RestAPI::NetworkErrorState);
        QCOMPARE(error.first().at(1), QVariant(0));
        QCOMPARE(ok.count(), 0);
        QTest::qWait(50);
        QVERIFY(m_server.requests().isEmpty());
    }

    // A remote service is online as the network watcher tells; a loopback one always.
    void onlineFollowsTheWatcher_data()
    {
        QTest::addColumn<QString>("apiUrl");
        QTest::addColumn<bool>("followed");
        // A remote URL that is never contacted; only the URL setting at construction matters.
        QTest::newRow("remote") << QStringLiteral("https://diary.example.org") << true;
        QTest::newRow("loopback") << m_server.baseUrl() << false;
    }

    void onlineFollowsTheWatcher()
    {
        QFETCH(QString, apiUrl);
        QFETCH(bool, followed);
        // The fake watcher starts offline, and SetShared makes it the one RestAPI consults.
        FakeNetworkWatcher network(false);
        NetworkWatcher::SetShared(&network);
        SettingsProvider::Instance()->SetValue("/service/ApiUrl", apiUrl);
        RestAPI api("anna", "secret");
        // The URL is restored right after construction, so only this local client sees the row's
        // URL.
        SettingsProvider::Instance()->SetValue("/service/ApiUrl", m_server.baseUrl());
        const bool offline = api.IsOnline();
        network.Set(true);
        const bool online = api.IsOnline();
        // The fake is unregistered before the comparisons, because a failing QCOMPARE returns
        // early and would leave a pointer to a destroyed watcher.
        NetworkWatcher::SetShared(nullptr);
        // A remote client is offline while the watcher is down; a loopback client is online
        // regardless.
        QCOMPARE(offline, !followed);
        QVERIFY(online);
    }

    void certificateProblems_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        // Self-signed and unknown-issuer errors share one text. Any error not listed gets the
        // generic not-valid text.
        QTest::newRow("expired") << int(QSslError::CertificateExpired)
                                 << "The certificate of 127.0.0.1 has expired";
        QTest::newRow("self-signed") << int(QSslError::SelfSignedCertificate)
                                     << "The certificate of 127.0.0.1 is not trusted";
        QTest::newRow("unknown issuer") << int(QSslError::UnableToGetLocalIssuerCertificate)
                                        << "The certificate of 127.0.0.1 is not trusted";
        QTest::newRow("other name")
            << int(QSslError::HostNameMismatch) << "The certificate presented is not for 127.0.0.1";
        QTest::newRow("anything else")
            << int(QSslError::InvalidPurpose) << "The certificate of 127.0.0.1 is not valid";
    }
    void certificateProblems()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(RestAPI::CertificateProblem(QSslError::SslError(error), "127.0.0.1"), text);
    }
};

KW_TEST_MAIN(TestRestApiRequests)
#include "tst_restapirequests.moc"
