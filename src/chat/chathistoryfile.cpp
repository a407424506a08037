/*
 * Reads and writes the per-contact history as fixed-width records after a magic. EncodeRecord
 * formats one record with snprintf, and DecodeRecord reads the same column offsets back. Append
 * writes the magic only into an empty file, then one record, creating any missing folders private.
 * Load checks the magic, counts the whole records, then reads either the first ones or blocks of
 * the newest ones walking backwards. All text is Latin-1, so characters outside it do not survive
 * a round trip.
 */
#include "chathistoryfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

Q_LOGGING_CATEGORY(lcHistory, "kw.chat.history")

const char ChatHistoryFile::Magic[] = "KESTRELWORKSHOPHISTORYFILE";

namespace {

constexpr QFileDevice::Permissions PrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions PrivateFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// Ends each record; it makes a written record 2338 bytes, one more than the 2337 bytes
// DecodeRecord reads.
constexpr char EndOfRecord = 0x02;
// Records read per step when walking backwards from the end.
constexpr int BackwardBlock = 64;

// Latin-1 bytes of a text, cut at a zero byte and to at most width bytes.
QByteArray FieldBytes(const QString &text, int width)
{
    // Characters outside Latin-1 become '?'. A zero byte would end the string snprintf reads, so
    // the field is cut there explicitly.
    QByteArray bytes = text.toLatin1();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (bytes.size() > width)
        bytes.truncate(width);
    return bytes;
}

int NumberField(const char *data, int width)
{
    // Fields are right-aligned with spaces, so they are trimmed before toInt; a field that is not
    // a number gives 0.
    return QByteArray::fromRawData(data, width).trimmed().toInt();
}

bool MakePrivateFolder(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists())
        return true;
    // create each missing level private
    QStringList missing;
    QString level = QDir::cleanPath(folder);
    // Walks up to the deepest existing ancestor, collecting the missing levels outermost first.
    // The root check stops the loop when nothing exists.
    while (!QFileInfo::exists(level)) {
        missing.prepend(level);
        const QString parent = QFileInfo(level).path();
        if (parent == level)
            break;
        level = parent;
    }
    for (const QString &path : qAsConst(missing)) {
        if (!QDir().mkdir(path))
            return false;
        QFile::setPermissions(path, PrivateFolder);
    }
    return true;
}

// The number of whole records after the magic; a cut-off last record is not counted.
qint64 RecordCount(qint64 fileSize)
{
    const qint64 body = fileSize - ChatHistoryFile::MagicSize;
    // Example: a body of 2337 bytes counts as one record, 4675 bytes as two, and 2336 bytes as
    // none.
    if (body < ChatHistoryFile::RecordSize - 1)
        return 0;
    // the last record may lack its end marker
    return (body + 1) / ChatHistoryFile::RecordSize;
}

} // namespace

QString ChatHistoryFile::SafeFileName(const QString &userName)
{
    QString name;
    name.reserve(userName.size());
    for (const QChar c : userName) {
        // Separators, control characters and null characters each become '_', so the name cannot
        // reach outside the history folder.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control
            || c.isNull())
            name.append(QLatin1Char('_'));
        else
            name.append(c);
    }
    // no hidden file, no "." or ".." component
    int dots = 0;
    while (dots < name.size() && name.at(dots) == QLatin1Char('.'))
        ++dots;
    // Only leading dots are replaced: "..bob" becomes "__bob", while "a.b" stays as it is.
    name.replace(0, dots, QString(dots, QLatin1Char('_')));
    return name;
}

QString ChatHistoryFile::FilePath(const QString &userName, int memberId)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/history/") + SafeFileName(userName) + QLatin1Char('_')
        + QString::number(memberId) + QStringLiteral(".history");
}

QByteArray ChatHistoryFile::EncodeRecord(const CHAT_MESSAGE &message)
{
    const QDate date = message.dateTime.date();
    const QTime time = message.dateTime.time();
    const QByteArray name = FieldBytes(message.name, NameWidth);
    const QByteArray text = FieldBytes(message.text, TextWidth);
    QByteArray record(RecordSize + 1, '\0');
    // Each field is right-aligned in its width with spaces, name and text included. The buffer
    // holds one extra byte for snprintf's terminating zero, which is cut off below. Layout: team
    // 0–9, member 10–19, day, month, year and time 20–33, name 34–288, text 289–2336, marker 2337.
    const int written = std::snprintf(record.data(), size_t(record.size()),
        "%10d%10d%02d%02d%04d%02d%02d%02d%255s%2048s%c", message.teamId, message.memberId,
        date.day(), date.month(), date.year(), time.hour(), time.minute(), time.second(),
        name.constData(), text.constData(), EndOfRecord);
    // numbers wider than their fields (never written by this client) would shift the record
    if (written != RecordSize) {
        qCWarning(lcHistory) << "history record has" << written << "bytes instead of" << RecordSize;
        return QByteArray();
    }
    record.truncate(RecordSize);
    return record;
}

