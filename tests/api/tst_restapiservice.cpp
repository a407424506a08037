// The API client against the reference service on loopback: sign-in, the roster chain with its
// picture queues, tools, uploads, refusals, the network-down path and certificate trust.
#include "apilogwriter.h"
#include "intervals.h"
#include "picturefetcher.h"
#include "pngbytes.h"
#include "referenceservice.h"
#include "restapi.h"
#include "settingsprovider.h"
#include "testmain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace {

using kwtest::ReferenceService;
using State = RestAPI::ApiState;

QByteArray Png()
{
    return kwtest::PngBytes(QSize(16, 8), Qt::blue);
}

} // namespace

class TestRestApiService : public QObject
{
    Q_OBJECT

private:
    ReferenceService m_service;
    std::unique_ptr<RestAPI> m_api;
    // One string per signal of the current client, in emission order; cleared by newClient and
    // after a successful signIn.
    QStringList m_events;
    QStringList m_log;
    // Never cleared, so the last test checks against everything the run produced, including
    // wrong-password digests.
    QStringList m_secrets; // hash keys and digests seen during the run

    // A client with its signals recorded; its log lines also go to the API log file.
    void newClient(const QString &login = ReferenceService::DemoLogin,
        const QString &password = ReferenceService::DemoPasswordText)
    {
        // Replacing m_api destroys the old client together with its connections, so its late
        // signals cannot reach m_events.
        m_events.clear();
        m_api = std::make_unique<RestAPI>(login, password);
        m_secrets << RestAPI::PasswordDigest(password);
        connect(m_api.get(), &RestAPI::ApiDataOk, this, [this](State s, const QVariant &v) {
            // Only a QString payload is appended; any other payload leaves the bare "ok N" or
            // "error N".
            m_events << QString("ok %1").arg(int(s))
                    + (v.type() == QVariant::String ? " " + v.toString() : QString());
        });
        connect(m_api.get(), &RestAPI::ApiDataError, this, [this](State s, const QVariant &v) {
            m_events << QString("error %1").arg(int(s))
                    + (v.type() == QVariant::String ? " " + v.toString() : QString());
        });
        connect(m_api.get(), &RestAPI::NetworkManagerLogSignal, this, [this](const QString &line) {
            m_log << line;
            ApiLogWriter::Write(line);
        });
    }

    bool waitFor(const QString &event, int timeoutMs = 15000)
    {
        const bool seen = QTest::qWaitFor([&] { return m_events.contains(event); }, timeoutMs);
        // On timeout the events so far are printed, to show where a chain stopped.
        if (!seen)
            qWarning() << "events so far:" << m_events;
        return seen;
    }

    bool signIn()
    {
        newClient();
        m_api->Login();
        // signIn counts "ok 21" as success. The hash key is then recorded as a secret and the
        // events cleared, so later checks start from an empty list.
        if (!waitFor("ok 21"))
            return false;
        m_secrets << m_api->GetSecurityUserInfo().hashKey;
        m_events.clear();
        return true;
    }

    QList<QJsonObject> requestsUnder(const QString &prefix) const
    {
        QList<QJsonObject> out;
        // A prefix match lets a whole folder such as /pictures/avatars/ be counted.
        for (const QJsonObject &entry : m_service.journal()) {
            if (entry.value("path").toString().startsWith(prefix))
                out << entry;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        RestAPI::SetOnlineTest({});
        QVERIFY2(m_service.start(), m_service.output().constData());
        // Points the client's settings at the service, including its authority file, before any
        // test builds a client.
        m_service.configureClient();
    }

    void init()
    {
        m_service.configureClient();
        QVERIFY(m_service.clearFaults());
        // Both must succeed, or the counts from the previous test would leak into this one.
        QVERIFY(m_service.clearJournal());
    }

    void cleanup()
    {
        m_api.reset();
        RestAPI::SetOnlineTest({});
    }

    void signInAccepted()
    {
        QVERIFY(signIn());
        const RestAPI::SecurityUserInfo me = m_api->GetSecurityUserInfo();
        QCOMPARE(me.memberId, ReferenceService::DemoMemberId);
        QVERIFY(!me.hashKey.isEmpty());
        QVERIFY(me.profilePictureUrl.isValid());
        QVERIFY(m_api->IsLoggedIn());
        // Exactly one login POST, whose body holds the login and the digest, never the plain
        // password.
        const QList<QJsonObject> sent = m_service.journal("/kwd/:var");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value("method").toString(), QString("POST"));
        QCOMPARE(sent.first().value("body").toString(),
            "login=dana&password=" + RestAPI::PasswordDigest("dana-pass"));
    }

