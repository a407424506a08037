#pragma once

#include "restapi.h"
#include "screenshotinfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <functional>

class QFile;

// The local store of work-diary captures that could not be uploaded at once, and its upload
// pass. The file is the only truth: a record leaves it only once the service has accepted it.
//
// Every disk operation of the store runs on one worker thread, in the order asked for, so a
// write and a pass's reads and rewrites never interleave. The ...Async calls return at once
// and answer on this object's thread; the plain calls wait for the queued operations first and
// then run on the calling thread.
class OfflineStorage : public QObject
{
    Q_OBJECT

public:
    struct ITEM
    {
        bool uploaded = false;
        bool failed = false;
        SCREENSHOT_INFO info;
    };

    enum class AddResult { Stored, Full, Failed };

    static constexpr int MaxItems = 12;
    // Copies of a damaged store kept beside it, the newest ones.
    static constexpr int MaxDamagedCopies = 3;

    explicit OfflineStorage(
        QObject *parent = nullptr, QString path = QStringLiteral("offlineStorage.bin"));
    // Waits for the queued operations: a write in flight reaches the disk.
    ~OfflineStorage() override;

    // The store file in the per-user cache folder.
    static QString DefaultStorageFile();

    // Makes the file's folder (missing folders created private) and uses path as the store;
    // temporary files of a rewrite that was killed are removed.
    void SetStorageFile(QString path);
    QString StorageFile() const { return m_path; }

    // Appends one record; true once it is on disk.
    bool AddItem(SCREENSHOT_INFO record);
    QList<ITEM> ReadItems();
    int GetItemsCount();
    bool IsFull();
    void Clear();
    void SetUserInfo(RestAPI::SecurityUserInfo info);

    // Appends one record after the operations asked for before (refused when checkFull and the
    // store is full); done gets the result unless context is gone by then.
    void AddItemAsync(const SCREENSHOT_INFO &record, bool checkFull, QObject *context,
        std::function<void(AddResult)> done);
    // The number of records once the operations asked for before are done. Counted on the
    // worker, unless nothing was asked for since the last count: then that count answers,
    // without the disk.
    void GetItemsCountAsync(QObject *context, std::function<void(int)> done);
    // Blocks until the queued operations are done.
    void WaitForWorker();
    // Runs on the worker before each write (tests: a slow disk, a write held in flight).
    static void SetBeforeWriteHook(std::function<void()> hook);

    // Starts a pass, or continues the running one. While the service cannot be reached
    // nothing is read: the pass waits, and PassDue tells when it may start.
    void Upload();
    bool IsUploading() const { return m_uploading; }
    // A pass ended with captures left in the store.
    bool HasRemaining() const { return m_remaining; }
    // The last try to reach the service could not connect, and no answer came since.
    bool ServiceDown() const { return m_serviceDown; }
    // A pass is waiting for the service.
    bool PassWaiting() const { return m_passWaiting; }
    // The waits before another try while no answer of the service comes: the first, doubled
    // up to the last (Intervals::StoreRetryFirst, StoreRetryMax by default).
    void SetRetryDelays(int firstMs, int maxMs);

signals:
    // A pass ended; remaining: captures are left in the store for a later pass.
    void UploadFinished(bool remaining);
    // A pass that waited for the service may start: the service answered again, or it is time
    // for another try. Queued after what told it, so that answer is handled first.
    void PassDue();
    // The own API client's log lines, for the API log.
    void NetworkManagerLogSignal(QString text);

public slots:
    void ApiDataOk(RestAPI::ApiState CurrentState, QVariant arg);
    void ApiDataError(RestAPI::ApiState CurrentState, QVariant arg);
    // Any API client's word on the service (RestAPI::ServiceReached).
    void OnServiceReached(bool reached);

private slots:
    void OnApiLog(QString text);

private:
    // The next record a pass sends, as the worker found it.
    struct NEXT
    {
        bool unreadable = false;
        int index = -1;
        int total = 0;
        QByteArray head; // the record up to its image
        QByteArray png;
    };

    void ContinuePass();
    void SendNext(const NEXT &next, bool passStart);
    void Removed(int index, bool ok);
    void EndPass(bool remaining);
    // Keeps the pass for when the service is back (or the next try).
    void WaitForService();
    void RetryDue();
    // Runs task on the worker after everything queued before.
    void Post(std::function<void()> task);
    // Runs fn on this object's thread (called on the worker).
    void Answer(std::function<void()> fn);

    static bool AppendRecord(
        QFile &file, const QByteArray &head, const QByteArray &png, qint64 pngSize);
    static bool Append(const QString &path, const QByteArray &head, const QByteArray &png);
    static int CountRecords(const QString &path);
    static NEXT FindNext(const QString &path, const QSet<int> &failed);
    static bool RemoveRecord(const QString &path, int index);
    // Marks the index-th record as uploaded without moving anything (needs no free space).
    static bool MarkSent(const QString &path, int index);
    static void RemoveStore(const QString &path);
    static void KeepDamagedCopy(const QString &path, const QString &reason);
    static void RemoveRewriteLeftovers(const QString &path);
    static void MakePrivate(QFile &file);

    bool m_uploading = false;
    bool m_remaining = false;
    // A pass's scan or removal is queued on the worker; its answer continues the pass.
    bool m_passStepQueued = false;
    QString m_path;
    QList<ITEM> m_items;
    RestAPI::SecurityUserInfo m_userInfo;
    RestAPI m_api;
    int m_currentIndex = -1; // record of the file being uploaded
    QSet<int> m_failed; // records of the file that failed in this pass
    bool m_serviceDown = false;
    bool m_passWaiting = false;
    // The upload being sent reached the service (false once its connection failed).
    bool m_sendReached = true;
    QTimer m_retry;
    int m_retryFirst = 0;
    int m_retryMax = 0;
    int m_retryDelay = 0;
    std::atomic<int> m_queued { 0 }; // operations posted and not finished
    quint64 m_posted = 0; // operations posted and writes done on this thread, so far
    // The last count, while m_posted is still countPosted; -1 when none is known.
    int m_knownCount = -1;
    quint64 m_countPosted = 0;
    QThreadPool m_worker;
};
