/*
 * Holds the service's members, teams, tools, sign-in sessions, injected faults and upload counters
 * behind one mutex, and fills them from a JSON seed. A seed comes from a file, from the bundled
 * demo resource when no path is given, or from generatedSeed. loadSeedData checks everything into
 * local containers and swaps them in under the lock only at the end, so a rejected seed leaves the
 * previous state as it was. Reads return copies, and member changes go through updateMember, which
 * locks, finds the member and applies a lambda.
 */
#include "servicestate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <malloc.h>

#include <algorithm>

// Registers the compiled-in resources named service. The constructor calls it, and demoSeed can
// find its file only after registration.
static void initServiceResources()
{
    Q_INIT_RESOURCE(service);
}

ServiceState::ServiceState()
{
    initServiceResources();
}

QByteArray ServiceState::demoSeed()
{
    // A missing resource returns empty bytes, which loadSeedData then rejects as not a JSON
    // object.
    QFile file(QStringLiteral(":/service/demoseed.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool ServiceState::loadSeed(const QString &path, QString *error)
{
    QByteArray data;
    // An empty path selects the bundled demo seed instead of a file.
    if (path.isEmpty()) {
        data = demoSeed();
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
            return false;
        }
        data = file.readAll();
    }
    return loadSeedData(data, error);
}

QByteArray ServiceState::generatedSeed(int teams, int membersPerTeam)
{
    // The status is picked by id modulo 4, so "online" comes up twice as often as each other
    // status.
    static const char *const statuses[] = { "online", "do not disturb", "online", "offline" };
    // Member 1 heads the list and joins every team, so each team ends up with membersPerTeam
    // members in all.
    QJsonArray members { QJsonObject { { "id", 1 }, { "login", "bench" },
        { "password", "bench-pass" }, { "userName", "bench" }, { "firstName", "Bench" },
        { "lastName", "Member" }, { "chatStatus", "online" }, { "memo", "" },
        { "timeText", "0:00" }, { "lastWork", "2024-05-03 09:00" } } };
    QJsonArray teamList;
    int nextId = 2;
    for (int t = 1; t <= teams; ++t) {
        // Team ids run 10, 20, 30 and so on, while member ids keep counting across teams from 2.
        const int teamId = 10 * t;
        QJsonArray ids { 1 };
        for (int i = 1; i < membersPerTeam; ++i, ++nextId) {
            const QString login = QStringLiteral("member%1").arg(nextId);
            const QString status = QLatin1String(statuses[nextId % 4]);
            // Only even ids that are not offline track time, each tied to the team it was
            // generated for. Id 2 gets statuses[2], online, and tracks; id 3 gets offline.
            const bool tracking = status != QLatin1String("offline") && nextId % 2 == 0;
            // timeText is id % 9 hours and id % 60 minutes padded to two digits, so id 75 gives
            // 3:15. Every seventh id has no picture.
            QJsonObject m { { "id", nextId }, { "login", login },
                { "password", login + QStringLiteral("-pass") }, { "userName", login },
                { "firstName", QStringLiteral("Member") },
                { "lastName", QStringLiteral("No. %1").arg(nextId) }, { "chatStatus", status },
                { "memo", QStringLiteral("Task %1 of team %2").arg(i).arg(t) },
                { "timeText",
                    QStringLiteral("%1:%2")
                        .arg(nextId % 9)
                        .arg(nextId % 60, 2, 10, QLatin1Char('0')) },
                { "lastWork", "2024-05-03 08:30" }, { "picture", nextId % 7 != 0 },
                { "tracking", tracking } };
            if (tracking)
                m.insert("trackingTeam", teamId);
            members.append(m);
            ids.append(nextId);
        }
        teamList.append(QJsonObject { { "id", teamId },
            { "name", QStringLiteral("Team %1").arg(t) },
            { "description", QStringLiteral("Generated team %1").arg(t) }, { "members", ids } });
    }
    // Tools are copied from the demo seed, so a generated seed has the same tool list.
    const QJsonObject root { { "members", members }, { "teams", teamList },
        { "tools", QJsonDocument::fromJson(demoSeed()).object().value("tools") } };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool ServiceState::loadSeedData(const QByteArray &data, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    // Malformed JSON fails here, and so does a top-level array.
    if (!doc.isObject()) {
        *error = QStringLiteral("seed is not a JSON object: %1").arg(parseError.errorString());
        return false;
    }
    const QJsonObject root = doc.object();

    QMap<int, Member> members;
    QSet<QString> logins;
    QSet<QString> userNames;
    // A missing or non-array "members" or "teams" yields none. Entries are checked in order, and
    // the first problem ends the load with an error naming it.
    for (const QJsonValue &value : root.value("members").toArray()) {
        const QJsonObject o = value.toObject();
        Member m;
        m.id = o.value("id").toInt();
        m.login = o.value("login").toString();
        m.password = o.value("password").toString();
        // Defaults: userName falls back to the login, chatStatus to offline, timeText to 0:00,
        // picture to true and tracking to false.
        m.userName = o.value("userName").toString(m.login);
        m.firstName = o.value("firstName").toString();
        m.lastName = o.value("lastName").toString();
        m.chatStatus = o.value("chatStatus").toString("offline");
        m.memo = o.value("memo").toString();
        m.timeText = o.value("timeText").toString("0:00");
        m.lastWork = o.value("lastWork").toString();
        m.hasPicture = o.value("picture").toBool(true);
        m.tracking = o.value("tracking").toBool(false);
        m.trackingTeam = o.value("trackingTeam").toInt();
        if (m.id < 1 || m.login.isEmpty() || m.password.isEmpty() || m.userName.isEmpty()) {
            *error = QStringLiteral("member %1 needs an id above 0, a login, a password and a "
                                    "user name")
                         .arg(m.id);
            return false;
        }
        if (!isValidChatStatus(m.chatStatus)) {
            *error = QStringLiteral("member %1 has an unknown chat status \"%2\"")
                         .arg(m.id)
                         .arg(m.chatStatus);
            return false;
        }
        // User names are compared in lower case, so two that differ only in case are refused, in
        // line with memberByUserName's case-insensitive search. Logins must differ exactly.
        if (members.contains(m.id) || logins.contains(m.login)
            || userNames.contains(m.userName.toLower())) {
            *error = QStringLiteral("member %1: id, login or user name used twice").arg(m.id);
            return false;
        }
        logins.insert(m.login);
        userNames.insert(m.userName.toLower());
        members.insert(m.id, m);
    }

    QList<Team> teams;
    for (const QJsonValue &value : root.value("teams").toArray()) {
        const QJsonObject o = value.toObject();
        Team t;
        t.id = o.value("id").toInt();
        t.name = o.value("name").toString();
        t.description = o.value("description").toString();
        for (const QJsonValue &id : o.value("members").toArray()) {
            // Team members are checked against the members read above, so every id must belong to
            // a seeded member. A repeated id within one team is kept twice.
            if (!members.contains(id.toInt())) {
                *error
                    = QStringLiteral("team %1 names unknown member %2").arg(t.id).arg(id.toInt());
                return false;
            }
            t.members.append(id.toInt());
        }
        // This check comes after the member list, so an unknown member is reported first even for
        // a team that also lacks a name.
        if (t.id < 1 || t.name.isEmpty()) {
            *error = QStringLiteral("a team needs an id above 0 and a name");
            return false;
        }
        teams.append(t);
    }

    QList<Tool> tools;
    for (const QJsonValue &value : root.value("tools").toArray()) {
        const QJsonObject o = value.toObject();
        Tool tool { o.value("key").toString(), o.value("title").toString(),
            o.value("path").toString() };
        // A tool without a key is dropped without failing the load.
        if (!tool.key.isEmpty())
            tools.append(tool);
    }

    // The lock is taken only to swap in the checked data. Clearing the sessions means every key
    // issued earlier has to sign in again.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_members = members;
    m_teams = teams;
    m_tools = tools;
    m_sessions.clear();
    return true;
}

QString ServiceState::md5Hex(const QString &text)
{
    // The Latin-1 conversion turns characters outside Latin-1 into question marks before hashing.
    // The hex digest is lower case.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

bool ServiceState::isValidChatStatus(const QString &status)
{
    return status == QLatin1String("online") || status == QLatin1String("do not disturb")
        || status == QLatin1String("offline");
}

std::optional<QString> ServiceState::signIn(
    const QString &login, const QString &passwordDigest, Member *member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Member &m : qAsConst(m_members)) {
        if (m.login != login)
            continue;
        // The caller passes an MD5 hex digest of the password, compared in lower case. The first
        // member with the login decides, so a wrong digest ends the search with no session.
        if (md5Hex(m.password) != passwordDigest.toLower())
            return std::nullopt;
        QByteArray raw(16, Qt::Uninitialized);
        // Four 32-bit words of system randomness fill the 16 bytes, giving a 32-character hex key.
        // Each sign-in adds a new key, and earlier keys stay valid.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), 4);
        const QString key = QString::fromLatin1(raw.toHex());
        m_sessions.insert(key, m.id);
        if (member)
            *member = m;
        return key;
    }
    return std::nullopt;
}

std::optional<ServiceState::Member> ServiceState::memberForKey(const QString &hashKey) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.constFind(hashKey);
    // An empty key never finds a session.
    if (hashKey.isEmpty() || it == m_sessions.constEnd())
        return std::nullopt;
    return m_members.value(it.value());
}

std::optional<ServiceState::Member> ServiceState::member(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_members.contains(id))
        return std::nullopt;
    return m_members.value(id);
}

std::optional<ServiceState::Member> ServiceState::memberByLogin(const QString &login) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Member &m : m_members)
        if (m.login == login)
            return m;
    return std::nullopt;
}