    void signInRefused_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("faultStatus");
        QTest::addColumn<QString>("faultMessage");
        QTest::addColumn<QString>("event");
        // A wrong password is refused by the service itself. A fault's message becomes the
        // payload, and a 403 without a message gives -1.
        QTest::newRow("wrong password") << "nope" << 0 << ""
                                        << "error 21 Incorrect login or password";
        QTest::newRow("403 with message") << "dana-pass" << 403 << "Account locked"
                                          << "error 21 Account locked";
        QTest::newRow("403 without message") << "dana-pass" << 403 << ""
                                             << "error 21 -1";
        QTest::newRow("405") << "dana-pass" << 405 << "Not allowed"
                             << "error 21 Not allowed";
    }

    void signInRefused()
    {
        QFETCH(QString, password);
        QFETCH(int, faultStatus);
        QFETCH(QString, faultMessage);
        QFETCH(QString, event);
        if (faultStatus)
            QVERIFY(m_service.injectFault("/kwd/:var", faultStatus, faultMessage));
        newClient(ReferenceService::DemoLogin, password);
        m_api->Login();
        QVERIFY(waitFor(event));
        // The refusal must be the only event, with no retry and no second signal.
        QCOMPARE(m_events, QStringList({ event }));
        QVERIFY(!m_api->IsLoggedIn());
    }

    void rosterChain_data()
    {
        QTest::addColumn<bool>("needAvatars");
        QTest::addColumn<bool>("needScreenshots");
        QTest::newRow("avatars and activity pictures") << true << true;
        QTest::newRow("avatars only") << true << false;
        QTest::newRow("activity pictures only") << false << false;
    }

    void rosterChain()
    {
        QFETCH(bool, needAvatars);
        QFETCH(bool, needScreenshots);
        QVERIFY(signIn());
        m_api->SetNeedAvatars(needAvatars);
        m_api->SetNeedScreenshots(needScreenshots);
        m_api->GetTeams();
        // Activity pictures are fetched when screenshots are wanted, and also when avatars are
        // not. So the row with both flags false still waits for "ok 34".
        const bool pictures = needScreenshots || !needAvatars;
        QVERIFY(waitFor(pictures ? "ok 34" : "ok 27"));
        QTest::qWait(200);

        // Members: the last team first, then the others in list order.
        QList<QString> rooms;
        for (const QJsonObject &e : m_service.journal("/kwd/room_members/:var"))
            rooms << e.value("query").toString().section("Room_ID=", 1);
        // With teams 10, 20 and 30 listed, the last team's members are asked first.
        QCOMPARE(rooms, QList<QString>({ "30", "10", "20" }));

        const int avatars = requestsUnder("/pictures/avatars/").size();
        const int activity = requestsUnder("/pictures/activity/").size();
        // One "ok 23" and then one "ok 24" per team before "ok 25". After that there is one event
        // per picture request and a closing one for each picture kind, counted from the journal.
        QStringList expected = { "ok 23", "ok 24", "ok 24", "ok 24", "ok 25" };
        if (needAvatars) {
            QVERIFY(avatars > 0);
            for (int i = 0; i < avatars; ++i)
                expected << "ok 26";
            expected << "ok 27";
        } else {
            QCOMPARE(avatars, 0);
        }
        if (pictures) {
            QVERIFY(activity > 0);
            for (int i = 0; i < activity; ++i)
                expected << "ok 33";
            expected << "ok 34";
        } else {
            QCOMPARE(activity, 0);
        }
        QCOMPARE(m_events, expected);

        const QList<RosterManager::ROSTER_GROUP> groups = m_api->GetRosterGroups();
        QCOMPARE(groups.size(), 3);
        int withAvatar = 0, withActivity = 0, members = 0;
        for (const auto &g : groups) {
            QVERIFY(g.membersLoaded);
            for (const auto &m : g.members) {
                ++members;
                // Every member must carry the room of the group that holds it.
                QCOMPARE(m.roomId, g.roomId);
                withAvatar += m.avatar.isNull() ? 0 : 1;
                withActivity += m.activityPicture.isNull() ? 0 : 1;
            }
        }
        QVERIFY(members >= 12);
        // Each downloaded picture ends up on exactly one member.
        QCOMPARE(withAvatar, avatars);
        QCOMPARE(withActivity, activity);
    }

    void refusedMembersAnswerContinues()
    {
        QVERIFY(signIn());
        // Every member request is refused, yet the chain runs on to its final event.
        QVERIFY(m_service.injectFault("/kwd/room_members/:var", 403, "No access"));
        m_api->SetNeedAvatars(false);
        m_api->SetNeedScreenshots(false);
        m_api->GetTeams();
        QVERIFY(waitFor("ok 34"));
        // Only two "ok 24" come, because the refused team emits none.
        QCOMPARE(m_events.mid(0, 4), QStringList({ "ok 23", "ok 24", "ok 24", "ok 25" }));
        QCOMPARE(m_service.journal("/kwd/room_members/:var").size(), 3);
        const QList<RosterManager::ROSTER_GROUP> groups = m_api->GetRosterGroups();
        QCOMPARE(groups.size(), 3);
        QVERIFY(groups.last().membersLoaded);
        // The refused team is still marked as loaded, with no members, so the chain does not wait
        // for it.
        QVERIFY(groups.last().members.isEmpty()); // the refused team (asked first)
    }

    void avatarAnswerAfterNewTeamsRequest()
    {
        QVERIFY(signIn());
        m_api->SetNeedScreenshots(true);
        // Each avatar answer is held back for 1500 ms, while the refused reload starts 400 ms
        // after the members are loaded.
        QVERIFY(m_service.injectDelay("/pictures/avatars/*", 1500));
        bool asked = false;
        connect(m_api.get(), &RestAPI::ApiDataOk, this, [&](State s, const QVariant &) {
            if (s != RestAPI::UsersLoadedState || asked)
                return;
            // Guards against starting more than one reload.
            asked = true;
            // While the first avatar is on its way, a new load starts and is refused.
            QTimer::singleShot(400, this, [this] {
                QVERIFY(m_service.injectFault("/kwd/rooms/:var", 403, "Expired"));
                m_api->GetTeams();
            });
        });
        m_api->GetTeams();
        QVERIFY(waitFor("error 23 Expired"));
        QVERIFY(waitFor("ok 34"));
        const QStringList after = m_events.mid(m_events.indexOf("ok 25") + 1);
        // No avatar event may follow once the reload has started, though the closing avatar event
        // comes once.
        QVERIFY2(!after.contains("ok 26"), qPrintable(after.join(", ")));
        QCOMPARE(after.count("ok 27"), 1);
        // Avatars asked for ahead went out with the first (the refused load has none to ask).
        QVERIFY(!requestsUnder("/pictures/avatars/").isEmpty());
        QCOMPARE(requestsUnder("/pictures/activity/").size(), 0);
        // The refused reload leaves the client with no roster groups.
        QVERIFY(m_api->GetRosterGroups().isEmpty());
    }

    void toolsAndToolImages()
    {
        newClient();
        m_api->GetTeamWorkTools();
        QVERIFY(waitFor("ok 37"));
        // The list event comes first, then a single event once all tool images are in.
        QCOMPARE(m_events, QStringList({ "ok 36", "ok 37" }));
        const QList<RestAPI::TeamWorkTool> tools = m_api->GetTeamWorkToolsList();
        QVERIFY(!tools.isEmpty());
        // One image request per tool.
        QCOMPARE(requestsUnder("/pictures/tools/").size(), tools.size());
        for (const RestAPI::TeamWorkTool &tool : tools) {
            QVERIFY(tool.downloaded);
            QVERIFY(!tool.title.isEmpty());
            QVERIFY(tool.url.isValid());
            QVERIFY(!tool.image.isNull());
        }
    }

    void uploads_data()
    {
        QTest::addColumn<bool>("snap");
        QTest::addColumn<int>("team");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("refusal");
        // Team 999 makes the service answer Success 0, which the client turns into an error just
        // like a refused status.
        QTest::newRow("diary accepted") << false << 10 << "ok 29" << 0;
        QTest::newRow("diary, Success 0") << false << 999 << "error 29" << 0;
        QTest::newRow("diary refused 403") << false << 10 << "error 29" << 403;
        QTest::newRow("snap accepted") << true << 10 << "ok 30" << 0;
        QTest::newRow("snap, Success 0") << true << 999 << "error 30" << 0;
        QTest::newRow("snap refused 405") << true << 10 << "error 30" << 405;
    }

    void uploads()
    {
        QFETCH(bool, snap);
        QFETCH(int, team);
        QFETCH(QString, event);
        QFETCH(int, refusal);
        QVERIFY(signIn());
        if (refusal)
            QVERIFY(m_service.injectFault(
                snap ? "/kwd/screensnaps/:var" : "/kwd/diaries/:var", refusal, "Refused"));
        if (snap)
            m_api->UploadScreensnap("Snap & co", " ", 0, 0, "box", Png(), team, "A = B", 1, "");
        else
            m_api->UploadScreenshot(
                "Writing & testing", "Editor", 120, 30, "box", Png(), team, QTime(1, 2, 3));
        QVERIFY(QTest::qWaitFor([&] { return !m_events.isEmpty(); }, 15000));
        QVERIFY2(m_events.first().startsWith(event), qPrintable(m_events.join(", ")));
        // An accepted snap's payload holds a link containing "/s/".
        if (event == "ok 30")
            QVERIFY(m_events.first().contains("/s/"));
        const QList<QJsonObject> sent
            = m_service.journal(snap ? "/kwd/screensnaps/:var" : "/kwd/diaries/:var");
        QCOMPARE(sent.size(), 1);
        const QJsonObject headers = sent.first().value("headers").toObject();
        QVERIFY(headers.value("Content-Type")
                    .toString()
                    .endsWith("multipart/form-data; boundary=7db288ed04bc"));
    }

    void hungAnswerFails()
    {
        QVERIFY(signIn());
        // A 300 ms stall against a 3000 ms delay makes the client give up long before the answer.
        // The stall is restored once an event arrives.
        RestAPI::SetRequestStall(300);
        QVERIFY(m_service.injectDelay("/kwd/rooms/:var", 3000));
        m_api->GetTeams();
        QVERIFY(QTest::qWaitFor([&] { return !m_events.isEmpty(); }, 2500));
        RestAPI::SetRequestStall(Intervals::RequestStall);
        // The first event must be the teams error, with no payload.
        QCOMPARE(m_events.first(), QString("error 23"));
    }

    void networkDownSendsNothing()
    {
        QVERIFY(signIn());
        // Cleared after sign-in, so the sign-in request is not counted.
        QVERIFY(m_service.clearJournal());
        RestAPI::SetOnlineTest([] { return false; });
        m_api->UploadScreenshot("t", "w", 1, 1, "m", Png(), 10, QTime(0, 0));
        m_api->GetTeams();
        m_api->Login();
        // Each of the three calls fails at once with the same error, and the short wait shows
        // nothing reached the service.
        QCOMPARE(m_events, QStringList({ "error 28", "error 28", "error 28" }));
        QTest::qWait(200);
        QVERIFY(m_service.journal().isEmpty());
    }

    void untrustedCertificateIsRefused()
    {
        // An empty setting leaves only the system authorities, which do not include the service's.
        SettingsProvider::Instance()->SetValue("/service/CaCertificates", QString());
        newClient();
        m_api->Login();
        QVERIFY(waitFor("error 21"));
        QCOMPARE(m_events, QStringList({ "error 21" }));
        QVERIFY(!m_api->IsLoggedIn());
        // The refusal comes from the TLS layer, which the SSL error lines in the log show.
        QVERIFY(!m_log.filter("SSL error").isEmpty());

        // Trusted once its authority is configured.
        m_service.configureClient();
        QVERIFY(signIn());
    }

    // With an authorities file set, its authorities are the only ones trusted.
    void trustComesFromTheFileOnly_data()
    {
        QTest::addColumn<QStringList>("authorities"); // "own", "other"
        QTest::addColumn<bool>("trusted");
        QTest::newRow("the service's") << QStringList { "own" } << true;
        QTest::newRow("another service's") << QStringList { "other" } << false;
        QTest::newRow("both") << QStringList { "other", "own" } << true;
        QTest::newRow("none in the file") << QStringList() << false;
    }

    void trustComesFromTheFileOnly()
    {
        QFETCH(QStringList, authorities);
        QFETCH(bool, trusted);
        // Started once and kept for all rows; its authority differs from the main service's.
        static ReferenceService other; // its own authority, made when it starts
        if (!other.isRunning())
            QVERIFY2(other.start(), other.output().constData());

        QTemporaryDir dir;
        const QString path = dir.filePath("ca.pem");
        QByteArray pem;
        QList<QSslCertificate> expected;
        for (const QString &which : authorities) {
            QFile file(which == "own" ? m_service.caFile() : other.caFile());
            QVERIFY(file.open(QIODevice::ReadOnly));
            pem += file.readAll();
            // Certificates are expected in the order they appear in the file.
            expected += QSslCertificate::fromPath(file.fileName());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pem) == pem.size());
        file.close();
        SettingsProvider::Instance()->SetValue("/service/CaCertificates", path);

        // TrustedAuthorities must equal the file's certificates exactly. An empty file gives an
        // empty list and a failed login.
        QCOMPARE(RestAPI::TrustedAuthorities(), expected);
        m_log.clear();
        newClient();
        m_api->Login();
        QVERIFY(waitFor(trusted ? "ok 21" : "error 21"));
        // SSL error lines appear exactly when the service is not trusted.
        QCOMPARE(m_log.filter("SSL error").isEmpty(), trusted);
    }

    // Without a file the system's authorities are left to OpenSSL: none are read in here.
    void noFileTrustsTheSystemDefault()
    {
        SettingsProvider::Instance()->SetValue("/service/CaCertificates", QString());
        // Without a file, the list is whatever the default configuration already holds.
        QCOMPARE(RestAPI::TrustedAuthorities(),
            QSslConfiguration::defaultConfiguration().caCertificates());
    }

    // The trusted authorities are read once and again only when their file changes.
    void authoritiesFileChanges()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ca.pem");
        QVERIFY(QFile::copy(m_service.caFile(), path));
        // Gives the owner write access, so the rewrites below can succeed.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        SettingsProvider::Instance()->SetValue("/service/CaCertificates", path);
        QVERIFY(signIn());

        auto rewrite = [&path](const QByteArray &pem) {
            // past the interval in which the file is not looked at again
            QTest::qWait(1100);
            QFile file(path);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && file.write(pem) == pem.size();
        };
        QFile ca(m_service.caFile());
        QVERIFY(ca.open(QIODevice::ReadOnly));
        const QByteArray pem = ca.readAll();

        // an open connection does not outlive the trust it was made with
        QVERIFY(rewrite(QByteArray()));
        m_api->GetAbout();
        QVERIFY(waitFor("error 35"));
        QVERIFY(!m_log.filter("SSL error").isEmpty());

        // Restoring the authority makes the next request succeed again.
        QVERIFY(rewrite(pem));
        m_events.clear();
        m_api->GetAbout();
        QVERIFY(waitFor("ok 35"));
    }

    // The file is read again when its modification time changes, also at the same size; a
    // rewrite that leaves time and size as they were keeps what was read.
    void authoritiesFileSameSize_data()
    {
        QTest::addColumn<bool>("newTime");
        QTest::newRow("new modification time") << true;
        QTest::newRow("same modification time") << false;
    }

    void authoritiesFileSameSize()
    {
        QFETCH(bool, newTime);
        auto read = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QByteArray ca = read(m_service.caFile());
        // server.pem sits next to the authority file; it holds another certificate, so reading it
        // gives a different list.
        QByteArray server = read(QFileInfo(m_service.caFile()).dir().filePath("server.pem"));
        QVERIFY(!ca.isEmpty() && !server.isEmpty());
        // Text around the certificates is not read: both files padded to one size.
        const int size = qMax(ca.size(), server.size());
        ca += QByteArray(size - ca.size(), '\n');
        // Newlines between blocks are padding only, so both files end up the same size and only
        // the modification time can tell the rewrite.
        server += QByteArray(size - server.size(), '\n');

        QTemporaryDir dir;
        const QString path = dir.filePath("ca.pem");
        // A fixed time lets the second write repeat it exactly.
        const QDateTime first = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        auto write = [&path](const QByteArray &pem, const QDateTime &time) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && file.write(pem) == pem.size() && file.flush()
                && file.setFileTime(time, QFileDevice::FileModificationTime);
        };
        QVERIFY(write(ca, first));
        SettingsProvider::Instance()->SetValue("/service/CaCertificates", path);
        QCOMPARE(RestAPI::TrustedAuthorities(), QSslCertificate::fromData(ca));

        QTest::qWait(1100); // past the interval in which the file is not looked at again
        // With the same time and size the client keeps its earlier read, so the old authority is
        // still expected.
        QVERIFY(write(server, newTime ? first.addSecs(1) : first));
        QCOMPARE(RestAPI::TrustedAuthorities(), QSslCertificate::fromData(newTime ? server : ca));
    }

    // Pictures over TLS: the requests after the first are pipelined on the same connection in
    // one write, and all are answered; an untrusted certificate fails every one of them.
    void picturesOverTls_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("trusted") << true;
        QTest::newRow("untrusted") << false;
    }

    void picturesOverTls()
    {
        QFETCH(bool, trusted);
        PictureFetcher fetcher;
        fetcher.SetTls(
            trusted ? m_service.sslConfiguration() : QSslConfiguration::defaultConfiguration(), 1);
        QMap<int, QString> outcomes;
        QList<QSslError> errors;
        connect(&fetcher, &PictureFetcher::Answered, this,
            [&](int id, const PictureFetcher::Answer &answer) {
                outcomes[id]
                    = QString("%1 %2").arg(answer.status).arg(QString(answer.body.left(4).mid(1)));
            });
        connect(&fetcher, &PictureFetcher::Failed, this, [&](int id, int error, const QString &) {
            outcomes[id] = QString("failed %1").arg(error);
        });
        connect(&fetcher, &PictureFetcher::SslErrors, this,
            [&](const QUrl &, const QList<QSslError> &list) { errors += list; });
        auto fetch = [&](int first, int count) {
            QList<PictureFetcher::Request> requests;
            for (int id = first; id < first + count; ++id) {
                // ids cycle over three pictures: id 1 asks for 2.png and id 3 for 1.png.
                requests.append({ id,
                    QUrl(m_service.apiUrl() + QString("/pictures/avatars/%1.png").arg(id % 3 + 1)),
                    { { "User-Agent", "Mozilla/5.0" } } });
            }
            fetcher.Fetch(requests);
            // outcomes keeps growing across calls, so the target is first + count - 1: 1 after
            // fetch(1, 1) and 13 after fetch(2, 12).
            return QTest::qWaitFor([&] { return outcomes.size() == first + count - 1; }, 10000);
        };
        QVERIFY(fetch(1, 1));
        if (!trusted) {
            QCOMPARE(outcomes.values(),
                QStringList { QString("failed %1").arg(QNetworkReply::SslHandshakeFailedError) });
            QVERIFY(!errors.isEmpty());
            QVERIFY(requestsUnder("/pictures/avatars/").isEmpty());
            return;
        }
        QVERIFY(fetch(2, 12));
        // All 13 requests are answered, each with a PNG.
        QCOMPARE(outcomes.values(), QVector<QString>(13, "200 PNG").toList());
        QVERIFY(errors.isEmpty());
        const QList<QJsonObject> sent = requestsUnder("/pictures/avatars/");
        QCOMPARE(sent.size(), 13);
        // All 13 went over one connection.
        QCOMPARE(fetcher.OpenConnections(), 1);
    }

    void noSecretInTheApiLog()
    {
        QVERIFY(signIn());
        m_api->ChangeChatStatus(RosterManager::STATUS_DND);
        m_api->StartWork(QTime(8, 0, 0), 10);
        QVERIFY(waitFor("ok 41"));
        // An empty entry would be found in every text, and duplicates would only repeat checks.
        m_secrets.removeAll(QString());
        m_secrets.removeDuplicates();
        QVERIFY(m_secrets.size() >= 2);
        // Flushed so the file holds every line written so far before it is read.
        ApiLogWriter::Flush();
        QFile file(ApiLogWriter::FilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromLatin1(file.readAll());
        // The file must hold the posts made above, so an empty log cannot pass the check.
        QVERIFY(written.contains("Post query:"));
        for (const QString &secret : qAsConst(m_secrets)) {
            QVERIFY2(!written.contains(secret), qPrintable(secret));
            for (const QString &line : qAsConst(m_log))
                QVERIFY2(!line.contains(secret), qPrintable(line));
        }
    }
};

KW_TEST_MAIN(TestRestApiService)
#include "tst_restapiservice.moc"
