#include "offlinestorage.h"

#include "filesync.h"
#include "intervals.h"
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

std::function<void()> &BeforeWriteHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

OfflineStorage::OfflineStorage(QObject *parent, QString path)
    : QObject(parent)
    , m_path(path)
    , m_api(QString(), QString())
{
    connect(&m_api, &RestAPI::ApiDataOk, this, &OfflineStorage::ApiDataOk);
    connect(&m_api, &RestAPI::ApiDataError, this, &OfflineStorage::ApiDataError);
    connect(&m_api, &RestAPI::NetworkManagerLogSignal, this, &OfflineStorage::OnApiLog);
    connect(&m_api, &RestAPI::ServiceReached, this, [this](bool reached) {
        m_sendReached = reached;
        OnServiceReached(reached);
    });
    SetRetryDelays(
        Intervals::Scaled(Intervals::StoreRetryFirst), Intervals::Scaled(Intervals::StoreRetryMax));
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &OfflineStorage::RetryDue);
    // One thread, so the operations run one at a time in the order they were asked for.
    m_worker.setMaxThreadCount(1);
}

OfflineStorage::~OfflineStorage()
{
    if (m_queued > 0)
        qCInfo(lcStorage) << "waiting for" << m_queued.load()
                          << "store operation(s) to finish before exit";
    m_worker.waitForDone();
}

void OfflineStorage::SetBeforeWriteHook(std::function<void()> hook)
{
    BeforeWriteHook() = std::move(hook);
}

void OfflineStorage::Post(std::function<void()> task)
{
    ++m_posted;
    ++m_queued;
    m_worker.start([this, task = std::move(task)] {
        task();
        --m_queued;
    });
}

void OfflineStorage::Answer(std::function<void()> fn)
{
    // Called on the worker; this object outlives its worker's tasks.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void OfflineStorage::WaitForWorker()
{
    // Only this object's thread queues work, so none can start while the caller goes on.
    if (m_queued > 0)
        m_worker.waitForDone();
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
    WaitForWorker();
    ++m_posted;
    if (cut > 0 && !SettingsProvider::MakePrivateFolder(path.left(cut)))
        qCWarning(lcStorage) << "cannot create the store folder" << path.left(cut);
    m_path = path;
    RemoveRewriteLeftovers(m_path);
}

void OfflineStorage::RemoveRewriteLeftovers(const QString &path)
{
    // A rewrite killed before its commit leaves its temporary file, named after the store with
    // six letters added, beside it; the store itself is still whole.
    const QFileInfo store(path);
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
    WaitForWorker();
    ++m_posted;
    return Append(m_path, StoreFormat::EncodeRecordHead(record), record.pngBytes);
}

void OfflineStorage::AddItemAsync(const SCREENSHOT_INFO &record, bool checkFull, QObject *context,
    std::function<void(AddResult)> done)
{
    // Only bytes go to the worker: the record's picture belongs to this thread.
    const QByteArray head = StoreFormat::EncodeRecordHead(record);
    Post([this, path = m_path, head, png = record.pngBytes, checkFull, context = QPointer(context),
             done = std::move(done)]() mutable {
        AddResult result = AddResult::Full;
        if (!checkFull || CountRecords(path) < MaxItems)
            result = Append(path, head, png) ? AddResult::Stored : AddResult::Failed;
        // Moved, not copied: what done holds is made and dropped on this object's thread.
        Answer([context, done = std::move(done), result] {
            if (context)
                done(result);
        });
    });
}

bool OfflineStorage::Append(const QString &path, const QByteArray &head, const QByteArray &png)
{
    const qint64 pngSize = StoreFormat::PngSize(png.constData(), png.size());
    if (pngSize < 0) {
        qCWarning(lcStorage) << "capture without a whole PNG image, not stored";
        return false;
    }
    if (BeforeWriteHook())
        BeforeWriteHook()();
    // Unbuffered: a write the disk has no room for fails at once and leaves nothing pending
    // that a later close could still add to the file.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        qCWarning(lcStorage) << "cannot open the store" << path << file.errorString();
        return false;
    }
    MakePrivate(file);
    return AppendRecord(file, head, png, pngSize);
}

