/*
 * Keeps the user's settings in one lazily opened QSettings store, behind a process-wide instance.
 * A table built once maps each key to a field of SETTINGS, with its kind, default, reset rule,
 * reset group and save rule. GetSettings, SaveSettings and the reset functions all walk that table
 * in order. The password is kept RSA-encrypted with a per-user key pair in KeyFolder(). The memo
 * history is one string under PREV_MEMO, read through the cached SETTINGS and written back through
 * SetValue. Every write or reload bumps m_generation.
 */
#include "settingsprovider.h"

#include "rsacrypt.h"
#include "runatstartup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <functional>

namespace {

// Owner-only modes for the settings file, its folders and the key files.
const QFileDevice::Permissions OwnerOnlyFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

using SETTINGS = SettingsProvider::SETTINGS;

// Picks how Convert turns a raw stored value into the field's type, and how Stored writes it back.
enum class Kind { Int, Bool, String, Color };

// What ResetAllSettings does with a key.
enum class Reset {
    Keep, // untouched
    Default, // the default value
    Value, // the entry's own reset value
};

// Which reset group a key belongs to.
enum class Group { General, Appearance, HotKeys };

// Save rules beyond "write the field to its key".
enum class Save { Always, Never };

// One settings key. get and set read and write the matching SETTINGS field through a QVariant. def
// is used when the key is absent. reset, resetValue and group steer the reset functions, and
// Save::Never makes SaveSettings skip the key.
struct Entry
{
    const char *key;
    Kind kind;
    QVariant def;
    std::function<QVariant(const SETTINGS &)> get;
    std::function<void(SETTINGS &, const QVariant &)> set;
    Reset reset = Reset::Default;
    QVariant resetValue;
    Group group = Group::General;
    Save save = Save::Always;
};

// ref returns a reference to the field. get casts away const only because ref takes a non-const
// SETTINGS, and it only reads through it. set relies on Convert having produced a T-compatible
// variant.
template <typename T, typename Ref>
Entry Make(const char *key, Kind kind, const QVariant &def, Ref ref)
{
    Entry e;
    e.key = key;
    e.kind = kind;
    e.def = def;
    e.get
        = [ref](const SETTINGS &s) { return QVariant::fromValue(ref(const_cast<SETTINGS &>(s))); };
    e.set = [ref](SETTINGS &s, const QVariant &v) { ref(s) = v.value<T>(); };
    return e;
}

// Builds a lambda that returns a reference to the named field. Each KW_ macro pairs it with the
// matching kind and type.
#define KW_FIELD(T, field) [](SETTINGS &s) -> T & { return s.field; }
#define KW_INT(key, def, field) Make<int>(key, Kind::Int, def, KW_FIELD(int, field))
#define KW_BOOL(key, def, field) Make<bool>(key, Kind::Bool, def, KW_FIELD(bool, field))
#define KW_STR(key, def, field) Make<QString>(key, Kind::String, def, KW_FIELD(QString, field))
// The colour default is passed as a name string, so Convert's Color branch parses it like a stored
// value.
#define KW_COLOR(key, def, field)                                                                  \
    Make<QColor>(key, Kind::Color, QString(def), KW_FIELD(QColor, field))

Entry With(Entry e, Reset reset, const QVariant &value = QVariant())
{
    e.reset = reset;
    e.resetValue = value;
    return e;
}

// Also sets Keep, so ResetAllSettings leaves a key that is never saved untouched.
Entry NotSaved(Entry e)
{
    e.save = Save::Never;
    e.reset = Reset::Keep;
    return e;
}

Entry InGroup(Entry e, Group group)
{
    e.group = group;
    return e;
}

// The five keys of one appearance font; withColor adds the colour key.
void AddFont(std::vector<Entry> &table, const QString &prefix, const QString &name, int size,
    bool bold, bool italic, const char *color, SettingsProvider::FONT_SETTINGS SETTINGS::*font)
{
    // The vector is static and lives for the whole run, so the key pointers stay valid after
    // Table() returns. For example, prefix "Group" with "FontName" gives
    // "/appreance/GroupFontName".
    static std::vector<QByteArray> keys; // the entries keep const char* into these
    auto key = [&](const char *suffix) {
        keys.push_back(("/appreance/" + prefix + suffix).toLatin1());
        return keys.back().constData();
    };
    auto add = [&](Entry e) { table.push_back(InGroup(e, Group::Appearance)); };
    add(Make<QString>(key("FontName"), Kind::String, name,
        [font](SETTINGS &s) -> QString & { return (s.*font).name; }));
    add(Make<int>(
        key("FontSize"), Kind::Int, size, [font](SETTINGS &s) -> int & { return (s.*font).size; }));
    add(Make<bool>(key("FontBold"), Kind::Bool, bold,
        [font](SETTINGS &s) -> bool & { return (s.*font).bold; }));
    add(Make<bool>(key("FontItalic"), Kind::Bool, italic,
        [font](SETTINGS &s) -> bool & { return (s.*font).italic; }));
    // A null color gives only four keys, as for ChatMessages and HistoryMessages.
    if (color)
        add(Make<QColor>(key("FontColor"), Kind::Color, QString(color),
            [font](SETTINGS &s) -> QColor & { return (s.*font).color; }));
}

const std::vector<Entry> &Table()
{
    // Built on the first call only. Order matters. Both REMIND_MODE entries read the same stored
    // value into different fields: when absent, remindMode gets 0 and memoReminderDelay gets 4.
    // Only the second entry is ever written.
    static const std::vector<Entry> table = [] {
        std::vector<Entry> t;
        // remindMode is read from REMIND_MODE but never saved or reset.
        t.push_back(NotSaved(KW_INT("REMIND_MODE", 0, remindMode)));
        // prevMemo is written only by WriteMemoHistory, through SetValue.
        t.push_back(NotSaved(KW_STR("PREV_MEMO", QString(), prevMemo)));
        t.push_back(With(KW_BOOL("SIGNIN_AT_RUN", false, signInAtRun), Reset::Default));
        t.push_back(KW_BOOL("CONFIRM_AT_EXIT", true, confirmAtExit));
        t.push_back(KW_BOOL(
            "OPEN_TEAM_ROOM_OR_WORK_WITH_TRACKING_TIME", true, openTeamRoomOrWorkWithTrackingTime));
        t.push_back(KW_BOOL("SET_REMINDER_ON_STOP", true, setReminderOnStop));
        t.push_back(KW_BOOL("STOP_WHILE_COMPUTER_IS_LOCKED", false, stopWhileComputerIsLocked));
        t.push_back(KW_INT("STOP_REMINDER_TYPE", 0, stopReminderType));
        // A reset writes 0, while an absent key reads as 3.
        t.push_back(With(KW_INT("STOP_REMINDER_TIMEOUT", 3, stopReminderTimeout), Reset::Value, 0));
        t.push_back(With(KW_INT("MEMO_REMINDER_TYPE", 2, memoReminderType), Reset::Value, 1));
        // Second field on the same key: written once by SaveSettings (see there).
        t.push_back(With(KW_INT("REMIND_MODE", 4, memoReminderDelay), Reset::Value, 4));
        t.push_back(KW_BOOL("MEMO_ENTER_ACTION", true, memoEnterAction));
        t.push_back(KW_BOOL("KEEP_PREV_MEMO", true, keepPrevMemo));
        t.push_back(KW_INT("KEEP_MEMO_COUNT", 10, keepMemoCount));
        t.push_back(KW_BOOL("ENABLE_SNAPSHOTS", true, enableSnapshots));
        t.push_back(KW_INT("POPUP_TIMEOUT", 5, popupTimeout));
        t.push_back(KW_INT("SOUND_MODE", 1, soundMode));
        t.push_back(KW_STR("OWN_SOUND_PATH", QString(), ownSoundPath));
        t.push_back(KW_BOOL("START_MINIMIZED", false, startMinimized));
        t.push_back(KW_BOOL("DISPLAY_WARNINGS", true, displayWarnings));
        t.push_back(KW_BOOL(
            "SET_MY_CHAT_STATUS_TO_PRIVATE_WHEN_STOP", true, setMyChatStatusToPrivateWhenStop));
        t.push_back(KW_BOOL(
            "SET_MY_CHAT_STATUS_TO_WORKING_AT_START", true, setMyChatStatusToWorkingAtStart));
        t.push_back(
            KW_STR("/logging/LogLocation", SettingsProvider::DefaultLogLocation(), logLocation));
        t.push_back(KW_BOOL("/logging/IsLimitLogSize", false, isLimitLogSize));
        // A reset writes 1, while an absent key reads as 20.
        t.push_back(With(KW_INT("/logging/TotalLogSize", 20, totalLogSize), Reset::Value, 1));

        AddFont(t, "Group", "Tahoma", 10, true, false, "#FFFFFF", &SETTINGS::groupFont);
        AddFont(t, "UserNameActive", "Tahoma", 10, true, false, "#000000",
            &SETTINGS::userNameActiveFont);
        AddFont(t, "MemoActive", "Tahoma", 8, false, false, "#ACACAC", &SETTINGS::memoActiveFont);
        AddFont(t, "UserNameInActive", "Tahoma", 10, true, false, "#000000",
            &SETTINGS::userNameInActiveFont);
        AddFont(
            t, "MemoInActive", "Tahoma", 8, false, false, "#000000", &SETTINGS::memoInActiveFont);
        auto appearance = [&](Entry e) { t.push_back(InGroup(e, Group::Appearance)); };
        appearance(KW_COLOR("/appreance/GroupCursorBackground", "#323232", groupCursorBackground));
        appearance(KW_COLOR("/appreance/GroupCursorBorder", "#000000", groupCursorBorder));
        appearance(KW_COLOR("/appreance/UserCursorBackground", "#FFFFFF", userCursorBackground));
        appearance(KW_COLOR("/appreance/UserCursorBorder", "#000000", userCursorBorder));
        AddFont(t, "ChatMessages", "Tahoma", 8, false, false, nullptr, &SETTINGS::chatMessagesFont);
        appearance(KW_COLOR("/appreance/ChatRecentIncomingMessagesColor", "#00C8A0",
            chatRecentIncomingMessagesColor));
        appearance(KW_COLOR("/appreance/ChatRecentOutgoingMessagesColor", "#64FFFF",
            chatRecentOutgoingMessagesColor));
        appearance(
            KW_COLOR("/appreance/ChatIncomingMessagesColor", "#008000", chatIncomingMessagesColor));
        appearance(
            KW_COLOR("/appreance/ChatOutgoingMessagesColor", "#000080", chatOutgoingMessagesColor));
        AddFont(t, "HistoryMessages", "Tahoma", 8, false, false, nullptr,
            &SETTINGS::historyMessagesFont);
        appearance(
            KW_COLOR("/appreance/HistoryIncomingMessage", "#008080", historyIncomingMessage));
        appearance(
            KW_COLOR("/appreance/HistoryOutgoingMessage", "#000080", historyOutgoingMessage));
        appearance(
            KW_COLOR("/appreance/HistorySelectedMessage", "#B3B6B0", historySelectedMessage));

        // Static because the entries keep const char pointers into these arrays, while
        // HotKeyKeys() returns temporaries. hotKeyKeys[i] needs HotKeyKeys() to list at least
        // HotKeyCount names.
        static const QList<QByteArray> hotKeyKeys = [] {
            QList<QByteArray> keys;
            const QStringList names = SettingsProvider::HotKeyKeys();
            for (const QString &k : names)
                keys << k.toLatin1();
            return keys;
        }();
        for (int i = 0; i < SettingsProvider::HotKeyCount; ++i) {
            // i is captured by value, so entry i is bound to hotKeys[i].
            t.push_back(InGroup(Make<QString>(hotKeyKeys[i].constData(), Kind::String, QString(),
                                    [i](SETTINGS &s) -> QString & { return s.hotKeys[i]; }),
                Group::HotKeys));
        }
        return t;
    }();
    return table;
}

// Normalises a raw stored value to the field's type. A stored "abc" read as Int gives 0, and an
// unknown colour name gives an invalid QColor.
QVariant Convert(Kind kind, const QVariant &raw)
{
    switch (kind) {
    case Kind::Int:
        return raw.toInt(); // a non-number gives 0
    case Kind::Bool:
        return raw.toBool();
    case Kind::String:
        return raw.toString();
    case Kind::Color:
        return QVariant::fromValue(QColor(raw.toString()));
    }
    // Reached only for a value outside the enum.
    return raw;
}

// The form a value takes in the store: colours as lower-case "#rrggbb" names.
QVariant Stored(Kind kind, const QVariant &value)
{
    // QColor::name() drops any alpha.
    if (kind == Kind::Color)
        return value.value<QColor>().name();
    return value;
}

// Index 0 to 3 is x, y, width and height, paired with GeometryDefaults.
const char *const GeometryKeys[4] = { "/interface/RosterWindowX", "/interface/RosterWindowY",
    "/interface/RosterWindowW", "/interface/RosterWindowH" };
const int GeometryDefaults[4] = { 0, 0, 304, 425 };

} // namespace