CHAT_MESSAGE ChatHistoryFile::DecodeRecord(const char *data)
{
    CHAT_MESSAGE m;
    m.teamId = NumberField(data, 10);
    m.memberId = NumberField(data + 10, 10);
    // QDate takes year, month, day, while the record stores day, month, year at offsets 20, 22 and
    // 24.
    const QDate date(
        NumberField(data + 24, 4), NumberField(data + 22, 2), NumberField(data + 20, 2));
    const QTime time(
        NumberField(data + 28, 2), NumberField(data + 30, 2), NumberField(data + 32, 2));
    m.dateTime = QDateTime(date, time);
    QByteArray name(data + 34, NameWidth);
    const int zero = name.indexOf('\0');
    if (zero >= 0)
        name.truncate(zero);
    m.name = QString::fromLatin1(name.trimmed());
    // Trimming removes the padding, and with it any spaces or line breaks at the start or end of
    // the message itself.
    m.text = QString::fromLatin1(QByteArray(data + 34 + NameWidth, TextWidth).trimmed());
    return m;
}

bool ChatHistoryFile::Append(const QString &path, const CHAT_MESSAGE &message)
{
    const QByteArray record = EncodeRecord(message);
    // A record without the exact size is not written, so the file keeps its fixed record grid.
    if (record.isEmpty())
        return false;
    if (!MakePrivateFolder(QFileInfo(path).path())) {
        qCWarning(lcHistory) << "cannot create the history folder for" << path;
        return false;
    }
    QFile file(path);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCWarning(lcHistory) << "cannot open the history file" << path << file.errorString();
        return false;
    }
    QByteArray data;
    // An existing file of zero bytes also gets the magic and the private permissions.
    if (!existed || file.size() == 0) {
        file.setPermissions(PrivateFile);
        data = QByteArray(Magic, MagicSize);
    }
    data += record;
    const bool ok = file.write(data) == data.size() && file.flush();
    if (!ok)
        qCWarning(lcHistory) << "cannot write the history file" << path << file.errorString();
    return ok;
}

QList<CHAT_MESSAGE> ChatHistoryFile::Load(const QString &path, int mode, const QDate &today)
{
    QList<CHAT_MESSAGE> result;
    // ModeLastConversation and any unknown mode load nothing.
    if (mode < ModeLast50Messages || mode > ModeLast30Days)
        return result;
    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcHistory) << "cannot read the history file" << path << file.errorString();
        return result;
    }
    // A file without the magic, an empty one included, is shown as empty; only a non-empty one is
    // logged.
    if (file.read(MagicSize) != QByteArray(Magic, MagicSize)) {
        if (file.size() > 0)
            qCWarning(lcHistory) << "not a history file, shown as empty:" << path;
        return result;
    }
    const qint64 count = RecordCount(file.size());
    const qint64 rest = (file.size() - MagicSize) % RecordSize;
    // A body is complete when it is a whole number of records, or one byte short of that because
    // the last marker is missing.
    if (rest != 0 && rest != RecordSize - 1)
        qCWarning(lcHistory) << "history file ends in a cut-off record:" << path;

    if (mode == ModeLast50Messages) {
        // These are the oldest records, the first ones in the file.
        const qint64 n = std::min<qint64>(count, FirstRecords);
        const QByteArray data = file.read(n * RecordSize);
        for (qint64 i = 0; i < n && (i + 1) * RecordSize - 1 <= data.size(); ++i)
            result.append(DecodeRecord(data.constData() + i * RecordSize));
        return result;
    }

    // Today keeps only records dated exactly today. The other modes keep records from the cut-off
    // day on: with today as day D, the week mode keeps D-7 and later.
    const QDate cutOff = mode == ModeToday ? today
        : mode == ModeLastWeek             ? today.addDays(-7)
                                           : today.addDays(-30);
    // newest first, until a record is older than the cut-off
    QList<CHAT_MESSAGE> newestFirst;
    qint64 end = count;
    bool older = false;
    // Records are appended in time order, so the first one older than the cut-off ends the walk;
    // an invalid date ends it too.
    while (end > 0 && !older) {
        // Example: with 150 records, the blocks cover records 86–149, then 22–85, then 0–21.
        const qint64 begin = std::max<qint64>(0, end - BackwardBlock);
        if (!file.seek(MagicSize + begin * RecordSize))
            break;
        const QByteArray data = file.read((end - begin) * RecordSize);
        for (qint64 i = end - begin - 1; i >= 0; --i) {
            if ((i + 1) * RecordSize - 1 > data.size())
                continue;
            CHAT_MESSAGE m = DecodeRecord(data.constData() + i * RecordSize);
            const QDate date = m.dateTime.date();
            if (!date.isValid() || date < cutOff) {
                older = true;
                break;
            }
            // In Today mode a record dated after today is skipped; the other modes keep it.
            if (mode != ModeToday || date == today)
                newestFirst.append(std::move(m));
        }
        end = begin;
    }
    result.reserve(newestFirst.size());
    std::copy(newestFirst.crbegin(), newestFirst.crend(), std::back_inserter(result));
    return result;
}
