#pragma once

#include "restapi.h"
#include "screenshotinfo.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

class QFile;

// The local store of work-diary captures that could not be uploaded at once, and its upload
// pass. The file is the only truth: a record leaves it only once the service has accepted it.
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

    static constexpr int MaxItems = 12;
    // Copies of a damaged store kept beside it, the newest ones.
    static constexpr int MaxDamagedCopies = 3;

    explicit OfflineStorage(
        QObject *parent = nullptr, QString path = QStringLiteral("offlineStorage.bin"));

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

    // Starts a pass, or continues the running one.
    void Upload();
    bool IsUploading() const { return m_uploading; }
    // A pass ended with captures left in the store.
    bool HasRemaining() const { return m_remaining; }

signals:
    // A pass ended; remaining: captures are left in the store for a later pass.
    void UploadFinished(bool remaining);
    // The own API client's log lines, for the API log.
    void NetworkManagerLogSignal(QString text);

public slots:
    void ApiDataOk(RestAPI::ApiState CurrentState, QVariant arg);
    void ApiDataError(RestAPI::ApiState CurrentState, QVariant arg);

private slots:
    void OnApiLog(QString text);

private:
    void ContinuePass();
    bool AppendRecord(QFile &file, const SCREENSHOT_INFO &record);
    bool RemoveRecord(int index);
    // Marks the index-th record as uploaded without moving anything (needs no free space).
    bool MarkSent(int index);
    void KeepDamagedCopy(const QString &reason);
    void RemoveRewriteLeftovers();
    void EndPass(bool remaining);
    static void MakePrivate(QFile &file);

    bool m_uploading = false;
    bool m_remaining = false;
    const QByteArray m_header;
    const int m_countWidth;
    QString m_path;
    QList<ITEM> m_items;
    RestAPI::SecurityUserInfo m_userInfo;
    RestAPI m_api;
    int m_currentIndex = -1; // record of the file being uploaded
    QSet<int> m_failed; // records of the file that failed in this pass
};