const char *const SettingsProvider::RunValueName = "Kestrel Team";

SettingsProvider::SettingsProvider()
    : QObject(nullptr)
{ }

// A function-local static, made on the first call and shared by all callers.
SettingsProvider *SettingsProvider::Instance()
{
    static SettingsProvider instance;
    return &instance;
}

QSettings &SettingsProvider::Store()
{
    // Reload resets m_settings, so the next call reopens the file and applies the owner-only mode
    // again.
    if (!m_settings) {
        m_settings = std::make_unique<QSettings>();
        // The file holds the stored credentials. Rewrites keep the mode of the file they
        // replace, so a private file, made now when it is missing, stays private.
        const QString path = m_settings->fileName();
        // The empty file is made only when its folder could be made private. Otherwise QSettings
        // creates the file later with the default mode.
        if (!QFileInfo::exists(path) && MakePrivateFolder(QFileInfo(path).absolutePath())) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.close();
        }
        // Applied on every open, so an existing file is narrowed too. This returns false quietly
        // when the file still does not exist.
        MakePrivateFile(path);
    }
    return *m_settings;
}

bool SettingsProvider::MakePrivateFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // Created from the top down, so that no new folder is ever open to others.
    QStringList missing;
    // Walks upward, collecting the missing ancestors, then creates them top-first. Example: if
    // only "/h/u/.config" exists, then for "/h/u/.config/a/b" it makes ".../a" and then ".../a/b".
    // The walk stops below the root, because a '/' at index 0 ends it.
    for (QString dir = QDir::cleanPath(folder); !dir.isEmpty() && !QFileInfo::exists(dir);) {
        missing.prepend(dir);
        const int up = dir.lastIndexOf(QLatin1Char('/'));
        dir = up > 0 ? dir.left(up) : QString();
    }
    for (const QString &dir : qAsConst(missing)) {
        // If mkdir fails but the folder exists by then, that counts as success.
        if (!QDir().mkdir(dir) && !QFileInfo(dir).isDir())
            return false;
        QFile::setPermissions(dir, OwnerOnlyFolder);
    }
    // The target folder is made owner-only even when it already existed.
    return QFileInfo(folder).isDir() && QFile::setPermissions(folder, OwnerOnlyFolder);
}