bool OfflineStorage::AppendRecord(
    QFile &file, const QByteArray &head, const QByteArray &png, qint64 pngSize)
{
    StoreFormat::FileReader reader(file);
    const StoreFormat::SCAN scan = StoreFormat::Scan(reader);
    if (scan.damaged() && !scan.interrupted())
        KeepDamagedCopy(file.fileName(),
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

    ok = ok && file.seek(end) && file.write(head) == head.size()
        && file.write(png.constData(), pngSize) == pngSize && file.flush()
        && FileSync::ToDisk(file);
    // The count goes last: until it is on disk the record does not exist for a reader.
    ok = ok && file.seek(StoreFormat::HeaderSize)
        && file.write(StoreFormat::CountField(count + 1)) == StoreFormat::CountWidth && file.flush()
        && FileSync::ToDisk(file);
    if (!ok) {
        qCWarning(lcStorage) << "cannot write to the store" << file.fileName()
                             << file.errorString();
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
    WaitForWorker();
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
    WaitForWorker();
    return CountRecords(m_path);
}

void OfflineStorage::GetItemsCountAsync(QObject *context, std::function<void(int)> done)
{
    if (m_knownCount >= 0 && m_countPosted == m_posted) {
        // Nothing can have changed the file since: no worker, no disk.
        QMetaObject::invokeMethod(
            this,
            [context = QPointer(context), done = std::move(done), count = m_knownCount] {
                if (context)
                    done(count);
            },
            Qt::QueuedConnection);
        return;
    }
    Post([this, path = m_path, context = QPointer(context), done = std::move(done),
             posted = m_posted + 1]() mutable {
        const int count = CountRecords(path);
        Answer([this, context, done = std::move(done), count, posted] {
            if (m_posted == posted) {
                m_knownCount = count;
                m_countPosted = posted;
            }
            if (context)
                done(count);
        });
    });
}

int OfflineStorage::CountRecords(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    StoreFormat::FileReader reader(file);
    return StoreFormat::Scan(reader).records.size();
}

bool OfflineStorage::IsFull()
{
    return GetItemsCount() >= MaxItems;
}

void OfflineStorage::Clear()
{
    WaitForWorker();
    ++m_posted;
    m_items.clear();
    m_failed.clear();
    m_currentIndex = -1;
    m_uploading = false;
    m_passWaiting = false;
    m_retry.stop();
    RemoveStore(m_path);
}

void OfflineStorage::RemoveStore(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        qCWarning(lcStorage) << "cannot delete the store" << path;
}

void OfflineStorage::SetUserInfo(RestAPI::SecurityUserInfo info)
{
    m_userInfo = info;
    m_api.SetSecurityUserInfo(info);
}

void OfflineStorage::Upload()
{
    if (!m_uploading && m_serviceDown) {
        // Reading the store now would only find the service gone again.
        WaitForService();
        return;
    }
    const bool passStart = !m_uploading;
    m_uploading = true;
    if (m_currentIndex >= 0 || m_passStepQueued)
        return; // an upload or a step of the pass is under way; it continues the pass

    // The scan comes after every write asked for before: the pass sees those records.
    m_passStepQueued = true;
    Post([this, path = m_path, failed = m_failed, passStart] {
        const NEXT next = FindNext(path, failed);
        Answer([this, next, passStart] { SendNext(next, passStart); });
    });
}

OfflineStorage::NEXT OfflineStorage::FindNext(const QString &path, const QSet<int> &failed)
{
    NEXT next;
    bool damaged = false;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        // Only the record sent next is read whole.
        StoreFormat::FileReader reader(file);
        const StoreFormat::SCAN scan = StoreFormat::Scan(reader);
        damaged = scan.damaged() && !scan.interrupted();
        next.total = scan.records.size();
        for (int i = 0; i < next.total && next.index < 0; ++i) {
            if (failed.contains(i))
                continue;
            const StoreFormat::RECORD &record = scan.records.at(i);
            next.head = reader.Copy(record.offset, record.imageOffset - record.offset);
            next.png = reader.Copy(record.imageOffset, record.imageSize);
            if (next.head.isEmpty() || (next.png.isEmpty() && record.imageSize > 0)) {
                // Changed or cut since the scan: kept for a later pass.
                qCWarning(lcStorage) << "cannot read the store" << path << file.errorString();
                next = NEXT();
                next.unreadable = true;
                return next;
            }
            next.index = i;
        }
        file.close();
    } else if (file.exists()) {
        // Unreadable for now: kept for a later pass.
        qCWarning(lcStorage) << "cannot read the store" << path << file.errorString();
        next.unreadable = true;
        return next;
    }
    if (next.index < 0 && next.total == 0) {
        if (damaged)
            KeepDamagedCopy(path, QStringLiteral("store without a readable record"));
        // Nothing left to send: the pass ends with the store gone.
        RemoveStore(path);
    }
    return next;
}

void OfflineStorage::SendNext(const NEXT &next, bool passStart)
{
    m_passStepQueued = false;
    if (!m_uploading)
        return; // cleared meanwhile
    if (passStart && !next.unreadable)
        qCDebug(lcStorage, "Total files from storage: %d", next.total);
    if (next.unreadable) {
        EndPass(true);
        return;
    }
    if (next.index < 0) {
        EndPass(next.total > 0);
        return;
    }
    m_currentIndex = next.index;
    m_sendReached = true;
    StoreFormat::RECORD record;
    record.imageOffset = next.head.size();
    SCREENSHOT_INFO info = StoreFormat::DecodeRecord(next.head.constData(), record);
    info.pngBytes = next.png;
    qCDebug(lcStorage) << "uploading stored capture" << next.index + 1 << "of" << next.total;
    m_api.UploadScreenshot(info.memo, info.activeWindowTitle, info.keyboardTotal, info.mouseTotal,
        QString(), info.pngBytes, info.teamRoomId, QTime());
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
    m_passStepQueued = true;
    Post([this, path = m_path, index] {
        const bool ok = RemoveRecord(path, index);
        Answer([this, index, ok] { Removed(index, ok); });
    });
}

void OfflineStorage::Removed(int index, bool ok)
{
    m_passStepQueued = false;
    if (!m_uploading)
        return;
    if (ok) {
        QSet<int> shifted;
        for (int failed : qAsConst(m_failed))
            shifted.insert(failed > index ? failed - 1 : failed);
        m_failed = shifted;
    } else {
        // Still in the file: not sent again in this pass.
        m_failed.insert(index);
    }
    Upload();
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
    if (!m_sendReached) {
        // Nothing was received: the pass ends, everything stays, in order, for when the
        // service is back.
        qCDebug(lcStorage) << "OfflineStorage::Upload - the service cannot be reached";
        WaitForService();
        EndPass(true);
        return;
    }
    m_failed.insert(m_currentIndex);
    m_currentIndex = -1;
    ContinuePass();
}

void OfflineStorage::OnServiceReached(bool reached)
{
    if (!reached) {
        m_serviceDown = true;
        return;
    }
    if (!m_serviceDown && !m_passWaiting && m_retryDelay == m_retryFirst)
        return;
    m_serviceDown = false;
    m_retry.stop();
    m_retryDelay = m_retryFirst;
    if (m_passWaiting) {
        m_passWaiting = false;
        QMetaObject::invokeMethod(this, &OfflineStorage::PassDue, Qt::QueuedConnection);
    }
}

void OfflineStorage::SetRetryDelays(int firstMs, int maxMs)
{
    m_retryFirst = firstMs;
    m_retryMax = qMax(firstMs, maxMs);
    m_retryDelay = m_retryFirst;
}

void OfflineStorage::WaitForService()
{
    if (!m_passWaiting)
        qCDebug(lcStorage) << "store upload waits for the service, next try in" << m_retryDelay
                           << "ms";
    m_passWaiting = true;
    if (!m_retry.isActive())
        m_retry.start(m_retryDelay);
}

void OfflineStorage::RetryDue()
{
    // Nothing said the service is back: one pass tries, and the wait after it is longer.
    m_retryDelay = qMin(m_retryDelay * 2, m_retryMax);
    m_serviceDown = false;
    if (m_passWaiting) {
        m_passWaiting = false;
        emit PassDue();
    }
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

bool OfflineStorage::RemoveRecord(const QString &path, int index)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qCWarning(lcStorage) << "cannot read the store" << path << file.errorString();
        return false;
    }
    QSaveFile out(path);
    bool ok = false;
    bool empty = false;
    [&] {
        StoreFormat::FileReader reader(file);
        const StoreFormat::SCAN scan = StoreFormat::Scan(reader);
        if (index >= scan.records.size())
            return;
        if (scan.damaged() && !scan.interrupted())
            KeepDamagedCopy(
                path, QStringLiteral("store damaged after %1 record(s)").arg(scan.records.size()));
        const int left = scan.records.size() - 1;
        if (left == 0) {
            empty = ok = true;
            return;
        }
        // The new file replaces the old one only once it is completely on disk. Unbuffered, so
        // that a write the disk has no room for fails the commit instead of leaving the store
        // replaced by a cut copy. The records are copied a window at a time.
        ok = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
            && out.setPermissions(PrivateFile)
            && out.write(StoreFormat::HeaderBytes(left)) == StoreFormat::DataStart;
        for (int i = 0; ok && i < scan.records.size(); ++i) {
            if (i == index)
                continue;
            const StoreFormat::RECORD &record = scan.records.at(i);
            ok = reader.CopyTo(out, record.offset, record.end());
        }
        ok = ok && out.commit();
    }();
    file.close();
    if (empty)
        ok = QFile::remove(path);
    if (!ok) {
        qCWarning(lcStorage) << "cannot rewrite the store without an uploaded capture" << path
                             << out.errorString() << "- marking it as uploaded in place";
        ok = MarkSent(path, index);
    }
    if (!ok)
        qCWarning(lcStorage) << "cannot remove an uploaded capture from the store" << path;
    return ok;
}