std::optional<ServiceState::Member> ServiceState::memberByUserName(const QString &userName) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A linear search that ignores case, unlike memberByLogin, which needs an exact match.
    for (const Member &m : m_members)
        if (m.userName.compare(userName, Qt::CaseInsensitive) == 0)
            return m;
    return std::nullopt;
}

QList<ServiceState::Team> ServiceState::teamsOf(int memberId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<Team> result;
    for (const Team &t : m_teams)
        if (t.members.contains(memberId))
            result.append(t);
    return result;
}

std::optional<ServiceState::Team> ServiceState::team(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Team &t : m_teams)
        if (t.id == id)
            return t;
    return std::nullopt;
}

QList<ServiceState::Member> ServiceState::membersOf(int teamId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<Member> result;
    // Members come back in the team's listed order, repeats included.
    for (const Team &t : m_teams) {
        if (t.id != teamId)
            continue;
        for (int id : t.members)
            result.append(m_members.value(id));
    }
    return result;
}

QList<ServiceState::Member> ServiceState::allMembers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_members.values();
}

QList<ServiceState::Tool> ServiceState::tools() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tools;
}

template <typename Change> bool ServiceState::updateMember(int memberId, Change change)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_members.find(memberId);
    if (it == m_members.end())
        return false;
    change(it.value());
    return true;
}