bool SettingsProvider::MakePrivateFile(const QString &path)
{
    return QFile::setPermissions(path, OwnerOnlyFile);
}

void SettingsProvider::Reload()
{
    // Pending writes are flushed before the store is dropped, so they are not lost on reopening.
    ++m_generation;
    if (m_settings)
        m_settings->sync();
    m_settings.reset();
}

QStringList SettingsProvider::HotKeyKeys()
{
    // The order fixes the index: name i maps to hotKeys[i] in Table().
    return { "/hotkeys/OpenTeamRoom", "/hotkeys/OpenPreferences", "/hotkeys/OpenMemo",
        "/hotkeys/StopTrackingTime", "/hotkeys/StartTrackingTime", "/hotkeys/LastSnapshot",
        "/hotkeys/SnapAllDesktop", "/hotkeys/SnapActiveWindow", "/hotkeys/Snap1Display",
        "/hotkeys/Snap2Display", "/hotkeys/Snap3Display" };
}

QString SettingsProvider::DefaultLogLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

SettingsProvider::SETTINGS SettingsProvider::GetSettings()
{
    // The value also comes from the file on the first run, when every default is written there.
    QSettings &store = Store();
    SETTINGS s;
    int geometry[4];
    for (int i = 0; i < 4; ++i)
        geometry[i] = store.value(GeometryKeys[i], GeometryDefaults[i]).toInt();
    s.windowGeometry = QRect(geometry[0], geometry[1], geometry[2], geometry[3]);

    for (const Entry &e : Table())
        e.set(s, Convert(e.kind, store.value(e.key, e.def)));
    // Example: with soundMode 1, a stored own sound path is ignored.
    if (s.soundMode != 2)
        s.ownSoundPath.clear();
    // Taken from the system's run-at-startup entry, not from the settings file.
    s.runAtStartup = IsRunAtStartup();
    s.updateDate = store.value("/update/date", QDate()).toDate();

    m_cached = s;
    // Must follow the m_cached assignment, because GetPreviousMemos splits m_cached.prevMemo.
    GetPreviousMemos();

    // On the first run, the defaults just read are saved, so the file holds every key from then
    // on.
    if (store.value("IS_FIRST_RUN", true).toBool()) {
        ++m_generation;
        store.setValue("IS_FIRST_RUN", false);
        SaveSettings(s);
    }
    return s;
}

