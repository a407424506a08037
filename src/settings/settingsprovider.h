#pragma once

#include <QColor>
#include <QDate>
#include <QObject>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>
#include <vector>

// The client's persistent per-user settings. Every key is declared once, in the table of
// settingsprovider.cpp; loading, saving, the first run and the resets are driven by it.
class SettingsProvider : public QObject
{
    Q_OBJECT

public:
    struct MEMO_ENTRY
    {
        QString memo;
        QString company;
    };

    // One roster or chat font: family, point size, bold, italic and (where used) colour.
    struct FONT_SETTINGS
    {
        QString name;
        int size = 0;
        bool bold = false;
        bool italic = false;
        QColor color;
    };

    enum HOTKEY {
        HotKeyOpenTeamRoom,
        HotKeyOpenPreferences,
        HotKeyOpenMemo,
        HotKeyStopTrackingTime,
        HotKeyStartTrackingTime,
        HotKeyLastSnapshot,
        HotKeySnapAllDesktop,
        HotKeySnapActiveWindow,
        HotKeySnap1Display,
        HotKeySnap2Display,
        HotKeySnap3Display,
        HotKeyCount
    };

    struct SETTINGS
    {
        QRect windowGeometry;
        int remindMode = 0;
        QString prevMemo;
        bool runAtStartup = false;
        bool signInAtRun = false;
        bool confirmAtExit = false;
        bool openTeamRoomOrWorkWithTrackingTime = false;
        bool setReminderOnStop = false;
        bool stopWhileComputerIsLocked = false;
        int stopReminderType = 0;
        int stopReminderTimeout = 0;
        int memoReminderType = 0;
        int memoReminderDelay = 0;
        bool memoEnterAction = false;
        bool keepPrevMemo = false;
        int keepMemoCount = 0;
        bool enableSnapshots = false;
        int popupTimeout = 0;
        int soundMode = 0;
        QString ownSoundPath;
        bool startMinimized = false;
        bool displayWarnings = false;
        bool setMyChatStatusToPrivateWhenStop = false;
        bool setMyChatStatusToWorkingAtStart = false;
        QString logLocation;
        bool isLimitLogSize = false;
        int totalLogSize = 0;
        FONT_SETTINGS groupFont;
        FONT_SETTINGS userNameActiveFont;
        FONT_SETTINGS memoActiveFont;
        FONT_SETTINGS userNameInActiveFont;
        FONT_SETTINGS memoInActiveFont;
        QColor groupCursorBackground;
        QColor groupCursorBorder;
        QColor userCursorBackground;
        QColor userCursorBorder;
        FONT_SETTINGS chatMessagesFont; // colour unused
        QColor chatRecentIncomingMessagesColor;
        QColor chatRecentOutgoingMessagesColor;
        QColor chatIncomingMessagesColor;
        QColor chatOutgoingMessagesColor;
        FONT_SETTINGS historyMessagesFont; // colour unused
        QColor historyIncomingMessage;
        QColor historyOutgoingMessage;
        QColor historySelectedMessage;
        std::array<QString, HotKeyCount> hotKeys;
        QDate updateDate;
    };

    // Where the service lives; read from the "/service/..." keys, never written by the client.
    struct SERVICE_SETTINGS
    {
        QString apiUrl;
        QString webUrl;
        QString chatHost;
        int chatPort = 5222;
        QString caCertificates;
    };

    static SettingsProvider *Instance();

    SETTINGS GetSettings();
    void SaveSettings(const SETTINGS &settings);
    void SetValue(const QString &key, const QVariant &value);
    QVariant Value(const QString &key, const QVariant &defaultValue = QVariant());
    void SaveWindowGeometry(const QRect &rect);
    void SetUpdateDate(const QDate &date);
    void ResetAllSettings();
    void ResetAppearance();
    void ResetHotKeys();

    bool IsRunAtStartup();
    void SetRunAtStartup(const QString &valueName, const QString &path);
    void RemoveRunAtStartup(const QString &valueName);

    SERVICE_SETTINGS GetServiceSettings();
    // The log folder alone, read afresh (cheaper than a whole GetSettings for every log line).
    QString LogLocation();
    // Changes with every write through this provider: readers may keep what they read until then.
    quint64 Generation() const { return m_generation; }

    // Stored credentials: the login name in clear, the password RSA-encrypted with the per-user
    // key pair (made on first need in the private key folder).
    void SaveCredentials(const QString &loginName, const QString &password);
    QStringList GetCredentials();
    static QString KeyFolder();

    // Makes folder with its missing parents, each created readable by this user only, and
    // makes folder itself private; false when it cannot be made.
    static bool MakePrivateFolder(const QString &folder);
    // Makes an existing file readable and writable by this user only.
    static bool MakePrivateFile(const QString &path);

    static QString ReadTextFile(const QString &path);

    // The settings keys of the eleven hot keys, in HOTKEY order.
    static QStringList HotKeyKeys();
    // The per-user application data folder (default log folder).
    static QString DefaultLogLocation();

    static const char *const RunValueName;

    // Drops the store handle so the next use re-opens the file (tests simulate a restart).
    void Reload();

private:
    SettingsProvider();
    QSettings &Store();

    QStringList m_prevMemos;
    QList<MEMO_ENTRY> m_memoHistory;
    std::unique_ptr<QSettings> m_settings;
    quint64 m_generation = 0;
    SETTINGS m_cached;

public:
    // Memo history: "PREV_MEMO" holds entries of memo text, TAB, company name and FORM FEED,
    // oldest first. All but GetPreviousMemos re-read the settings first.
    QStringList GetPreviousMemos(); // raw entries of the last GetSettings call
    QList<MEMO_ENTRY> GetMemoHistory();
    QList<MEMO_ENTRY> GetCompanyMemos(const QString &company);
    int FindCompanyMemo(const QString &company, const QString &memo);
    MEMO_ENTRY GetCompanyMemo(const QString &company, int n);
    int FindMemo(const QString &company, const QString &memo);
    void SwapMemos(int i, int j);
    void AddMemo(const QString &memo, const QString &company, int keepCount);
    void WriteMemoHistory(const QList<MEMO_ENTRY> &list);
};
