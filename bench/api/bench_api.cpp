// Benchmarks of the API client: reading a members answer of 1000 members, loading a roster of
// 20 teams x 50 members (with its avatars and activity pictures) from the reference service, and
// the CPU time of each minute's refresh of that roster (whole process and GUI thread), with the
// API log written as the program writes it.
// Run: bench_api (KW_BUILD_DIR must name the build folder for the service program).
#include "apilogwriter.h"
#include "referenceservice.h"
#include "restapi.h"
#include "rostermanager.h"
#include "settingsprovider.h"
#include "testmain.h"
#include "xmlanswerreader.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include <ctime>
#include <sys/resource.h>

namespace {

// Builds an answer of `count` numeric-key items, numbered from 1, each with every field the parse
// below reads. Every item has an activity picture, so every member counts as working.
QString MembersAnswer(int count)
{
    QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response>";
    for (int i = 1; i <= count; ++i) {
        xml += QString("<numeric-key><Member_ID>%1</Member_ID><Member_NameF>First%1</Member_NameF>"
                       "<Member_NameL>Last</Member_NameL><Member_Username>user%1</Member_Username>"
                       "<Contractor_Memo>Working on item %1</Contractor_Memo>"
                       "<Contractor_Time>1:23</Contractor_Time>"
                       "<Member_ChatStatus>online</Member_ChatStatus>"
                       "<Contractor_ActivityPicture>https://127.0.0.1/pictures/activity/%1.png"
                       "</Contractor_ActivityPicture><Member_ProfilePicture>"
                       "https://127.0.0.1/pictures/avatars/%1.png</Member_ProfilePicture>"
                       "</numeric-key>")
                   .arg(i);
    }
    return xml + "</response>";
}

// 20 teams of 50 members; member 1 ("dana") is in every team and signs in.
QString WriteSeed(const QString &folder)
{
    QJsonArray members, teams;
    // Member ids run from 1 to 981: dana plus 49 members of their own for each of the 20 teams.
    // The roster therefore lists 20 x 50 = 1000 entries although only 981 members exist.
    for (int id = 1; id <= 20 * 49 + 1; ++id) {
        const QString login = id == 1 ? QString("dana") : QString("m%1").arg(id);
        members.append(
            QJsonObject { { "id", id }, { "login", login }, { "password", login + "-pass" },
                { "userName", login }, { "firstName", QString("First%1").arg(id) },
                { "lastName", "Last" }, { "chatStatus", id % 3 ? "online" : "offline" },
                { "memo", "Working" }, { "timeText", "1:00" }, { "lastWork", "2024-05-02 17:40" },
                { "picture", true }, { "tracking", id % 2 == 0 }, { "trackingTeam", 1 } });
    }
    for (int t = 0; t < 20; ++t) {
        QJsonArray ids { 1 };
        // Team t takes ids 2 + 49t through 50 + 49t after dana. For example, team 0 gets 2..50 and
        // team 19 gets 933..981, so id 1 is the only one the teams share.
        for (int k = 0; k < 49; ++k)
            ids.append(2 + t * 49 + k);
        teams.append(QJsonObject { { "id", t + 1 }, { "name", QString("Team %1").arg(t + 1) },
            { "description", "Bench" }, { "members", ids } });
    }
    // The seed goes into the caller's temporary folder, and its path is handed to the service's
    // start.
    const QString path = folder + "/seed.json";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(
        QJsonObject { { "members", members }, { "teams", teams }, { "tools", QJsonArray() } })
                   .toJson());
    return path;
}

// Runs the event loop until the state arrives (QTest::qWaitFor would sleep between rounds).
bool WaitForState(RestAPI &api, RestAPI::ApiState state, int timeoutMs)
{
    QEventLoop loop;
    bool seen = false;
    // The loop is the connection's context, so the connection is removed when the loop is
    // destroyed on return. Later emissions then never touch these dead locals.
    QObject::connect(&api, &RestAPI::ApiDataOk, &loop, [&](RestAPI::ApiState s, const QVariant &) {
        if (s == state) {
            seen = true;
            loop.quit();
        }
    });
    // On timeout the loop quits with `seen` still false, and the callers turn that into a failed
    // check.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return seen;
}

double ProcessCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Adds user and system time, so the work the kernel does for the process counts too.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU time of the calling thread (the GUI thread here).
double ThreadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Sorts a copy and reports whole milliseconds. The median is the element at size / 2: the middle
// of an odd count, or the upper middle of an even one (4 values give index 2). Callers always pass
// at least one value.
QString Spread(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return QString("min %1 / median %2 / max %3 ms")
        .arg(values.first() * 1000, 0, 'f', 0)
        .arg(values.at(values.size() / 2) * 1000, 0, 'f', 0)
        .arg(values.last() * 1000, 0, 'f', 0);
}

} // namespace

class BenchApi : public QObject
{
    Q_OBJECT

private slots:
    void parseMembers1000()
    {
        // The answer is built once, outside the measured block, so only the reading and the roster
        // building are timed.
        const QString answer = MembersAnswer(1000);
        const QString item = "numeric-key";
        // QBENCHMARK may run the block several times. A new roster on each pass keeps the count at
        // 1000 for the check below.
        QBENCHMARK
        {
            RosterManager roster;
            RosterManager::ROSTER_GROUP team;
            team.roomId = 1;
            roster.AppendGroup(team);
            const XmlAnswerReader reader(answer);
            const int n = reader.count(item);
            for (int i = 0; i < n; ++i) {
                RosterManager::ROSTER_ITEM m;
                m.memberId = reader.item(item, "Member_ID", i).toInt();
                m.fullName = reader.item(item, "Member_NameF", i).toString() + ' '
                    + reader.item(item, "Member_NameL", i).toString();
                m.userName = reader.item(item, "Member_Username", i).toString();
                m.memo = reader.item(item, "Contractor_Memo", i).toString();
                m.timeText = reader.item(item, "Contractor_Time", i).toString();
                const QString activity
                    = reader.item(item, "Contractor_ActivityPicture", i).toString();
                const QString status = reader.item(item, "Member_ChatStatus", i).toString();
                QUrl(reader.item(item, "Member_ProfilePicture", i).toString());
                m.isWorking = !activity.isEmpty();
                m.status = RosterManager::StatusFromText(status, m.isWorking);
                // Every member goes into group 1, the only group appended above.
                roster.AddMember(1, m);
            }
            QCOMPARE(roster.GetGroup(1).members.size(), 1000);
        }
    }

    void loadRoster20x50()
    {
        QTemporaryDir dir;
        kwtest::ReferenceService service;
        QVERIFY(service.start(WriteSeed(dir.path())));
        service.configureClient();

        QList<qint64> usersLoaded, avatarsLoaded, picturesLoaded;
        // Three runs, each with a new client object that signs in again.
        for (int run = 0; run < 3; ++run) {
            RestAPI api("dana", "dana-pass");
            QList<int> states;
            connect(&api, &RestAPI::ApiDataOk, this,
                [&states](RestAPI::ApiState s, const QVariant &) { states << int(s); });
            api.Login();
            QVERIFY(QTest::qWaitFor([&] { return states.contains(21); }, 10000));
            // The timer starts just before GetTeams, so sign-in is left out. The two marks stay 0
            // if their state never arrives.
            QElapsedTimer timer;
            qint64 t25 = 0, t27 = 0;
            // The sender `api` ends with the run, which removes this connection, so the lambda's
            // references never outlive this run's locals.
            connect(&api, &RestAPI::ApiDataOk, this, [&](RestAPI::ApiState s, const QVariant &) {
                if (s == RestAPI::UsersLoadedState)
                    t25 = timer.elapsed();
                if (s == RestAPI::AvatarsLoadedState)
                    t27 = timer.elapsed();
            });
            timer.start();
            api.GetTeams();
            // Snapshots loaded is the last mark; the time to it is the activity-pictures figure.
            QVERIFY(WaitForState(api, RestAPI::SnapshotsLoadedState, 120000));
            usersLoaded << t25;
            avatarsLoaded << t27;
            picturesLoaded << timer.elapsed();
            int members = 0;
            for (const auto &g : api.GetRosterGroups())
                members += g.members.size();
            // 1000 is the sum over the teams, with dana counted once in each of the 20.
            QCOMPARE(members, 1000);
        }
        // With three runs, this is the second of the sorted values.
        auto median = [](QList<qint64> v) {
            std::sort(v.begin(), v.end());
            return v.at(v.size() / 2);
        };
        qInfo("roster 20 teams x 50 members, median of 3 runs: members loaded %lld ms, "
              "avatars (1000) loaded %lld ms, activity pictures loaded %lld ms",
            median(usersLoaded), median(avatarsLoaded), median(picturesLoaded));
    }