void SettingsProvider::SaveSettings(const SETTINGS &settings)
{
    ++m_generation;
    QSettings &store = Store();
    // Entries are written in table order, and nothing is flushed until sync at the end.
    for (const Entry &e : Table()) {
        if (e.save == Save::Never)
            continue;
        QVariant value = Stored(e.kind, e.get(settings));
        // Matched by key text, because two entries share REMIND_MODE. The one marked NotSaved was
        // skipped, so this is the key's only write. Example: memoReminderType 2 with delay 3
        // stores 4.
        if (qstrcmp(e.key, "REMIND_MODE") == 0 && settings.memoReminderType == 2)
            value = 4;
        store.setValue(e.key, value);
    }
    // The setting is applied to the system at once, as well as through the table.
    if (settings.runAtStartup)
        SetRunAtStartup(RunValueName, QCoreApplication::applicationFilePath());
    else
        RemoveRunAtStartup(RunValueName);
    store.sync();
}

void SettingsProvider::SetValue(const QString &key, const QVariant &value)
{
    ++m_generation;
    // Any key can be written here, and it is flushed at once. WriteMemoHistory stores PREV_MEMO
    // this way.
    Store().setValue(key, value);
    Store().sync();
}

QVariant SettingsProvider::Value(const QString &key, const QVariant &defaultValue)
{
    return Store().value(key, defaultValue);
}

