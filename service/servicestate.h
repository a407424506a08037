#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

#include <mutex>
#include <optional>

// Everything the service knows: members, teams, sign-in sessions and pending faults.
// Shared by the HTTP threads and the Qt thread; every public call takes the one mutex.
class ServiceState
{
public:
    struct Member
    {
        int id = 0;
        QString login;
        QString password;
        QString userName;
        QString firstName;
        QString lastName;
        QString chatStatus = QStringLiteral("offline");
        QString memo;
        QString timeText;
        QString lastWork;
        bool hasPicture = true;
        bool tracking = false;
        int trackingTeam = 0;
    };

    struct Team
    {
        int id = 0;
        QString name;
        QString description;
        QList<int> members;
    };

    struct Tool
    {
        QString key;
        QString title;
        QString url;
    };

    // A fault answered instead of (or before) the normal answer for the next requests to a path.
    struct Fault
    {
        QString path; // exact path, or a prefix when it ends in "*"
        int count = 1;
        int status = 0; // 0: keep the normal status
        bool hasMessage = false;
        QString message;
        bool malformed = false;
        int delayMs = 0;
        bool drop = false;
    };

    ServiceState();

    // Loads a seed file (JSON); an empty path loads the built-in demo seed.
    bool loadSeed(const QString &path, QString *error);
    bool loadSeedData(const QByteArray &data, QString *error);
    static QByteArray demoSeed();
    // A seed of `teams` teams with `membersPerTeam` members each (the demo tools): the member
    // "bench" (password "bench-pass", id 1) is in every team, the others in one team each.
    static QByteArray generatedSeed(int teams, int membersPerTeam);

    // Sign-in by login and password digest; returns the new hash key or nothing.
    std::optional<QString> signIn(
        const QString &login, const QString &passwordDigest, Member *member);
    std::optional<Member> memberForKey(const QString &hashKey) const;
    std::optional<Member> member(int id) const;
    std::optional<Member> memberByLogin(const QString &login) const;
    std::optional<Member> memberByUserName(const QString &userName) const;
    QList<Team> teamsOf(int memberId) const;
    std::optional<Team> team(int id) const;
    QList<Member> membersOf(int teamId) const;
    QList<Member> allMembers() const;
    QList<Tool> tools() const;

    bool setChatStatus(int memberId, const QString &status);
    bool setMemo(int memberId, const QString &memo);
    // lastWork (empty: unchanged) is the "last worked" text
    bool setTracking(int memberId, bool tracking, int teamId, const QString &lastWork);
    bool setTimeText(int memberId, const QString &timeText);

    void addFault(const Fault &fault);
    void clearFaults();
    // Takes one use of the first fault that matches the path.
    std::optional<Fault> takeFault(const QString &path);

    // Last stored diary image of a member (for the activity picture), if any.
    void setLastDiaryImage(int memberId, const QString &path);
    QString lastDiaryImage(int memberId) const;

    // Every stored upload with how much the heap grew from the start of its request to its
    // storing; uploads are spooled to disk, so this stays far below their size.
    void uploadStored(qint64 heapGrowth);
    // Bytes the allocator has handed out and not got back, over all threads.
    static qint64 heapInUse();

    QJsonObject toJson() const;

    static QString md5Hex(const QString &text);
    static bool isValidChatStatus(const QString &status);

private:
    template <typename Change> bool updateMember(int memberId, Change change);

    mutable std::mutex m_mutex;
    QMap<int, Member> m_members;
    QList<Team> m_teams;
    QList<Tool> m_tools;
    QHash<QString, int> m_sessions;
    QVector<Fault> m_faults;
    QHash<int, QString> m_lastDiary;
    qint64 m_uploadsStored = 0;
    qint64 m_uploadHeapGrowthPeak = 0;
};
