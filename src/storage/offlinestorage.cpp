#include "offlinestorage.h"

#include "filesync.h"
#include "settingsprovider.h"
#include "storeformat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

Q_LOGGING_CATEGORY(lcStorage, "kw.storage")

namespace {

constexpr QFileDevice::Permissions PrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Calls fn with the whole content of an open file, mapped when the system allows it.
template <typename Fn> void WithContent(QFile &file, Fn fn)
{
    const qint64 size = file.size();
    if (size <= 0) {
        fn(static_cast<const char *>(nullptr), qint64(0));
        return;
    }
    if (uchar *map = file.map(0, size)) {
        fn(reinterpret_cast<const char *>(map), size);
        file.unmap(map);
        return;
    }
    file.seek(0);
    const QByteArray content = file.readAll();
    fn(content.constData(), qint64(content.size()));
}

} // namespace

OfflineStorage::OfflineStorage(QObject *parent, QString path)
    : QObject(parent)
    , m_header(StoreFormat::Header)
    , m_countWidth(StoreFormat::CountWidth)
    , m_path(path)
    , m_api(QString(), QString())
{
    connect(&m_api, &RestAPI::ApiDataOk, this, &OfflineStorage::ApiDataOk);
    connect(&m_api, &RestAPI::ApiDataError, this, &OfflineStorage::ApiDataError);
    connect(&m_api, &RestAPI::NetworkManagerLogSignal, this, &OfflineStorage::OnApiLog);
}

QString OfflineStorage::DefaultStorageFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
        + QStringLiteral("/data/storage.bin");
}

void OfflineStorage::SetStorageFile(QString path)
{
    int cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        cut = path.lastIndexOf(QLatin1Char('\\'));
    if (cut > 0 && !SettingsProvider::MakePrivateFolder(path.left(cut)))
        qCWarning(lcStorage) << "cannot create the store folder" << path.left(cut);
    m_path = path;
    RemoveRewriteLeftovers();
}

void OfflineStorage::RemoveRewriteLeftovers()
{
    // A rewrite killed before its commit leaves its temporary file, named after the store with
    // six letters added, beside it; the store itself is still whole.
    const QFileInfo store(m_path);
    const QRegularExpression temporary(
        QStringLiteral("^%1\\.[A-Za-z]{6}$").arg(QRegularExpression::escape(store.fileName())));
    const QStringList names = store.dir().entryList(
        { store.fileName() + QStringLiteral(".??????") }, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (!temporary.match(name).hasMatch())
            continue;
        if (store.dir().remove(name))
            qCInfo(lcStorage) << "removed" << name << "left by an interrupted rewrite";
        else
            qCWarning(lcStorage) << "cannot remove" << name << "left by an interrupted rewrite";
    }
}

bool OfflineStorage::AddItem(SCREENSHOT_INFO record)
{
    // Unbuffered: a write the disk has no room for fails at once and leaves nothing pending
    // that a later close could still add to the file.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        qCWarning(lcStorage) << "cannot open the store" << m_path << file.errorString();
        return false;
    }
    MakePrivate(file);
    return AppendRecord(file, record);
}

bool OfflineStorage::AppendRecord(QFile &file, const SCREENSHOT_INFO &record)
{
    const qint64 pngSize
        = StoreFormat::PngSize(record.pngBytes.constData(), record.pngBytes.size());
    if (pngSize < 0) {
        qCWarning(lcStorage) << "capture without a whole PNG image, not stored";
        return false;
    }

    StoreFormat::SCAN scan;
    WithContent(
        file, [&scan](const char *data, qint64 size) { scan = StoreFormat::Scan(data, size); });
    if (scan.damaged() && !scan.interrupted())
        KeepDamagedCopy(
            QStringLiteral("store damaged after %1 record(s)").arg(scan.records.size()));
    else if (scan.interrupted())
        qCInfo(lcStorage) << "dropping" << scan.size - scan.validEnd
                          << "byte(s) of an interrupted write from the store";

    // Write after the last complete record; a cut or damaged tail is dropped.
    qint64 end = scan.validEnd;
    const int count = scan.total();
    bool ok = true;
    if (!scan.headerValid) {
        ok = file.resize(0) && file.write(StoreFormat::HeaderBytes(0)) == StoreFormat::DataStart;
        end = StoreFormat::DataStart;
    } else if (file.size() != end) {
        ok = file.resize(end);
    }

    const QByteArray head = StoreFormat::EncodeRecordHead(record);
    ok = ok && file.seek(end) && file.write(head) == head.size()
        && file.write(record.pngBytes.constData(), pngSize) == pngSize && file.flush()
        && FileSync::ToDisk(file);
    // The count goes last: until it is on disk the record does not exist for a reader.
    ok = ok && file.seek(StoreFormat::HeaderSize)
        && file.write(StoreFormat::CountField(count + 1)) == m_countWidth && file.flush()
        && FileSync::ToDisk(file);
    if (!ok) {
        qCWarning(lcStorage) << "cannot write to the store" << m_path << file.errorString();
        // Nothing partial stays: a store that held nothing goes, any other is cut back. Done by
        // name, apart from the handle that saw the write fail.
        const QString path = file.fileName();
        file.close();
        if (count == 0)
            QFile::remove(path);
        else
            QFile::resize(path, end);
        return false;
    }
    return true;
}