void SettingsProvider::SaveWindowGeometry(const QRect &rect)
{
    ++m_generation;
    QSettings &store = Store();
    store.setValue(GeometryKeys[0], rect.left());
    store.setValue(GeometryKeys[1], rect.top());
    // QRect::right() is left + width - 1, so 1 is added back. Example: left 10, right 313 gives
    // width 304, which GetSettings rebuilds as QRect(x, y, w, h).
    store.setValue(GeometryKeys[2], rect.right() - rect.left() + 1);
    store.setValue(GeometryKeys[3], rect.bottom() - rect.top() + 1);
    store.sync();
}

void SettingsProvider::SetUpdateDate(const QDate &date)
{
    ++m_generation;
    Store().setValue("/update/date", date);
    Store().sync();
}

void SettingsProvider::ResetAllSettings()
{
    ++m_generation;
    QSettings &store = Store();
    // Only General keys that are not Keep are written here. The HotKeys group is reset from
    // HotKeyKeys() instead. m_cached is not updated, so callers see the new values only after
    // GetSettings.
    for (const Entry &e : Table()) {
        if (e.group != Group::General || e.reset == Reset::Keep)
            continue;
        const QVariant value = e.reset == Reset::Value ? e.resetValue : e.def;
        // Passed through Convert and then Stored, so a reset value is written in the same form as
        // a saved one. For example, TotalLogSize becomes 1.
        store.setValue(e.key, Stored(e.kind, Convert(e.kind, value)));
    }
    ResetAppearance();
    // No sync of its own: the sync at the end of ResetHotKeys also flushes the General writes
    // above.
    ResetHotKeys();
}