bool ServiceState::setChatStatus(int memberId, const QString &status)
{
    // An unknown status is refused before the lock is taken, and the member stays unchanged.
    return isValidChatStatus(status)
        && updateMember(memberId, [&](Member &m) { m.chatStatus = status; });
}

bool ServiceState::setMemo(int memberId, const QString &memo)
{
    return updateMember(memberId, [&](Member &m) { m.memo = memo; });
}

bool ServiceState::setTracking(int memberId, bool tracking, int teamId, const QString &lastWork)
{
    // Turning tracking off sets trackingTeam to 0 whatever teamId says. An empty lastWork keeps
    // the previous value.
    return updateMember(memberId, [&](Member &m) {
        m.tracking = tracking;
        m.trackingTeam = tracking ? teamId : 0;
        if (!lastWork.isEmpty())
            m.lastWork = lastWork;
    });
}

bool ServiceState::setTimeText(int memberId, const QString &timeText)
{
    return updateMember(memberId, [&](Member &m) { m.timeText = timeText; });
}

void ServiceState::addFault(const Fault &fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.append(fault);
}

void ServiceState::clearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.clear();
}

std::optional<ServiceState::Fault> ServiceState::takeFault(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < m_faults.size(); ++i) {
        Fault &f = m_faults[i];
        const bool prefix = f.path.endsWith(QLatin1Char('*'));
        const bool match = prefix ? path.startsWith(f.path.chopped(1)) : path == f.path;
        if (!match)
            continue;
        const Fault result = f;
        // count is the number of remaining uses. The returned copy carries the count from before
        // the decrement, and the fault is removed once the count reaches 0 or less, so a count of
        // 1 serves one match.
        if (--f.count <= 0)
            m_faults.removeAt(i);
        return result;
    }
    return std::nullopt;
}

void ServiceState::setLastDiaryImage(int memberId, const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastDiary.insert(memberId, path);
}

QString ServiceState::lastDiaryImage(int memberId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastDiary.value(memberId);
}

void ServiceState::uploadStored(qint64 heapGrowth)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_uploadsStored;
    // Keeps the largest heap growth any single upload reported, next to the running count.
    m_uploadHeapGrowthPeak = std::max(m_uploadHeapGrowthPeak, heapGrowth);
}

qint64 ServiceState::heapInUse()
{
    // Sums the bytes in allocated ordinary heap blocks and the bytes in separately mapped large
    // blocks, as reported by glibc's mallinfo2.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

QJsonObject ServiceState::toJson() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray members;
    for (const Member &m : m_members) {
        // Passwords and sessions are left out, and faults appear only as their count.
        members.append(QJsonObject { { "id", m.id }, { "login", m.login },
            { "userName", m.userName }, { "firstName", m.firstName }, { "lastName", m.lastName },
            { "chatStatus", m.chatStatus }, { "memo", m.memo }, { "timeText", m.timeText },
            { "lastWork", m.lastWork }, { "picture", m.hasPicture }, { "tracking", m.tracking },
            { "trackingTeam", m.trackingTeam } });
    }
    QJsonArray teams;
    for (const Team &t : m_teams) {
        QJsonArray ids;
        for (int id : t.members)
            ids.append(id);
        teams.append(QJsonObject { { "id", t.id }, { "name", t.name },
            { "description", t.description }, { "members", ids } });
    }
    return QJsonObject { { "members", members }, { "teams", teams }, { "faults", m_faults.size() },
        { "uploads",
            QJsonObject {
                { "stored", m_uploadsStored }, { "heapGrowthPeak", m_uploadHeapGrowthPeak } } },
        { "heapInUse", heapInUse() } };
}
