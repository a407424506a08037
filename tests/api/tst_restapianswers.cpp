// The answer side of the API client against canned answers: states, signals, chains, queues.
#include "cannedhttpserver.h"
#include "pngbytes.h"
#include "restapi.h"
#include "settingsprovider.h"
#include "testmain.h"
#include "xmlanswerreader.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

namespace {

using Response = CannedHttpServer::Response;
using State = RestAPI::ApiState;

// Builds PNG bytes of the given size, filled red. The height defaults to 4, so Png(3) is 3×4.
// Tests tell which picture arrived by comparing widths such as 3, 9 or 300.
QByteArray Png(int width, int height = 4)
{
    return kwtest::PngBytes(QSize(width, height), Qt::red);
}

// Wraps the inner XML in a declaration and a <response> root, with status 200 unless given.
// Xml("") is a root with nothing inside, which the tests use for an empty team list or a team
// without members.
Response Xml(const QByteArray &inner, int status = 200)
{
    Response r;
    r.status = status;
    r.body = "<?xml version=\"1.0\"?>\n<response>" + inner + "</response>";
    return r;
}

// One signal as seen by a test: "ok 23", "error 24 Bad key".
struct Recorder : QObject
{
    // One entry per signal in arrival order: "ok N" or "error N", where N is the int of the
    // ApiState, plus whatever Suffix gives for the payload.
    QStringList events;
    // Both connections use the recorder as context, so they end when the recorder is destroyed.
    // cleanup destroys it before the API.
    explicit Recorder(RestAPI *api)
    {
        connect(api, &RestAPI::ApiDataOk, this, [this](State s, const QVariant &v) {
            events << QString("ok %1").arg(int(s)) + Suffix(v);
        });
        connect(api, &RestAPI::ApiDataError, this, [this](State s, const QVariant &v) {
            events << QString("error %1").arg(int(s)) + Suffix(v);
        });
    }
    // Only string and byte-array payloads show. A string is appended after a space, so "error 21
    // -1" means the payload was the string "-1". A byte array shows only its size, as " bytes:N".
    // Any other payload, including an int, adds nothing, which is why some rows expect a bare
    // "error 21".
    static QString Suffix(const QVariant &v)
    {
        if (v.type() == QVariant::String)
            return " " + v.toString();
        if (v.type() == QVariant::ByteArray)
            return QString(" bytes:%1").arg(v.toByteArray().size());
        return QString();
    }
    // Runs the event loop until the event appears anywhere in the list, not only as the last
    // entry. It returns false after the timeout, which defaults to 5 s.
    bool waitFor(const QString &event, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return events.contains(event); }, timeoutMs);
    }
};

} // namespace

// Drives one RestAPI client against a local canned HTTP server. Each test sets answers by path and
// starts an API call. The Recorder's events, the requests the server saw (paths(), headers,
// connection count) and the API log lines are then checked against the expected chain. init builds
// a fresh client, recorder and default handler for every test, so answers and log lines never
// carry over from one test to the next.
class TestRestApiAnswers : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and kept for the whole run. Its handler is reset in init and
    // replaced by some tests.
    CannedHttpServer m_server;
    // The key is either a bare path or a path plus "#" and the Room_ID value, for example
    // "/kwd/room_members/:var#3". A "#" key wins over the bare path for that team only.
    QHash<QByteArray, Response> m_answers; // by path
    // Recreated in init and destroyed in cleanup, so no state or cookies pass from one test to the
    // next.
    std::unique_ptr<RestAPI> m_api;
    std::unique_ptr<Recorder> m_rec;
    // Every NetworkManagerLogSignal line of the current client, in order. Several tests wait on,
    // count or slice these lines.
    QStringList m_log;

    QString base() const { return m_server.baseUrl(); }

    // Lists the request paths in order, tagged like the handler's keys so they can be compared
    // with m_answers. Everything after "Room_ID=" (8 characters) is appended after "#". A query
    // "Room_ID=3" therefore gives "/kwd/room_members/:var#3"; any parameters after it would be
    // appended too.
    QList<QByteArray> paths() const
    {
        QList<QByteArray> out;
        for (const auto &r : m_server.requests())
            out << r.path
                    + (r.query.contains("Room_ID=")
                            ? "#" + r.query.mid(r.query.indexOf("Room_ID=") + 8)
                            : QByteArray());
        return out;
    }

    // Sets user info straight on the client instead of sending a login request, so calls that need
    // a signed-in user can start at once. The profile picture points at the canned server, where
    // the default handler answers any .png with a 3-wide picture.
    void signIn()
    {
        RestAPI::SecurityUserInfo info;
        info.memberId = 3;
        info.hashKey = "k3y";
        info.profilePictureUrl = QUrl(base() + "/pictures/me.png");
        m_api->SetSecurityUserInfo(info);
    }

    // Builds one <numeric-key> member element. The first arg(id) fills every %1 (id, names,
    // username, memo). The three-string arg then fills %2 to %4 as status, activity picture
    // address and avatar address. An empty address gives an empty element.
    QByteArray member(
        int id, const QString &status, const QString &activity, const QString &avatar) const
    {
        return QString(
            "<numeric-key><Member_ID>%1</Member_ID><Member_NameF>First%1</Member_NameF>"
            "<Member_NameL>Last</Member_NameL><Member_Username>user%1</Member_Username>"
            "<Contractor_Memo>memo %1</Contractor_Memo><Contractor_Time>1:00</Contractor_Time>"
            "<Member_ChatStatus>%2</Member_ChatStatus>"
            "<Contractor_ActivityPicture>%3</Contractor_ActivityPicture>"
            "<Member_ProfilePicture>%4</Member_ProfilePicture></numeric-key>")
            .arg(id)
            .arg(status, activity, avatar)
            .toUtf8();
    }

    // Lists teams 1, 2 and 3. Team 2 has an empty <Room_Description/> and team 3 has no
    // description element at all. The tests expect the members of these teams to be requested in
    // the order 3, 1, 2.
    void threeTeams()
    {
        m_answers["/kwd/rooms/:var"]
            = Xml("<numeric-key><Room_ID>1</Room_ID><Room_Name>One</Room_Name>"
                  "<Room_Description>first</Room_Description></numeric-key>"
                  "<numeric-key><Room_ID>2</Room_ID><Room_Name>Two</Room_Name>"
                  "<Room_Description/></numeric-key>"
                  "<numeric-key><Room_ID>3</Room_ID><Room_Name>Three</Room_Name></numeric-key>");
    }