void SettingsProvider::ResetAppearance()
{
    ++m_generation;
    QSettings &store = Store();
    for (const Entry &e : Table()) {
        if (e.group == Group::Appearance)
            store.setValue(e.key, Stored(e.kind, Convert(e.kind, e.def)));
    }
    store.sync();
}

void SettingsProvider::ResetHotKeys()
{
    ++m_generation;
    QSettings &store = Store();
    for (const QString &key : HotKeyKeys())
        store.setValue(key, QString());
    store.sync();
}

bool SettingsProvider::IsRunAtStartup()
{
    return RunAtStartup::IsSet(RunValueName);
}

void SettingsProvider::SetRunAtStartup(const QString &valueName, const QString &path)
{
    RunAtStartup::Set(valueName, path);
}

void SettingsProvider::RemoveRunAtStartup(const QString &valueName)
{
    RunAtStartup::Remove(valueName);
}

QString SettingsProvider::LogLocation()
{
    // Read straight from the store, not from m_cached, so it reflects the last write even before
    // GetSettings runs.
    return Store().value("/logging/LogLocation", DefaultLogLocation()).toString();
}

SettingsProvider::SERVICE_SETTINGS SettingsProvider::GetServiceSettings()
{
    QSettings &store = Store();
    SERVICE_SETTINGS s;
    s.apiUrl = store.value("/service/ApiUrl", "https://api.kestrelworkshop.com").toString();
    s.webUrl = store.value("/service/WebUrl", "https://www.kestrelworkshop.com").toString();
    s.chatHost = store.value("/service/ChatHost", "chat.kestrelworkshop.com").toString();
    s.chatPort = store.value("/service/ChatPort", 5222).toInt();
    s.caCertificates = store.value("/service/CaCertificates", QString()).toString();
    // Trailing slashes are removed so callers can append paths. Example: "x//" becomes "x".
    while (s.apiUrl.endsWith('/'))
        s.apiUrl.chop(1);
    while (s.webUrl.endsWith('/'))
        s.webUrl.chop(1);
    return s;
}

QString SettingsProvider::KeyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/keys";
}