QList<OfflineStorage::ITEM> OfflineStorage::ReadItems()
{
    m_items.clear();
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        WithContent(file, [this](const char *data, qint64 size) {
            const StoreFormat::SCAN scan = StoreFormat::Scan(data, size);
            if (scan.damaged())
                qCWarning(lcStorage) << "store damaged, read" << scan.records.size() << "of"
                                     << scan.count << "record(s)";
            for (int i = 0; i < scan.records.size(); ++i) {
                ITEM item;
                item.failed = m_uploading && m_failed.contains(i);
                item.info = StoreFormat::DecodeRecord(data, scan.records.at(i));
                m_items.append(item);
            }
        });
    } else if (file.exists()) {
        qCWarning(lcStorage) << "cannot read the store" << m_path << file.errorString();
    }
    qCDebug(lcStorage, "Total files from storage: %d", int(m_items.size()));
    return m_items;
}

int OfflineStorage::GetItemsCount()
{
    int count = 0;
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        WithContent(file, [&count](const char *data, qint64 size) {
            count = StoreFormat::Scan(data, size).records.size();
        });
    }
    return count;
}

bool OfflineStorage::IsFull()
{
    return GetItemsCount() >= MaxItems;
}

void OfflineStorage::Clear()
{
    m_items.clear();
    m_failed.clear();
    m_currentIndex = -1;
    m_uploading = false;
    if (QFile::exists(m_path) && !QFile::remove(m_path))
        qCWarning(lcStorage) << "cannot delete the store" << m_path;
}

void OfflineStorage::SetUserInfo(RestAPI::SecurityUserInfo info)
{
    m_userInfo = info;
    m_api.SetSecurityUserInfo(info);
}

void OfflineStorage::Upload()
{
    m_uploading = true;
    if (m_currentIndex >= 0)
        return; // an upload is under way; its answer continues the pass

    int index = -1;
    int total = 0;
    bool damaged = false;
    SCREENSHOT_INFO next;
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        WithContent(file, [&](const char *data, qint64 size) {
            const StoreFormat::SCAN scan = StoreFormat::Scan(data, size);
            damaged = scan.damaged() && !scan.interrupted();
            total = scan.records.size();
            for (int i = 0; i < total && index < 0; ++i) {
                if (!m_failed.contains(i)) {
                    index = i;
                    next = StoreFormat::DecodeRecord(data, scan.records.at(i));
                }
            }
        });
        file.close();
    } else if (file.exists()) {
        // Unreadable for now: keep it for a later pass.
        qCWarning(lcStorage) << "cannot read the store" << m_path << file.errorString();
        EndPass(true);
        return;
    }

    if (index < 0) {
        if (total == 0 && damaged)
            KeepDamagedCopy(QStringLiteral("store without a readable record"));
        EndPass(total > 0);
        return;
    }
    m_currentIndex = index;
    qCDebug(lcStorage) << "uploading stored capture" << index + 1 << "of" << total;
    m_api.UploadScreenshot(next.memo, next.activeWindowTitle, next.keyboardTotal, next.mouseTotal,
        QString(), next.pngBytes, next.teamRoomId, QTime());
}

void OfflineStorage::ApiDataOk(RestAPI::ApiState CurrentState, QVariant arg)
{
    Q_UNUSED(arg)
    if (CurrentState != RestAPI::ScreenshotUpload)
        return;
    qCDebug(lcStorage) << "OfflineStorage::Upload - ok";
    if (!m_uploading || m_currentIndex < 0)
        return;
    const int index = m_currentIndex;
    m_currentIndex = -1;
    if (RemoveRecord(index)) {
        QSet<int> shifted;
        for (int failed : qAsConst(m_failed))
            shifted.insert(failed > index ? failed - 1 : failed);
        m_failed = shifted;
    } else {
        // Still in the file: not sent again in this pass.
        m_failed.insert(index);
    }
    ContinuePass();
}