private slots:
    void initTestCase()
    {
        // Listens on a local port. The API address setting then points at it, so every request the
        // client builds goes to this server.
        QVERIFY(m_server.start());
        SettingsProvider::Instance()->SetValue("/service/ApiUrl", m_server.baseUrl());
    }

    void init()
    {
        // Looks an answer up in four steps: the path with "#" and the Room_ID value, then the bare
        // path, then any .png path as a generated picture, else 404. A png path containing "wide"
        // is 9 pixels wide and any other is 3. Either way the height is the default 4.
        m_server.setHandler([this](const CannedHttpServer::Request &r) {
            QByteArray key = r.path;
            if (r.query.contains("Room_ID="))
                key += "#" + r.query.mid(r.query.indexOf("Room_ID=") + 8);
            if (m_answers.contains(key))
                return m_answers.value(key);
            if (m_answers.contains(r.path))
                return m_answers.value(r.path);
            if (r.path.endsWith(".png")) {
                Response png;
                png.contentType = "image/png";
                png.body = Png(r.path.contains("wide") ? 9 : 3);
                return png;
            }
            Response missing;
            missing.status = 404;
            return missing;
        });
        // Answers, recorded requests and log lines are emptied before the new client exists, so
        // nothing from an earlier test is counted.
        m_answers.clear();
        m_server.clear();
        m_log.clear();
        // Login "anna" with password "secret". The login test checks that both come back in the
        // user info, the password as its digest.
        m_api = std::make_unique<RestAPI>("anna", "secret");
        m_rec = std::make_unique<Recorder>(m_api.get());
        // Connected after the recorder, so log lines are collected from the client's first request
        // on.
        connect(m_api.get(), &RestAPI::NetworkManagerLogSignal, this,
            [this](const QString &line) { m_log << line; });
    }

    void cleanup()
    {
        // The recorder goes first, while the API it listens to still exists.
        m_rec.reset();
        m_api.reset();
    }

    void login_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("signedIn");
        // A full member answer. The test expects the first and last names joined as "Ann Lee" and
        // each other element in its own field.
        QTest::newRow("accepted")
            << 200
            << QByteArray(
                   "<Member_ID>12</Member_ID><Hash_Key>abcdef</Hash_Key>"
                   "<User_ProfilePicture>https://x/p.png</User_ProfilePicture>"
                   "<Contractor_ActivityPicture>https://x/a.png</Contractor_ActivityPicture>"
                   "<User_ChatStatus>online</User_ChatStatus><Member_NameF>Ann</Member_NameF>"
                   "<Member_NameL>Lee</Member_NameL><Contractor_LastWork>today</"
                   "Contractor_LastWork>"
                   "<Member_Username>ann.lee</Member_Username>")
            << "ok 21" << true;
        // The <message> text becomes the string payload, so it shows after the state number.
        QTest::newRow("403 with message")
            << 403 << QByteArray("<message>Wrong login or password</message>")
            << "error 21 Wrong login or password" << false;
        // With no message, the payload is the string "-1", not an empty one.
        QTest::newRow("403 without message") << 403 << QByteArray("") << "error 21 -1" << false;
        // A 405 is treated the same way as a 403.
        QTest::newRow("405 counts as refusal")
            << 405 << QByteArray("<message>Not allowed</message>") << "error 21 Not allowed"
            << false;
        // A server error carries no string payload, so the event is the bare "error 21".
        QTest::newRow("server error") << 500 << QByteArray("") << "error 21" << false;
        // A 200 answer without a member ID is a failed sign-in. Its message is still passed on.
        QTest::newRow("200 without a member is no sign-in")
            << 200 << QByteArray("<message>Try later</message>") << "error 21 Try later" << false;
    }

    void login()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, event);
        QFETCH(bool, signedIn);
        // "/kwd/:var" is where the login request goes. The row's status and body are wrapped as a
        // full XML answer.
        m_answers["/kwd/:var"] = Xml(body, status);
        m_api->Login();
        // On failure, the message lists every event recorded so far.
        QVERIFY2(m_rec->waitFor(event), qPrintable(m_rec->events.join(", ")));
        // Exactly one signal, whether the login failed or succeeded.
        QCOMPARE(m_rec->events.size(), 1);
        QCOMPARE(m_api->IsLoggedIn(), signedIn);
        if (signedIn) {
            const RestAPI::SecurityUserInfo info = m_api->GetSecurityUserInfo();
            QCOMPARE(info.memberId, 12);
            QCOMPARE(info.hashKey, QString("abcdef"));
            QCOMPARE(info.fullName, QString("Ann Lee"));
            QCOMPARE(info.userName, QString("ann.lee"));
            QCOMPARE(info.lastWork, QString("today"));
            QCOMPARE(info.chatStatus, QString("online"));
            QCOMPARE(info.profilePictureUrl, QUrl("https://x/p.png"));
            QCOMPARE(info.activityPictureUrl, QUrl("https://x/a.png"));
            QCOMPARE(info.login, QString("anna"));
            QCOMPARE(info.passwordHash, RestAPI::PasswordDigest("secret"));
            // The hash key from the answer must not appear in any log line.
            for (const QString &line : qAsConst(m_log))
                QVERIFY2(!line.contains("abcdef"), qPrintable(line));
        }
    }

    // The tail is what follows the team list's "ok 23" and one "ok 24" per team. ok 26 appears
    // once per avatar and ok 33 once per activity picture; ok 25, ok 27 and ok 34 close their
    // stages.
    void rosterChain_data()
    {
        QTest::addColumn<bool>("needAvatars");
        QTest::addColumn<bool>("needScreenshots");
        QTest::addColumn<QStringList>("tail");
        // Two avatars (members 31 and 11) and two activity pictures (members 31 and 32).
        QTest::newRow("avatars and pictures")
            << true << true
            << QStringList({ "ok 25", "ok 26", "ok 26", "ok 27", "ok 33", "ok 33", "ok 34" });
        // No activity pictures are asked for when avatars are wanted but screenshots are not.
        QTest::newRow("avatars only")
            << true << false << QStringList({ "ok 25", "ok 26", "ok 26", "ok 27" });
        QTest::newRow("pictures only")
            << false << true << QStringList({ "ok 25", "ok 33", "ok 33", "ok 34" });
        // Turning both off still asks for the activity pictures, the same as the pictures-only
        // row.
        QTest::newRow("neither, pictures still asked")
            << false << false << QStringList({ "ok 25", "ok 33", "ok 33", "ok 34" });
    }

    void rosterChain()
    {
        QFETCH(bool, needAvatars);
        QFETCH(bool, needScreenshots);
        QFETCH(QStringList, tail);
        threeTeams();
        // Team 3 gives member 31 the padded, capitalised status "Online " and both pictures.
        // Member 32 is offline and has no avatar.
        m_answers["/kwd/room_members/:var#3"] = Xml(
            member(31, "Online ", base() + "/pictures/act31.png", base() + "/pictures/av31.png")
            + member(32, "offline", base() + "/pictures/act32.png", ""));
        // Team 1's only member has no activity picture, and an avatar whose path makes it 9 wide.
        m_answers["/kwd/room_members/:var#1"]
            = Xml(member(11, "do not disturb", "", base() + "/pictures/wide11.png"));
        // Team 2 answers with no members.
        m_answers["/kwd/room_members/:var#2"] = Xml("");
        signIn();
        m_api->SetNeedAvatars(needAvatars);
        m_api->SetNeedScreenshots(needScreenshots);
        m_api->GetTeams();
        QVERIFY2(m_rec->waitFor(tail.last()), qPrintable(m_rec->events.join(", ")));
        // The extra 100 ms would let any late or duplicate signal show up in the comparison.
        QTest::qWait(100);
        QCOMPARE(m_rec->events, QStringList({ "ok 23", "ok 24", "ok 24", "ok 24" }) + tail);

        QList<QByteArray> expectedPaths = { "/kwd/rooms/:var", "/kwd/room_members/:var#3",
            "/kwd/room_members/:var#1", "/kwd/room_members/:var#2" };
        // Avatar requests come before the activity pictures, in member order 31 then 11. Member 32
        // has no avatar address.
        if (needAvatars)
            expectedPaths << "/pictures/av31.png"
                          << "/pictures/wide11.png";
        // Members without a usable address (and the offline one) are skipped without a request.
        expectedPaths << "/pictures/act31.png"
                      << "/pictures/act32.png";
        // The avatars-only row removes the two activity picture paths appended just above. In
        // every other row they are requested.
        if (!needScreenshots && needAvatars)
            expectedPaths.removeLast(), expectedPaths.removeLast();
        QCOMPARE(paths(), expectedPaths);

        const QList<RosterManager::ROSTER_GROUP> groups = m_api->GetRosterGroups();
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).name, QString("One"));
        // The empty description element reads as an empty description.
        QCOMPARE(groups.at(1).description, QString());
        for (const auto &g : groups) {
            // All teams, including the one without members, end up loaded and expanded.
            QVERIFY(g.membersLoaded);
            QVERIFY(g.expanded);
        }
        QCOMPARE(groups.at(2).members.size(), 2);
        const RosterManager::ROSTER_ITEM m31 = groups.at(2).members.at(0);
        QCOMPARE(m31.memberId, 31);
        QCOMPARE(m31.roomId, 3);
        QCOMPARE(m31.fullName, QString("First31 Last"));
        QCOMPARE(m31.userName, QString("user31"));
        QCOMPARE(m31.memo, QString("memo 31"));
        QCOMPARE(m31.timeText, QString("1:00"));
        // "Online " with its space and capital still reads as online. This member is expected as
        // online-tracking and working.
        QCOMPARE(m31.status, RosterManager::STATUS_ONLINE_TRACKING);
        QVERIFY(m31.isWorking);
        // A null pixmap has width 0, so 0 here means no avatar was fetched.
        QCOMPARE(m31.avatar.width(), needAvatars ? 3 : 0);
        // Follows the data rows: activity pictures are fetched when screenshots are wanted, or
        // when avatars are not.
        const bool pictures = needScreenshots || !needAvatars;
        QCOMPARE(m31.activityPicture.width(), pictures ? 3 : 0);
        // The activity time is set only when the activity picture was fetched.
        QCOMPARE(m31.activityTime.isValid(), pictures);
        const RosterManager::ROSTER_ITEM m32 = groups.at(2).members.at(1);
        QCOMPARE(m32.status, RosterManager::STATUS_OFFLINE);
        QVERIFY(!m32.isWorking);
        const RosterManager::ROSTER_ITEM m11 = groups.at(0).members.at(0);
        QCOMPARE(m11.status, RosterManager::STATUS_DND);
        QVERIFY(!m11.isWorking);
        // Width 9 shows that the "wide11" picture reached member 11.
        QCOMPARE(m11.avatar.width(), needAvatars ? 9 : 0);
    }

    // A 403 for team 3 gives no event for that team at all. Team 1's errors element gives "error
    // 24" with its message, and team 2 still loads. The chain goes on to ok 25, ok 27 and ok 34.
    // No picture events appear because member 21 has no picture addresses. Every team, even the
    // refused one, ends up marked as loaded.
    void membersRefusedStillContinues()
    {
        threeTeams();
        m_answers["/kwd/room_members/:var#3"] = Xml("<message>No access</message>", 403);
        m_answers["/kwd/room_members/:var#1"]
            = Xml("<errors><error><message>Team closed</message></error></errors>");
        m_answers["/kwd/room_members/:var#2"] = Xml(member(21, "online", "", ""));
        signIn();
        m_api->GetTeams();
        QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));
        QCOMPARE(m_rec->events,
            QStringList({ "ok 23", "error 24 Team closed", "ok 24", "ok 25", "ok 27", "ok 34" }));
        for (const auto &g : m_api->GetRosterGroups())
            QVERIFY(g.membersLoaded);
    }

    // Each row gives team 2's answer for the second and third load; the first load always has
    // member 21 online. A memberId of -1 marks the errors row, where status is unused.
    void membersAnswerAgain_data()
    {
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<int>("memberId"); // -1: no member
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("event");
        const QByteArray first = member(21, "online", "", "");
        QTest::newRow("same answer") << first << 21 << int(RosterManager::STATUS_ONLINE) << "ok 24";
        QTest::newRow("status changed") << member(21, "do not disturb", "", "") << 21
                                        << int(RosterManager::STATUS_DND) << "ok 24";
        QTest::newRow("other member") << member(22, "offline", "", "") << 22
                                      << int(RosterManager::STATUS_OFFLINE) << "ok 24";
        // An errors element sent as the next answer turns team 2's event into "error 24 Gone".
        QTest::newRow("errors") << QByteArray("<errors><error><message>Gone</message></error>"
                                              "</errors>")
                                << -1 << 0 << "error 24 Gone";
    }
    // A team's members answer at the next refresh: read again only when it changed, with the
    // same requests, signals and roster either way.
    void membersAnswerAgain()
    {
        QFETCH(QByteArray, next);
        QFETCH(int, memberId);
        QFETCH(int, status);
        QFETCH(QString, event);
        threeTeams();
        m_answers["/kwd/room_members/:var#3"] = Xml("");
        m_answers["/kwd/room_members/:var#1"] = Xml("");
        m_answers["/kwd/room_members/:var#2"] = Xml(member(21, "online", "", ""));
        signIn();
        // Round 0 loads the first answer, round 1 the changed one, and round 2 the same changed
        // one again. That covers both a change and an unchanged repeat after a change.
        for (int round = 0; round < 3; ++round) {
            if (round == 1)
                m_answers["/kwd/room_members/:var#2"] = Xml(next);
            m_rec->events.clear();
            m_api->GetTeams();
            QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));
            // Team 2 is asked third, so its event is the fourth entry. In rounds 1 and 2 it is the
            // row's event.
            const QString second = round == 0 ? QString("ok 24") : event;
            QCOMPARE(m_rec->events,
                QStringList({ "ok 23", "ok 24", "ok 24", second, "ok 25", "ok 27", "ok 34" }));
            const QList<RosterManager::ROSTER_GROUP> groups = m_api->GetRosterGroups();
            QCOMPARE(groups.size(), 3);
            const QList<RosterManager::ROSTER_ITEM> members = groups.at(1).members;
            // After an errors answer, team 2's member list is empty.
            if (round > 0 && memberId < 0) {
                QVERIFY(members.isEmpty());
                continue;
            }
            QCOMPARE(members.size(), 1);
            QCOMPARE(members.at(0).memberId, round == 0 ? 21 : memberId);
            QCOMPARE(members.at(0).roomId, 2);
            QCOMPARE(int(members.at(0).status),
                round == 0 ? int(RosterManager::STATUS_ONLINE) : status);
            QCOMPARE(members.at(0).fullName,
                QString("First%1 Last").arg(round == 0 ? 21 : memberId));
        }
        // Team 2 is requested in every round, whether or not its answer changed.
        QCOMPARE(paths().count("/kwd/room_members/:var#2"), 3);
    }

    void teamsAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("requests");
        // An empty list gives "ok 23" and nothing else: no member requests.
        QTest::newRow("no teams") << 200 << QByteArray("") << QStringList({ "ok 23" }) << 1;
        QTest::newRow("errors element")
            << 200 << QByteArray("<errors><error><message>Bad key</message></error></errors>")
            << QStringList({ "error 23 Bad key" }) << 1;
        // An errors element without a message is not treated as an error.
        QTest::newRow("errors element without message")
            << 200 << QByteArray("<errors><error><code>1</code></error></errors>")
            << QStringList({ "ok 23" }) << 1;
        // The 403 message becomes the string payload, as it does for login.
        QTest::newRow("403") << 403 << QByteArray("<message>Expired</message>")
                             << QStringList({ "error 23 Expired" }) << 1;
        QTest::newRow("500") << 500 << QByteArray("") << QStringList({ "error 23" }) << 1;
    }

    void teamsAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, events);
        QFETCH(int, requests);
        m_answers["/kwd/rooms/:var"] = Xml(body, status);
        signIn();
        m_api->GetTeams();
        QVERIFY(m_rec->waitFor(events.last()));
        // Waits longer so a member request sent after the last event would still be counted.
        QTest::qWait(100);
        QCOMPARE(m_rec->events, events);
        QCOMPARE(m_server.requests().size(), requests);
        // Whatever the outcome, no roster group is created.
        QVERIFY(m_api->GetRosterGroups().isEmpty());
    }

    void sendQueryForNextTeamSkipsTheGivenTeam()
    {
        threeTeams();
        // A bare path with no "#" key, so every team gets the same empty answer.
        m_answers["/kwd/room_members/:var"] = Xml("");
        signIn();
        m_api->GetTeams();
        QVERIFY(m_rec->waitFor("ok 34"));
        // Requests and events are cleared after the full load, so only what SendQueryForNextTeam
        // does afterwards is checked.
        m_server.clear();
        m_rec->events.clear();
        // All loaded: the chain ends at once.
        m_api->SendQueryForNextTeam(1);
        // With every team already loaded, no request goes out and the chain's three closing events
        // follow at once.
        QVERIFY(m_rec->waitFor("ok 34"));
        QCOMPARE(m_rec->events, QStringList({ "ok 25", "ok 27", "ok 34" }));
        QVERIFY(m_server.requests().isEmpty());
    }

    // The roster's requests and the pictures after them go over one kept connection; a cookie
    // set by an answer goes with the requests after it.
    void rosterAndPicturesShareOneConnection()
    {
        threeTeams();
        // The teams answer from threeTeams also sets a cookie. Its Path and other attributes must
        // not be sent back.
        m_answers["/kwd/rooms/:var"].headers = { { "Set-Cookie", "seen=1; Path=/" } };
        m_answers["/kwd/room_members/:var#3"]
            = Xml(member(31, "online", base() + "/pictures/act31.png", ""));
        m_answers["/kwd/room_members/:var#1"]
            = Xml(member(11, "online", base() + "/pictures/act11.png", ""));
        m_answers["/kwd/room_members/:var#2"] = Xml("");
        signIn();
        // Only activity pictures are fetched, so the path list ends with the two act pictures.
        m_api->SetNeedAvatars(false);
        // Counted before the load because the server is shared with earlier tests.
        const int connections = m_server.connections();
        m_api->GetTeams();
        QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));
        QCOMPARE(m_rec->events,
            QStringList(
                { "ok 23", "ok 24", "ok 24", "ok 24", "ok 25", "ok 33", "ok 33", "ok 34" }));
        QCOMPARE(paths(),
            QList<QByteArray>(
                { "/kwd/rooms/:var", "/kwd/room_members/:var#3", "/kwd/room_members/:var#1",
                    "/kwd/room_members/:var#2", "/pictures/act31.png", "/pictures/act11.png" }));
        // All six requests use a single new connection.
        QCOMPARE(m_server.connections() - connections, 1);
        const QList<CannedHttpServer::Request> requests = m_server.requests();
        // The first request goes out before any cookie is set. Every later one carries only
        // "seen=1".
        QVERIFY(requests.first().header("Cookie").isEmpty());
        for (int i = 1; i < requests.size(); ++i)
            QCOMPARE(requests.at(i).header("Cookie"), QByteArray("seen=1"));
        // GetMember takes the team first and the member second: member 31 of team 3.
        QCOMPARE(m_api->Roster().GetMember(3, 31).activityPicture.width(), 3);
    }

    // A roster answer the fetcher does not take is asked for once more through the network
    // manager; the chain and its log lines are as ever.
    void declinedRosterAnswerGoesThroughTheManager()
    {
        threeTeams();
        // A copy of threeTeams' answer, handed out by the custom handler below.
        const Response teams = m_answers.value("/kwd/rooms/:var");
        int teamsAsked = 0;
        // Every path except the team list gets an empty answer. The first team list request gets a
        // 302 redirect; later ones get the real list.
        m_server.setHandler([&](const CannedHttpServer::Request &r) {
            if (r.path != "/kwd/rooms/:var")
                return Xml("");
            // The post-increment means the first call sees 0 and falls through to the redirect.
            if (teamsAsked++ > 0)
                return teams;
            Response moved;
            moved.status = 302;
            moved.headers = { { "Location", "/elsewhere" } };
            return moved;
        });
        signIn();
        // The declined redirect must log this warning; ignoreMessage also stops it from failing
        // the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not handled here.*302"));
        m_api->GetTeams();
        QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));
        QCOMPARE(m_rec->events,
            QStringList({ "ok 23", "ok 24", "ok 24", "ok 24", "ok 25", "ok 27", "ok 34" }));
        // One declined request and one retry through the manager.
        QCOMPARE(teamsAsked, 2);
        // The retry writes no second "Get query url" line.
        QCOMPARE(m_log.count("Get query url: " + base() + "/kwd/rooms/:var"), 1);
        // The manager's request is the one that offers compressed answers.
        const QList<CannedHttpServer::Request> requests = m_server.requests();
        // Only the second, manager-sent request carries Accept-Encoding. That is how the two
        // senders are told apart.
        QVERIFY(requests.at(0).header("Accept-Encoding").isEmpty());
        QVERIFY(!requests.at(1).header("Accept-Encoding").isEmpty());
        // The list from the retry is used in full.
        QCOMPARE(m_api->GetRosterGroups().size(), 3);
    }

    void avatarAfterNewTeamsRequest()
    {
        threeTeams();
        // Every team gets the same member 1 with an avatar, so avatars are asked for.
        m_answers["/kwd/room_members/:var"]
            = Xml(member(1, "online", "", base() + "/pictures/av1.png"));
        signIn();
        int teamsAnswers = 0;
        bool restarted = false;
        // Only the first team list answer has teams; any later one is empty, so the restarted load
        // ends with no groups.
        m_server.setHandler([&](const CannedHttpServer::Request &r) {
            if (r.path == "/kwd/rooms/:var")
                return ++teamsAnswers == 1 ? m_answers.value(r.path) : Xml("");
            // At the first picture request, the handler starts a new roster load while that avatar
            // answer is still being built.
            if (r.path.endsWith(".png")) {
                // A new roster load starts while the avatars asked for are on their way.
                if (!restarted)
                    m_api->GetTeams();
                restarted = true;
                Response png;
                // No content type is set on this picture answer.
                png.body = Png(3);
                return png;
            }
            return m_answers.value(r.path);
        });
        m_api->GetTeams();
        QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));
        QTest::qWait(100);
        // The avatar answered after the restart gives no ok 26.
        QVERIFY(!m_rec->events.contains("ok 26"));
        // From ok 25 on, the old chain gives ok 27 and ok 34, then the new load's empty team list
        // gives ok 23.
        QCOMPARE(m_rec->events.mid(m_rec->events.indexOf("ok 25")).join(", "),
            QString("ok 25, ok 27, ok 34, ok 23"));
        // The empty second team list leaves no groups.
        QVERIFY(m_api->GetRosterGroups().isEmpty());
        // The new teams request did not wait behind the avatars: the manager sent it.
        QList<CannedHttpServer::Request> teams;
        // Collects only the team list requests, so the two loads can be compared.
        for (const auto &r : m_server.requests()) {
            if (r.path == "/kwd/rooms/:var")
                teams << r;
        }
        QCOMPARE(teams.size(), 2);
        // The second request carries Accept-Encoding, so the manager sent it and it did not wait
        // behind the avatars.
        QVERIFY(teams.at(0).header("Accept-Encoding").isEmpty());
        QVERIFY(!teams.at(1).header("Accept-Encoding").isEmpty());
    }

    void failedAvatarEndsTheChain()
    {
        threeTeams();
        m_answers["/kwd/room_members/:var"]
            = Xml(member(1, "online", "", base() + "/pictures/missing.png"));
        // Response fields in order: status, body, content type, headers. This avatar fails with a
        // 500.
        m_answers["/pictures/missing.png"] = Response { 500, "", "text/plain", {} };
        signIn();
        m_api->GetTeams();
        QVERIFY(m_rec->waitFor("error 26"));
        QTest::qWait(200);
        // After 200 ms, error 26 is still the last event: nothing follows the failed avatar.
        QCOMPARE(m_rec->events.last(), QString("error 26"));
        QVERIFY(!m_rec->events.contains("ok 27"));
    }

    void tools()
    {
        // Three tools. The middle one has an empty image element, and the last one's path makes it
        // 9 wide.
        m_answers["/kwd/about/:var"] = Xml(
            "<numeric-key><Tools_Title>Board</Tools_Title><Tools_URL>https://w/board</Tools_URL>"
            "<Tools_Image>"
            + base().toLatin1()
            + "/pictures/board.png</Tools_Image></numeric-key>"
              "<numeric-key><Tools_Title>None</Tools_Title><Tools_URL>https://w/none</Tools_URL>"
              "<Tools_Image></Tools_Image></numeric-key>"
              "<numeric-key><Tools_Title>Wiki</Tools_Title><Tools_URL>https://w/wiki</Tools_URL>"
              "<Tools_Image>"
            + base().toLatin1() + "/pictures/wide.png</Tools_Image></numeric-key>");
        m_api->GetTeamWorkTools();
        QVERIFY2(m_rec->waitFor("ok 37"), qPrintable(m_rec->events.join(", ")));
        QTest::qWait(100);
        // ok 36 for the list and ok 37 once all images are handled.
        QCOMPARE(m_rec->events, QStringList({ "ok 36", "ok 37" }));
        // The tool with no image address causes no request.
        QCOMPARE(paths(),
            QList<QByteArray>({ "/kwd/about/:var", "/pictures/board.png", "/pictures/wide.png" }));
        const QList<RestAPI::TeamWorkTool> tools = m_api->GetTeamWorkToolsList();
        QCOMPARE(tools.size(), 3);
        QCOMPARE(tools.at(0).title, QString("Board"));
        QCOMPARE(tools.at(0).url, QUrl("https://w/board"));
        QCOMPARE(tools.at(0).image.width(), 3);
        // A tool with no image counts as downloaded and keeps a null image.
        QVERIFY(tools.at(1).downloaded);
        QVERIFY(tools.at(1).image.isNull());
        QCOMPARE(tools.at(2).image.width(), 9);
        for (const auto &t : tools)
            QVERIFY(t.downloaded);
    }

    void toolsWithoutUsableImages()
    {
        // A relative image address is never requested, but the tool stage still ends with ok 37.
        m_answers["/kwd/about/:var"]
            = Xml("<numeric-key><Tools_Title>A</Tools_Title><Tools_Image>relative.png</Tools_Image>"
                  "</numeric-key>");
        m_api->GetTeamWorkTools();
        QVERIFY(m_rec->waitFor("ok 37"));
        QCOMPARE(m_rec->events, QStringList({ "ok 36", "ok 37" }));
        QCOMPARE(m_server.requests().size(), 1);
    }

    // The lines a picture answer writes to the API log, from its first line on.
    QStringList logFrom(const QString &first, int from = 0) const
    {
        // A negative start means the line is missing, and an empty list then makes the caller's
        // comparison fail. The from argument lets a second block that starts with the same line be
        // found.
        const int start = m_log.indexOf(first, from);
        return start < 0 ? QStringList() : m_log.mid(start);
    }

    void pictureAnswersLogLines()
    {
        // One team with one member who has both pictures, so each picture stage handles exactly
        // one answer.
        m_answers["/kwd/rooms/:var"]
            = Xml("<numeric-key><Room_ID>1</Room_ID><Room_Name>One</Room_Name></numeric-key>");
        m_answers["/kwd/room_members/:var"] = Xml(
            member(11, "online", base() + "/pictures/act11.png", base() + "/pictures/av11.png"));
        signIn();
        m_api->GetTeams();
        QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));

        // A picture is decoded after its reply is done with, so the reply's own last lines come
        // between the answer's lines before and after the decoding.
        const QStringList avatar
            = { "CurrentState: UsersAvatarsState", "Fill info about avatar", "Set contact id",
                  "Set group id", "Try to create pictre", "Try to delete reply", "Reply deleted",
                  "Picture created.Delete first element. Total elements in avatar array: 1",
                  "Avatar removed from array", "Add to avatars list", "Avatars added",
                  "ApiDataOk signal was emitted", "Send query for next avatar" };
        // Only as many lines as expected are compared, starting at the first avatar state line.
        // Lines after them are left free.
        QCOMPARE(logFrom(avatar.first()).mid(0, avatar.size()), avatar);
        const QStringList snapshot = { "CurrentState: GetUserSnapshotState",
            "Snapshot array len: 1", "Fill snapshot struct for next query", "Fill  contact ID",
            "Fill  group ID", "Fill  pixmap", "Try to delete reply", "Reply deleted",
            "Fill  pixmap - ok. Try to remove from array. Array len: 1",
            "Snapshot removed.Add to list", "Add to list - ok",
            "ApiDataOk signal emitted.Send query for next snapshot",
            "SendQueryForNextSnapshot - ok" };
        QCOMPARE(logFrom(snapshot.first()).mid(0, snapshot.size()), snapshot);

        // Cleared so the tool blocks below are searched only among the tool lines.
        m_log.clear();
        // Two tools, so the first block points to the next one (index 1) and the second finds
        // none.
        m_answers["/kwd/about/:var"] = Xml("<numeric-key><Tools_Title>A</Tools_Title>"
                                           "<Tools_Image>"
            + base().toLatin1()
            + "/pictures/a.png</Tools_Image></numeric-key>"
              "<numeric-key><Tools_Title>B</Tools_Title><Tools_Image>"
            + base().toLatin1() + "/pictures/b.png</Tools_Image></numeric-key>");
        m_api->GetTeamWorkTools();
        QVERIFY2(m_rec->waitFor("ok 37"), qPrintable(m_rec->events.join(", ")));
        const QStringList list = { "CurrentState: TeamWorkToolsState.Try to construct list",
            "List constucted", "Signal emitted", "Send query for tool" };
        QCOMPARE(logFrom(list.first()).mid(0, list.size()), list);
        QVERIFY(m_log.contains("Send query for tool is ok"));
        // Builds the expected lines for one tool image: its index, then the index of the next tool
        // still to fetch, or -1 when none is left. The end line is given by the caller.
        auto tool = [](int index, int next, const QString &end) {
            return QStringList { "CurrentReplyState: TeamWorkToolsDownloadImage",
                "Try to get next free index for tool. array len: 2",
                QString("Index getted: %1").arg(index), "Tool image recieved",
                QString("Try to get item from toolsArray: %1 arr len: 2").arg(index),
                "Tool get - ok.Fill struct", "Load picture to struct",
                "Load picture to struct - ok. Try to get next item",
                QString("Try to replace item with index: %1 and arr len: 2").arg(index),
                "Item replace is ok. Try to get next free url for tool",
                QString("Tool get with index: %1 and arr len: 2").arg(next), end };
        };
        const QStringList first = tool(0, 1, "Try to send query for next tool");
        QCOMPARE(logFrom(first.first()).mid(0, first.size()), first);
        // Both tool blocks start with the same line, so the second is searched for from just after
        // where the first begins.
        const int second = m_log.indexOf(first.first()) + 1;
        // The last block reports -1, its end line, and then the signal line that closes the stage.
        const QStringList last = tool(1, -1, "No tool finded for download")
            + QStringList { "ApiDataOk signal emitted" };
        QCOMPARE(logFrom(last.first(), second).mid(0, last.size()), last);
    }

    // Pictures are never read as XML; the lists they come with are.
    void pictureAnswersAreNotReadAsXml()
    {
        m_answers["/kwd/rooms/:var"]
            = Xml("<numeric-key><Room_ID>1</Room_ID><Room_Name>One</Room_Name></numeric-key>");
        // Two members, each with an avatar and an activity picture: four picture answers.
        m_answers["/kwd/room_members/:var"] = Xml(
            member(11, "online", base() + "/pictures/act11.png", base() + "/pictures/av11.png")
            + member(12, "online", base() + "/pictures/act12.png", base() + "/pictures/av12.png"));
        m_answers["/kwd/about/:var"] = Xml("<numeric-key><Tools_Title>A</Tools_Title><Tools_Image>"
            + base().toLatin1() + "/pictures/a.png</Tools_Image></numeric-key>");
        signIn();
        // The counter is global, so only its growth during this test is checked.
        const int before = XmlAnswerReader::TextsGiven();
        m_api->GetTeams();
        QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));
        // Uses the profile picture address set by signIn. The default handler answers with a
        // 3-wide PNG, and the payload is its raw bytes.
        m_api->GetUserAvatar();
        QVERIFY(m_rec->waitFor(QString("ok 32 bytes:%1").arg(Png(3).size())));
        m_api->GetTeamWorkTools();
        QVERIFY2(m_rec->waitFor("ok 37"), qPrintable(m_rec->events.join(", ")));
        // Nine requests in all: teams, members, two avatars, two activity pictures, the own
        // avatar, the tool list and the tool image.
        QCOMPARE(m_server.requests().size(), 9);
        // Only the three lists are read as XML; none of the six pictures are.
        QCOMPARE(XmlAnswerReader::TextsGiven() - before, 3); // teams, members, tools
        QCOMPARE(m_api->GetRosterGroups().first().members.size(), 2);
        // The avatar was still decoded even though it was never read as XML.
        QVERIFY(!m_api->GetRosterGroups().first().members.first().avatar.isNull());
    }

    void simpleAnswers_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("event");
        // For the diary, only <Success>1</Success> counts. A 0, a missing element or a 500 all
        // give error 29.
        QTest::newRow("diary uploaded")
            << "diary" << 200 << QByteArray("<Success>1</Success>") << "ok 29";
        QTest::newRow("diary Success 0")
            << "diary" << 200 << QByteArray("<Success>0</Success>") << "error 29";
        QTest::newRow("diary without Success") << "diary" << 200 << QByteArray("") << "error 29";
        QTest::newRow("diary 500") << "diary" << 500 << QByteArray("") << "error 29";
        // A successful snap carries the URL element as its string payload.
        QTest::newRow("snap uploaded")
            << "snap" << 200 << QByteArray("<Success>1</Success><URL>https://s/x1</URL>")
            << "ok 30 https://s/x1";
        QTest::newRow("snap Success 0")
            << "snap" << 200 << QByteArray("<Success>0</Success>") << "error 30";
        QTest::newRow("work notice")
            << "work" << 200 << QByteArray("<Success>1</Success>") << "ok 41";
        // Unlike the diary, a work notice without a Success element counts as success.
        QTest::newRow("work notice without Success") << "work" << 200 << QByteArray("") << "ok 41";
        QTest::newRow("work notice Success 0")
            << "work" << 200 << QByteArray("<Success>0</Success>") << "error 41";
        QTest::newRow("update")
            << "update" << 200
            << QByteArray("<Version>2.0</Version><Download_URL>https://d/k.deb</Download_URL>")
            << "ok 31";
        QTest::newRow("about") << "about" << 200
                               << QByteArray(
                                      "<About_Title>T</About_Title><About_Desc>D</About_Desc>")
                               << "ok 35";
        // An empty event means the call must give no signal. The test then waits for its log line
        // instead.
        QTest::newRow("chat status") << "status" << 200 << QByteArray("") << "";
        QTest::newRow("chat status 500") << "status" << 500 << QByteArray("") << "error 39";
    }

    void simpleAnswers()
    {
        QFETCH(QString, call);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, event);
        // Every call's path gets the same answer, so whichever call the row picks finds it.
        const Response answer = Xml(body, status);
        for (const char *path : { "/kwd/diaries/:var", "/kwd/screensnaps/:var", "/kwd/work/:var",
                 "/kwd/updates/:var", "/kwd/about/us/:var", "/kwd/online/:var" })
            m_answers[path] = answer;
        signIn();
        if (call == "diary")
            m_api->UploadScreenshot("t", "w", 1, 2, "m", Png(2), 5, QTime(1, 2, 3));
        else if (call == "snap")
            m_api->UploadScreensnap("t", " ", 1, 2, "m", Png(2), 5, "d", 1, "");
        else if (call == "work")
            m_api->StartWork(QTime(1, 2, 3), 5);
        else if (call == "update")
            m_api->GetUpdate();
        else if (call == "about")
            m_api->GetAbout();
        else
            m_api->ChangeChatStatus(RosterManager::STATUS_ONLINE);
        // The chat status call is judged by its log line, and no signal may have come.
        if (event.isEmpty()) {
            QVERIFY(
                QTest::qWaitFor([&] { return m_log.contains("User status was changed"); }, 5000));
            QVERIFY(m_rec->events.isEmpty());
            return;
        }
        QVERIFY2(m_rec->waitFor(event), qPrintable(m_rec->events.join(", ")));
        // The 50 ms wait lets a second, unwanted signal arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(m_rec->events.size(), 1);
        // The update and about answers are also read into their info structs.
        if (call == "update") {
            QCOMPARE(m_api->GetUpdateInfo().version, QString("2.0"));
            QCOMPARE(m_api->GetUpdateInfo().url, QUrl("https://d/k.deb"));
        }
        if (call == "about") {
            QCOMPARE(m_api->GetAboutInfo().title, QString("T"));
            QCOMPARE(m_api->GetAboutInfo().description, QString("D"));
        }
    }

    // A long answer is logged in part; one beyond the limit fails like a lost connection.
    void answerSizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("cut");
        // A short answer is dumped whole. The other rows expect a cut dump.
        QTest::newRow("short") << 100 << "ok 35" << false;
        QTest::newRow("long") << 200 * 1024 << "ok 35" << true;
        // An answer of exactly MaxAnswerBytes is still read.
        QTest::newRow("at the limit") << int(RestAPI::MaxAnswerBytes) << "ok 35" << true;
        // One byte more is refused and gives error 35.
        QTest::newRow("beyond the limit") << int(RestAPI::MaxAnswerBytes) + 1 << "error 35" << true;
    }
    void answerSizes()
    {
        QFETCH(int, size);
        QFETCH(QString, event);
        QFETCH(bool, cut);
        // The padding between head and tail makes the whole body exactly the row's size; for the
        // 100 row, the body is exactly 100 bytes.
        const QByteArray head = "<?xml version=\"1.0\"?>\n<response><About_Title>T</About_Title>"
                                "<About_Desc>";
        const QByteArray tail = "</About_Desc></response>";
        Response answer;
        answer.body = head + QByteArray(size - head.size() - tail.size(), 'd') + tail;
        // No signIn: the about call is expected to work without it.
        m_answers["/kwd/about/us/:var"] = answer;
        m_api->GetAbout();
        // The large answers get a 20 s timeout.
        QVERIFY2(m_rec->waitFor(event, 20000), qPrintable(m_rec->events.join(", ")));
        QCOMPARE(m_rec->events.size(), 1);
        const bool refused = event.startsWith("error");
        // The "refused: longer than" line appears when, and only when, the answer was refused.
        QCOMPARE(!m_log.filter("refused: longer than").isEmpty(), refused);
        // An accepted description keeps every padding character.
        if (!refused)
            QCOMPARE(m_api->GetAboutInfo().description.size(),
                answer.body.size() - head.size() - tail.size());
        // Each answer writes exactly one dump line, even a refused one.
        const QStringList dumps = m_log.filter("API answer dump:");
        QCOMPARE(dumps.size(), 1);
        if (refused) {
            // A refused answer's dump has nothing after its header.
            QCOMPARE(dumps.first(), QString("API answer dump:\n"));
        } else if (cut) {
            // A cut dump stays under 5000 characters and names the full length, for example
            // "(204800 characters in all".
            QVERIFY(dumps.first().size() < 5000);
            QVERIFY(dumps.first().contains(QString("(%1 characters in all").arg(size)));
        } else {
            QCOMPARE(dumps.first(), "API answer dump:\n" + QString::fromLatin1(answer.body));
        }
    }

    // A refused upload is a failed upload; refusals of the notices stay silent.
    void refusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("events");
        // A 403 or a 405 on a diary upload fails it with error 29.
        QTest::newRow("diary 403") << "/kwd/diaries/:var" << 403 << QStringList { "error 29" };
        QTest::newRow("diary 405") << "/kwd/diaries/:var" << 405 << QStringList { "error 29" };
        // A refused work notice gives no signal at all.
        QTest::newRow("work notice 403") << "/kwd/work/:var" << 403 << QStringList();
    }
    void refusals()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QStringList, events);
        m_answers[path.toLatin1()] = Xml("<message>no</message>", status);
        signIn();
        if (path.contains("diaries"))
            m_api->UploadScreenshot("t", "w", 1, 2, "m", Png(2), 5, QTime(1, 2, 3));
        else
            m_api->StartWork(QTime(1, 2, 3), 5);
        // This log line marks the end of the answer's handling, so the event list is complete when
        // it is checked.
        QVERIFY(QTest::qWaitFor([&] { return m_log.contains("Reply delete  - ok.Exit"); }, 5000));
        QCOMPARE(m_rec->events, events);
    }

    void ownAvatar()
    {
        signIn();
        m_api->GetUserAvatar();
        // The payload is the raw bytes of the default handler's 3-wide PNG.
        QVERIFY(m_rec->waitFor(QString("ok 32 bytes:%1").arg(Png(3).size())));
    }

    void downloadsWithoutState_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("event");
        // The 7 bytes are "DEBFILE", handed on whole as ok 40.
        QTest::newRow("installer") << "/files/client-2.0.deb"
                                   << "ok 40 bytes:7";
        // A PNG download is taken as an avatar and gives ok 27.
        QTest::newRow("picture is an avatar") << "/files/face.png"
                                              << "ok 27";
        // A text file gives no signal; the test waits for "Reply deleted" instead.
        QTest::newRow("unknown") << "/files/notes.txt"
                                 << "";
        // A 500 and a 403 both end as "error 0".
        QTest::newRow("failed") << "/files/gone.deb"
                                << "error 0";
        QTest::newRow("refused") << "/files/refused.deb"
                                 << "error 0";
    }

    void downloadsWithoutState()
    {
        QFETCH(QString, path);
        QFETCH(QString, event);
        // Every file is set up in every row. The row only picks which one the update info points
        // to.
        m_answers["/files/client-2.0.deb"]
            = Response { 200, "DEBFILE", "application/octet-stream", {} };
        m_answers["/files/face.png"] = Response { 200, Png(2), "image/png", {} };
        m_answers["/files/notes.txt"] = Response { 200, "text", "text/plain", {} };
        m_answers["/files/gone.deb"] = Response { 500, "", "text/plain", {} };
        m_answers["/files/refused.deb"] = Response { 403, "", "text/plain", {} };
        RestAPI::UpdateInfo info;
        info.url = QUrl(base() + path);
        m_api->SetUpdateInfo(info);
        m_api->SetNeedScreenshots(false);
        m_api->StartUpdateDownload();
        if (event.isEmpty()) {
            QVERIFY(QTest::qWaitFor([&] { return m_log.contains("Reply deleted"); }, 5000));
            QVERIFY(m_rec->events.isEmpty());
            return;
        }
        QVERIFY2(m_rec->waitFor(event), qPrintable(m_rec->events.join(", ")));
        QCOMPARE(m_rec->events.size(), 1);
        // No cookie goes with the download.
        QCOMPARE(m_server.requests().first().header("Cookie"), QByteArray());
    }

    void keyWithInstallerLettersIsNoInstaller()
    {
        // "deb" in a query value does not make an answer the update file.
        m_answers["/kwd/rooms/:var"] = Xml("");
        RestAPI::SecurityUserInfo info;
        info.memberId = 3;
        // The key contains "deb". The team list answer must still be read as a team list, giving
        // ok 23.
        info.hashKey = "a.b0deb1";
        m_api->SetSecurityUserInfo(info);
        m_api->GetTeams();
        QVERIFY2(m_rec->waitFor("ok 23"), qPrintable(m_rec->events.join(", ")));
    }

    // One team with member 11, whose activity picture is at /pictures/act11.png.
    void oneWorkingMember()
    {
        // Does not sign in; each caller does that after setting its own picture answers.
        m_answers["/kwd/rooms/:var"]
            = Xml("<numeric-key><Room_ID>1</Room_ID><Room_Name>One</Room_Name></numeric-key>");
        m_answers["/kwd/room_members/:var"]
            = Xml(member(11, "online", base() + "/pictures/act11.png", ""));
        m_api->SetNeedAvatars(false);
    }

    // Lists as m_answers has them; each picture as `picture` makes it.
    void answerPictures(const std::function<void(Response &)> &picture)
    {
        // List paths come from m_answers. Every .png gets an image/png answer that the callback
        // fills with status, body and headers.
        m_server.setHandler([this, picture](const CannedHttpServer::Request &r) {
            if (!r.path.endsWith(".png"))
                return m_answers.value(r.path);
            Response png;
            png.contentType = "image/png";
            picture(png);
            return png;
        });
    }

    QPixmap activityPicture(int memberId)
    {
        // Team 1, the only team oneWorkingMember creates.
        return m_api->Roster().GetMember(1, memberId).activityPicture;
    }

    void conditionalPictures_data()
    {
        QTest::addColumn<bool>("validators"); // the first answer has ETag and Last-Modified
        QTest::addColumn<int>("status"); // of the second answer
        QTest::addColumn<int>("width"); // of the second answer's picture; the first is 300
        QTest::addColumn<bool>("kept"); // the second load shows the first load's picture
        // A 304 carries no body, and the picture from the first load is kept.
        QTest::newRow("304 keeps the picture") << true << 304 << 0 << true;
        // A 200 with the same bytes also keeps the first pixmap, with or without validators.
        QTest::newRow("same bytes, validators ignored") << true << 200 << 300 << true;
        QTest::newRow("same bytes, no validators") << false << 200 << 300 << true;
        // Different bytes (120 wide instead of 300) make a new pixmap.
        QTest::newRow("changed picture") << true << 200 << 120 << false;
    }

    void conditionalPictures()
    {
        QFETCH(bool, validators);
        QFETCH(int, status);
        QFETCH(int, width);
        QFETCH(bool, kept);
        oneWorkingMember();
        const QByteArray etag = "\"v1\"";
        const QByteArray modified = "Sun, 13 Dec 2026 10:00:00 GMT";
        int answers = 0;
        answerPictures([&](Response &png) {
            // The first answer is always 200. Later ones take the row's status.
            png.status = ++answers == 1 ? 200 : status;
            // Only 200 answers get a body: 300 wide the first time, then the row's width.
            if (png.status == 200)
                png.body = Png(answers == 1 ? 300 : width);
            // The validators go on every answer, the 304 included.
            if (validators)
                png.headers = { { "ETag", etag }, { "Last-Modified", modified } };
        });
        signIn();
        m_api->GetTeams();
        QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));
        const QPixmap first = activityPicture(11);
        // The 300×4 picture is kept at 98×77, the size picturesKeptAtDrawnSize expects for an
        // activity picture at scale 1.
        QCOMPARE(first.size(), QSize(98, 77));

        m_rec->events.clear();
        m_api->GetTeams();
        QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));
        // One team and one member, so there is one ok 24 and one ok 33.
        QCOMPARE(m_rec->events, QStringList({ "ok 23", "ok 24", "ok 25", "ok 33", "ok 34" }));
        const QPixmap second = activityPicture(11);
        QVERIFY(!second.isNull());
        // The same pixmap object: nothing was decoded again.
        QCOMPARE(second.cacheKey() == first.cacheKey(), kept);

        const QList<CannedHttpServer::Request> requests = m_server.requests();
        // Six requests: teams, members and picture for each of the two loads.
        QCOMPARE(requests.size(), 6);
        // The first picture request has no validators to send.
        QVERIFY(requests.at(2).header("If-None-Match").isEmpty());
        QVERIFY(requests.at(2).header("If-Modified-Since").isEmpty());
        QCOMPARE(requests.at(5).path, QByteArray("/pictures/act11.png"));
        // The second picture request sends back the first answer's validators, but only in rows
        // where it had them.
        QCOMPARE(requests.at(5).header("If-None-Match"), validators ? etag : QByteArray());
        QCOMPARE(requests.at(5).header("If-Modified-Since"), validators ? modified : QByteArray());
    }

    // Changed pictures whose answers arrive together are decoded together; each member still
    // gets its own picture, a broken one ends as a failed decode does, and the chain's order
    // and events stay as they are.
    void changedPicturesArrivingTogether()
    {
        m_answers["/kwd/rooms/:var"]
            = Xml("<numeric-key><Room_ID>1</Room_ID><Room_Name>One</Room_Name></numeric-key>");
        QByteArray members;
        // Four members in one team, each with an activity picture at act11 to act14.
        for (int id : { 11, 12, 13, 14 })
            members += member(id, "online", base() + QString("/pictures/act%1.png").arg(id), "");
        m_answers["/kwd/room_members/:var"] = Xml(members);
        m_api->SetNeedAvatars(false);
        int load = 0;
        // The handler reads load by reference, so each loop pass below changes what it serves.
        m_server.setHandler([this, &load](const CannedHttpServer::Request &r) {
            if (!r.path.endsWith(".png"))
                return m_answers.value(r.path);
            // Takes the two digits after "act": "/pictures/act13.png" gives 13.
            const int id = r.path.mid(r.path.lastIndexOf("act") + 3, 2).toInt();
            Response png;
            png.contentType = "image/png";
            // The second load: every picture changed, member 13's is broken.
            png.body = load == 2 && id == 13 ? QByteArray("not a picture") : Png(load * 10 + id, 4);
            // A different ETag in each load, so the second load's answers are all new.
            png.headers = { { "ETag", "\"" + QByteArray::number(load) + "\"" } };
            return png;
        });
        signIn();
        for (load = 1; load <= 2; ++load) {
            m_rec->events.clear();
            m_api->GetTeams();
            QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));
            // Even the broken picture gives ok 33, so the event list is the same in both loads.
            QCOMPARE(m_rec->events,
                QStringList(
                    { "ok 23", "ok 24", "ok 25", "ok 33", "ok 33", "ok 33", "ok 33", "ok 34" }));
            for (int id : { 11, 12, 13, 14 }) {
                // The broken picture leaves member 13 with a null picture. The other members get
                // their new sizes, such as 32×4 for member 12.
                if (load == 2 && id == 13)
                    QVERIFY(activityPicture(id).isNull());
                else
                    QCOMPARE(activityPicture(id).size(), QSize(load * 10 + id, 4));
            }
        }
    }

    // A picture answer the fetcher does not take (here a redirect) is asked for once more through
    // the network manager with the same validators; the chain and its log lines are as ever.
    void declinedPictureGoesThroughTheManager()
    {
        oneWorkingMember();
        int answers = 0;
        answerPictures([&](Response &png) {
            png.headers = { { "ETag", "\"v1\"" } };
            // Picture answers in order: 200, then a 302, then 304 for every later request.
            png.status = QList<int> { 200, 302, 304 }.value(answers++, 304);
            if (png.status == 200)
                png.body = Png(5);
            // The redirect gets a Location header on top of the ETag.
            if (png.status == 302)
                png.headers.append(qMakePair(QByteArray("Location"), QByteArray("/x.png")));
        });
        signIn();
        m_api->GetTeams();
        QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));
        const QPixmap first = activityPicture(11);

        m_rec->events.clear();
        m_log.clear();
        // The declined redirect must log this warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not handled here.*302"));
        m_api->GetTeams();
        QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));
        QCOMPARE(m_rec->events, QStringList({ "ok 23", "ok 24", "ok 25", "ok 33", "ok 34" }));
        // The 304 fetched through the manager keeps the first load's pixmap.
        QCOMPARE(activityPicture(11).cacheKey(), first.cacheKey());
        // The second load logs the picture address only once, despite the retry.
        QCOMPARE(m_log.count("Get query url: " + base() + "/pictures/act11.png"), 1);

        QList<CannedHttpServer::Request> pictures;
        for (const auto &r : m_server.requests()) {
            if (r.path.endsWith(".png"))
                pictures << r;
        }
        // Three picture requests: the first load, the declined one, and the manager's retry.
        QCOMPARE(pictures.size(), 3);
        // The declined request and its retry both send the first answer's ETag.
        for (int i : { 1, 2 })
            QCOMPARE(pictures.at(i).header("If-None-Match"), QByteArray("\"v1\""));
        // The manager's request is the one that offers compressed answers.
        QVERIFY(pictures.at(1).header("Accept-Encoding").isEmpty());
        // As with the team list, only the manager's retry offers compressed answers.
        QVERIFY(!pictures.at(2).header("Accept-Encoding").isEmpty());
    }

    void picturesKeptAtDrawnSize_data()
    {
        QTest::addColumn<qreal>("ratio"); // of the roster's screen
        QTest::addColumn<QSize>("avatar");
        QTest::addColumn<QSize>("activity");
        // At scale 1, an avatar is 40×40 and an activity picture 98×77, whatever the source size.
        QTest::newRow("1x") << 1.0 << QSize(40, 40) << QSize(98, 77);
        QTest::newRow("2x") << 2.0 << QSize(80, 80) << QSize(196, 154);
        // A scale of 1.5 expects the same sizes as 2.
        QTest::newRow("1.5 kept at 2x") << 1.5 << QSize(80, 80) << QSize(196, 154);
    }

    void picturesKeptAtDrawnSize()
    {
        QFETCH(qreal, ratio);
        QFETCH(QSize, avatar);
        QFETCH(QSize, activity);
        m_answers["/kwd/rooms/:var"]
            = Xml("<numeric-key><Room_ID>1</Room_ID><Room_Name>One</Room_Name></numeric-key>");
        m_answers["/kwd/room_members/:var"]
            = Xml(member(11, "online", base() + "/pictures/big.png", base() + "/pictures/big.png"));
        // The same 640×480 picture serves as both avatar and activity picture.
        m_answers["/pictures/big.png"] = Response { 200, Png(640, 480), "image/png", {} };
        // The scale is set before the load, so the pictures are made at that scale.
        m_api->SetPictureScale(ratio);
        signIn();
        m_api->GetTeams();
        QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));
        const RosterManager::ROSTER_ITEM m = m_api->Roster().GetMember(1, 11);
        QCOMPARE(m.avatar.size(), avatar);
        QCOMPARE(m.activityPicture.size(), activity);
        // Compared with PictureScale() rather than the row's ratio, since the 1.5 row expects 2x
        // sizes.
        QCOMPARE(m.activityPicture.devicePixelRatio(), m_api->PictureScale());
    }

    void decodedPictureAfterItsLoadIsDropped_data()
    {
        // Each row ends the load in a different way: by stopping the pictures, or by starting a
        // new load.
        QTest::addColumn<bool>("signOut"); // else a new roster load starts
        QTest::newRow("sign-out") << true;
        QTest::newRow("new roster load") << false;
    }

    void decodedPictureAfterItsLoadIsDropped()
    {
        QFETCH(bool, signOut);
        oneWorkingMember();
        // Right after the answer is handed to the decoder, the load it belongs to ends.
        bool ended = false;
        // The log line "Fill  pixmap" comes when the answer is handed to the decoder. Only its
        // first appearance triggers the end.
        connect(m_api.get(), &RestAPI::NetworkManagerLogSignal, this, [&](const QString &line) {
            if (line != QLatin1String("Fill  pixmap") || ended)
                return;
            ended = true;
            // Queued, so the load ends just after the current handler returns, while the decoding
            // is still under way.
            QMetaObject::invokeMethod(
                m_api.get(),
                [&] {
                    if (signOut)
                        m_api->StopPictures();
                    else
                        m_api->GetTeams();
                },
                Qt::QueuedConnection);
        });
        signIn();
        m_api->GetTeams();
        QVERIFY(QTest::qWaitFor([&] { return ended; }, 5000));
        if (signOut) {
            // Waits long enough for a decode result to arrive, had it not been dropped.
            QTest::qWait(300);
            QVERIFY(!m_rec->events.contains("ok 33"));
            QVERIFY(!m_rec->events.contains("ok 34"));
            // The dropped decode must not add the picture to the list, emit ok 33 or end the
            // chain.
            QVERIFY(!m_log.contains("Snapshot removed.Add to list"));
            QVERIFY(activityPicture(11).isNull());
        } else {
            // Only the new load's picture arrives, once.
            QVERIFY2(m_rec->waitFor("ok 34"), qPrintable(m_rec->events.join(", ")));
            QTest::qWait(200);
            // The first load's chain never finishes, so there is one ok 33 and one ok 34 across
            // both loads.
            QCOMPARE(m_rec->events.count("ok 33"), 1);
            QCOMPARE(m_rec->events.count("ok 34"), 1);
            // 3×4 is the default handler's picture, fetched by the new load.
            QCOMPARE(activityPicture(11).size(), QSize(3, 4));
        }
    }

    void clientsShareConnectionsNotCookies()
    {
        Response about = Xml("<About_Title>T</About_Title>");
        // The about answer sets a cookie for every path.
        about.headers = { { "Set-Cookie", "seen=1; Path=/" } };
        m_answers["/kwd/about/us/:var"] = about;
        // A second client on the same server, with its own recorder.
        RestAPI other("bob", "pw");
        Recorder otherRec(&other);
        const int connections = m_server.connections();
        m_api->GetAbout();
        QVERIFY(m_rec->waitFor("ok 35"));
        m_api->GetAbout();
        // Waits until both of the first client's answers have been recorded.
        QVERIFY(QTest::qWaitFor([&] { return m_rec->events.size() == 2; }, 5000));
        other.GetAbout();
        QVERIFY(otherRec.waitFor("ok 35"));
        const QList<CannedHttpServer::Request> requests = m_server.requests();
        QCOMPARE(requests.size(), 3);
        QVERIFY(requests.at(0).header("Cookie").isEmpty());
        // Only the first client's second request carries the cookie it got.
        QCOMPARE(requests.at(1).header("Cookie"), QByteArray("seen=1"));
        QVERIFY(requests.at(2).header("Cookie").isEmpty()); // the other client's own jar
        // All three requests, from both clients, use one new connection.
        QCOMPARE(m_server.connections() - connections, 1);
    }

    void metaTypesAreRegistered()
    {
        // Both types must be known by name to the meta-type system.
        QVERIFY(QMetaType::type("RestAPI::ApiState") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("RestAPI::SecurityUserInfo") != QMetaType::UnknownType);
        // A queued connection carries the state across the event loop.
        QSignalSpy spy(m_api.get(), &RestAPI::ApiDataError);
        QList<int> seen;
        // A queued connection copies its arguments through the meta-type system, so the state
        // arrives only if that type is registered.
        connect(
            m_api.get(), &RestAPI::ApiDataError, this,
            [&seen](RestAPI::ApiState s, QVariant) { seen << int(s); }, Qt::QueuedConnection);
        // GetTeams without signing in fails at once with LoginState.
        m_api->GetTeams(); // not signed in
        QVERIFY(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 1000));
        QCOMPARE(seen.first(), int(RestAPI::LoginState));
    }
};

KW_TEST_MAIN(TestRestApiAnswers)
#include "tst_restapianswers.moc"