namespace {

// Permissions are set right after open and before any data is written, so the key bytes go into a
// file that is already restricted. A short write returns false.
bool WritePrivateFile(
    const QString &path, const QByteArray &data, QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(permissions);
    const bool ok = file.write(data) == data.size();
    file.close();
    return ok;
}

// The per-user key pair, made when it does not exist yet.
bool EnsureKeyPair(const QString &publicPath, const QString &privatePath)
{
    // An existing pair is reused. If only one of the two files exists, a new pair overwrites both.
    if (QFile::exists(publicPath) && QFile::exists(privatePath))
        return true;
    if (!SettingsProvider::MakePrivateFolder(QFileInfo(publicPath).absolutePath()))
        return false;
    QByteArray publicPem, privatePem;
    // With 512 bits, MaxPlainSize allows 64 - 42 = 22 bytes of password.
    if (!RsaCrypt::GenerateKeyPair(512, &publicPem, &privatePem))
        return false;
    // The private key is written first. If that fails, the public key is not written.
    return WritePrivateFile(privatePath, privatePem, OwnerOnlyFile)
        && WritePrivateFile(
            publicPath, publicPem, OwnerOnlyFile | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

} // namespace

void SettingsProvider::SaveCredentials(const QString &loginName, const QString &password)
{
    ++m_generation;
    const QString publicPath = KeyFolder() + "/publicKey.pem";
    const QString privatePath = KeyFolder() + "/privateKey.pem";
    // stored stays empty when no pair could be made, the password is too long or encryption fails.
    // An empty password is then stored, while the login name is always stored.
    QByteArray stored;
    if (EnsureKeyPair(publicPath, privatePath)) {
        // toLatin1 replaces characters outside Latin-1 with '?', and Encrypt stops at the first
        // zero byte.
        RsaCrypt crypt(password.toLatin1(), QString(), QString());
        crypt.LoadPrivateKey(privatePath);
        crypt.LoadPublicKey(publicPath);
        // A password longer than one block holds is not stored: the next start asks for it.
        if (password.toLatin1().size() <= RsaCrypt::MaxPlainSize(crypt.GetPublicKey()))
            stored = crypt.Encrypt();
    }
    Store().setValue("/security/password", QString::fromLatin1(stored));
    Store().setValue("/security/loginName", loginName);
    Store().sync();
}

QStringList SettingsProvider::GetCredentials()
{
    QString password;
    // Decryption is tried only when a password is stored. It gives an empty password when the key
    // files no longer match, for example after a new pair has been made.
    const QString stored = Store().value("/security/password", QString()).toString();
    if (!stored.isEmpty()) {
        RsaCrypt crypt;
        crypt.LoadPublicKey(KeyFolder() + "/publicKey.pem");
        crypt.LoadPrivateKey(KeyFolder() + "/privateKey.pem");
        crypt.SetData(stored.toLatin1());
        password = crypt.Decrypt();
    }
    const QString login = Store().value("/security/loginName", QString()).toString();
    // Always returns two items: the login name, then the password.
    return { login, password };
}

QString SettingsProvider::ReadTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "No file loaded..";
        return QString();
    }
    const QByteArray data = file.readAll();
    // An unreadable file and an empty file both give an empty string.
    return QString::fromLocal8Bit(data.constData()); // up to the first zero byte
}

// ---- Memo history ----

namespace {

// Each entry is stored as memo, TAB, company, FORM FEED. Example: memo "notes" with company "Blue"
// becomes "notes\tBlue\f".
const QChar MemoSeparator(0x09); // between memo text and company
const QChar EntryEnd(0x0C); // after every entry

// TAB and FORM FEED cannot be stored inside an entry: they become spaces.
QString HistoryText(QString text)
{
    text.replace(MemoSeparator, QLatin1Char(' '));
    text.replace(EntryEnd, QLatin1Char(' '));
    return text;
}

} // namespace

QStringList SettingsProvider::GetPreviousMemos()
{
    // Reads m_cached, so the result reflects the last GetSettings call. SkipEmptyParts drops the
    // empty piece after the final FORM FEED.
    m_prevMemos = m_cached.prevMemo.split(EntryEnd, Qt::SkipEmptyParts);
    return m_prevMemos;
}