    // What the roster timer costs every minute: teams, members and activity pictures again.
    void refreshCpu20x50()
    {
        QTemporaryDir dir;
        kwtest::ReferenceService service;
        QVERIFY(service.start(WriteSeed(dir.path())));
        service.configureClient();
        // Points the API log into the temporary folder, away from the user's own logs.
        SettingsProvider::Instance()->SetValue("/logging/LogLocation", dir.filePath("logs"));
        RestAPI api("dana", "dana-pass");
        int lines = 0;
        // Each network log line is counted and written through the same masking writer, so the CPU
        // figures include the logging.
        connect(&api, &RestAPI::NetworkManagerLogSignal, this, [&lines](const QString &line) {
            ++lines;
            ApiLogWriter::WriteMasked(line); // as the client writes them
        });
        api.Login();
        QVERIFY(WaitForState(api, RestAPI::LoginState, 10000));

        // The first load also fetches the avatars, so it is measured apart from the refreshes.
        double process = ProcessCpuSeconds();
        double gui = ThreadCpuSeconds();
        api.GetTeams();
        QVERIFY(WaitForState(api, RestAPI::SnapshotsLoadedState, 180000));
        qInfo("first load with avatars and pictures: %.0f ms CPU, GUI thread %.0f ms",
            (ProcessCpuSeconds() - process) * 1000, (ThreadCpuSeconds() - gui) * 1000);

        // KW_BENCH_REFRESHES sets the number of refreshes when it holds a positive number. When it
        // is unset, zero or not a number, 3 are run, so runs is never 0 in the divisions below.
        const int runs = qEnvironmentVariableIntValue("KW_BENCH_REFRESHES") > 0
            ? qEnvironmentVariableIntValue("KW_BENCH_REFRESHES")
            : 3;
        QList<double> processTimes, guiTimes;
        // The line count and the log size start after the first load, so the per-refresh figures
        // hold only the refreshes.
        lines = 0;
        // Flushing first puts the buffered lines into the file, so the starting size already
        // includes them.
        ApiLogWriter::Flush();
        const qint64 logBefore = QFileInfo(ApiLogWriter::FilePath()).size();
        // The process clock covers every thread of this process, while the thread clock covers
        // only this one.
        for (int run = 0; run < runs; ++run) {
            process = ProcessCpuSeconds();
            gui = ThreadCpuSeconds();
            api.SetNeedScreenshots(true);
            api.GetTeams();
            QVERIFY(WaitForState(api, RestAPI::SnapshotsLoadedState, 180000));
            processTimes << ProcessCpuSeconds() - process;
            guiTimes << ThreadCpuSeconds() - gui;
        }
        qInfo("refresh of 20 x 50 with activity pictures, %d runs: CPU %s; GUI thread %s", runs,
            qPrintable(Spread(processTimes)), qPrintable(Spread(guiTimes)));
        // Flushes again, so the size after the refreshes counts all of their lines.
        ApiLogWriter::Flush();
        // The log's size limit may have emptied it meanwhile; then the figure says so.
        const qint64 logBytes = QFileInfo(ApiLogWriter::FilePath()).size() - logBefore;
        // Integer averages over the runs. For example, 3 runs that add 90,000 bytes give 30,000
        // per refresh; -1 marks a log that shrank.
        qInfo("API log: %d lines, %lld bytes per refresh", lines / runs,
            logBytes < 0 ? -1 : logBytes / runs);
    }
};

KW_TEST_MAIN(BenchApi)
#include "bench_api.moc"