void OfflineStorage::ApiDataError(RestAPI::ApiState CurrentState, QVariant arg)
{
    Q_UNUSED(arg)
    if (CurrentState == RestAPI::NetworkErrorState && m_uploading) {
        // Nothing was sent: the pass ends and everything stays for the next one.
        qCDebug(lcStorage) << "OfflineStorage::Upload - network is down";
        EndPass(true);
        return;
    }
    if (CurrentState != RestAPI::ScreenshotUpload)
        return;
    qCDebug(lcStorage) << "OfflineStorage::Upload - error";
    if (!m_uploading || m_currentIndex < 0)
        return;
    m_failed.insert(m_currentIndex);
    m_currentIndex = -1;
    ContinuePass();
}

void OfflineStorage::OnApiLog(QString text)
{
    emit NetworkManagerLogSignal(text);
}

void OfflineStorage::ContinuePass()
{
    // Queued, so that the rest of the answered reply's handling is over before the next send.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_uploading)
                Upload();
        },
        Qt::QueuedConnection);
}

bool OfflineStorage::RemoveRecord(int index)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcStorage) << "cannot read the store" << m_path << file.errorString();
        return false;
    }
    QSaveFile out(m_path);
    bool ok = false;
    bool empty = false;
    WithContent(file, [&](const char *data, qint64 size) {
        const StoreFormat::SCAN scan = StoreFormat::Scan(data, size);
        if (index >= scan.records.size())
            return;
        if (scan.damaged() && !scan.interrupted())
            KeepDamagedCopy(
                QStringLiteral("store damaged after %1 record(s)").arg(scan.records.size()));
        const int left = scan.records.size() - 1;
        if (left == 0) {
            empty = ok = true;
            return;
        }
        // The new file replaces the old one only once it is completely on disk. Unbuffered, so
        // that a write the disk has no room for fails the commit instead of leaving the store
        // replaced by a cut copy.
        ok = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
            && out.setPermissions(PrivateFile)
            && out.write(StoreFormat::HeaderBytes(left)) == StoreFormat::DataStart;
        for (int i = 0; ok && i < scan.records.size(); ++i) {
            if (i == index)
                continue;
            const StoreFormat::RECORD &record = scan.records.at(i);
            const qint64 length = record.end() - record.offset;
            ok = out.write(data + record.offset, length) == length;
        }
        ok = ok && out.commit();
    });
    file.close();
    if (empty)
        ok = QFile::remove(m_path);
    if (!ok) {
        qCWarning(lcStorage) << "cannot rewrite the store without an uploaded capture" << m_path
                             << out.errorString() << "- marking it as uploaded in place";
        ok = MarkSent(index);
    }
    if (!ok)
        qCWarning(lcStorage) << "cannot remove an uploaded capture from the store" << m_path;
    return ok;
}

bool OfflineStorage::MarkSent(int index)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    qint64 offset = -1;
    WithContent(file, [&](const char *data, qint64 size) {
        const StoreFormat::SCAN scan = StoreFormat::Scan(data, size);
        if (index < scan.records.size())
            offset = scan.records.at(index).offset;
    });
    return offset >= 0 && file.seek(offset)
        && file.write(StoreFormat::SentMark, StoreFormat::MarkSize) == StoreFormat::MarkSize
        && file.flush() && FileSync::ToDisk(file);
}

void OfflineStorage::KeepDamagedCopy(const QString &reason)
{
    const QString copy = m_path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
    if (QFile::copy(m_path, copy)) {
        QFile::setPermissions(copy, PrivateFile);
        qCWarning(lcStorage) << reason << "- a copy is kept in" << copy;
    } else {
        QFile::remove(copy);
        qCWarning(lcStorage) << reason << "- no copy could be kept in" << copy;
    }
    // Only the newest copies are kept; their names sort by time.
    const QFileInfo store(m_path);
    const QStringList copies = store.dir().entryList(
        { store.fileName() + QStringLiteral(".damaged-*") }, QDir::Files, QDir::Name);
    for (int i = 0; i + MaxDamagedCopies < copies.size(); ++i)
        store.dir().remove(copies.at(i));
}

void OfflineStorage::EndPass(bool remaining)
{
    if (!remaining)
        Clear();
    m_currentIndex = -1;
    m_failed.clear();
    m_uploading = false;
    m_remaining = remaining;
    emit UploadFinished(remaining);
}

void OfflineStorage::MakePrivate(QFile &file)
{
    file.setPermissions(PrivateFile);
}