QList<SettingsProvider::MEMO_ENTRY> SettingsProvider::GetMemoHistory()
{
    // Rereads the whole store on every call, with GetSettings' side effects, and rebuilds
    // m_memoHistory from scratch.
    GetSettings();
    m_memoHistory.clear();
    for (const QString &piece : qAsConst(m_prevMemos)) {
        const int tab = piece.indexOf(MemoSeparator);
        if (tab < 0)
            m_memoHistory.append({ piece, piece });
        else
            m_memoHistory.append({ piece.left(tab), piece.mid(tab + 1) });
    }
    return m_memoHistory;
}

QList<SettingsProvider::MEMO_ENTRY> SettingsProvider::GetCompanyMemos(const QString &company)
{
    QList<MEMO_ENTRY> result;
    const QList<MEMO_ENTRY> history = GetMemoHistory();
    for (const MEMO_ENTRY &entry : history) {
        // Exact match only. History order is kept.
        if (entry.company == company)
            result.append(entry);
    }
    return result;
}

// The index is within that company's memos, not within the full history.
int SettingsProvider::FindCompanyMemo(const QString &company, const QString &memo)
{
    const QList<MEMO_ENTRY> memos = GetCompanyMemos(company);
    for (int i = 0; i < memos.size(); ++i) {
        if (memos[i].memo == memo)
            return i;
    }
    return -1;
}

SettingsProvider::MEMO_ENTRY SettingsProvider::GetCompanyMemo(const QString &company, int n)
{
    const QList<MEMO_ENTRY> memos = GetCompanyMemos(company);
    if (n < 0 || n >= memos.size())
        return MEMO_ENTRY();
    return memos[n];
}

// The index is within the full history, so it can be used with m_memoHistory.
int SettingsProvider::FindMemo(const QString &company, const QString &memo)
{
    const QList<MEMO_ENTRY> history = GetMemoHistory();
    for (int i = 0; i < history.size(); ++i) {
        if (history[i].company == company && history[i].memo == memo)
            return i;
    }
    return -1;
}

void SettingsProvider::SwapMemos(int i, int j)
{
    // Reloads first, so any unsaved change to m_memoHistory is discarded. Out-of-range indexes do
    // nothing, and nothing is written.
    GetMemoHistory();
    if (i < 0 || j < 0 || i >= m_memoHistory.size() || j >= m_memoHistory.size())
        return;
    m_memoHistory.swapItemsAt(i, j);
}

void SettingsProvider::AddMemo(const QString &memoText, const QString &companyName, int keepCount)
{
    const QString memo = HistoryText(memoText);
    const QString company = HistoryText(companyName);
    // The memo and company are sanitised first, so the lookups compare the stored form.
    GetMemoHistory();
    if (FindCompanyMemo(company, memo) == -1) {
        // Only one entry is dropped per add. Example: with keepCount 3, [a,b,c] plus d gives
        // [b,c,d]. A history already over the limit keeps its size, and keepCount 0 still keeps
        // one entry.
        if (!m_memoHistory.isEmpty() && m_memoHistory.size() >= keepCount)
            m_memoHistory.removeFirst();
        m_memoHistory.append({ memo, company });
        WriteMemoHistory(m_memoHistory);
        return;
    }
    // A memo that already exists is swapped with the last entry, not moved. Example: adding a to
    // [a,b,c] gives [c,b,a].
    const int p = FindMemo(company, memo);
    if (p >= 0)
        SwapMemos(p, m_memoHistory.size() - 1);
    WriteMemoHistory(m_memoHistory);
}

void SettingsProvider::WriteMemoHistory(const QList<MEMO_ENTRY> &list)
{
    QString text;
    for (const MEMO_ENTRY &entry : list)
        text += HistoryText(entry.memo) + MemoSeparator + HistoryText(entry.company) + EntryEnd;
    // m_cached.prevMemo is not updated, but the next GetMemoHistory rereads the store through
    // GetSettings.
    SetValue("PREV_MEMO", text);
}