bool OfflineStorage::MarkSent(const QString &path, int index)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    qint64 offset = -1;
    StoreFormat::FileReader reader(file);
    const StoreFormat::SCAN scan = StoreFormat::Scan(reader);
    if (index < scan.records.size())
        offset = scan.records.at(index).offset;
    return offset >= 0 && file.seek(offset)
        && file.write(StoreFormat::SentMark, StoreFormat::MarkSize) == StoreFormat::MarkSize
        && file.flush() && FileSync::ToDisk(file);
}

void OfflineStorage::KeepDamagedCopy(const QString &path, const QString &reason)
{
    const QString copy = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
    if (QFile::copy(path, copy)) {
        QFile::setPermissions(copy, PrivateFile);
        qCWarning(lcStorage) << reason << "- a copy is kept in" << copy;
    } else {
        QFile::remove(copy);
        qCWarning(lcStorage) << reason << "- no copy could be kept in" << copy;
    }
    // Only the newest copies are kept; their names sort by time.
    const QFileInfo store(path);
    const QStringList copies = store.dir().entryList(
        { store.fileName() + QStringLiteral(".damaged-*") }, QDir::Files, QDir::Name);
    for (int i = 0; i + MaxDamagedCopies < copies.size(); ++i)
        store.dir().remove(copies.at(i));
}

void OfflineStorage::EndPass(bool remaining)
{
    // An empty store was removed by the pass's last scan or removal.
    if (!remaining)
        m_items.clear();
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
