#pragma once

#include "screenshotinfo.h"
#include "settingsprovider.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QThreadPool>
#include <QTimer>

#include <functional>

class ActionLog;
class DesktopCapture;
class DesktopState;
class MiscFunctions;
class NetworkChecker;
class OfflineStorage;
class RestAPI;
class TrackingSession;
class popupWindow;

// The work-diary captures while time is tracked: the first after 70 s, then every 9 or 11
// minutes; the desktop is grabbed and encoded off the GUI thread, offered in the popup (as a
// preview) and, once the popup closes, uploaded at once or kept in the offline store.
class CaptureController : public QObject
{
    Q_OBJECT

public:
    // Sends one capture; its answer comes back through UploadAnswered with the same ticket.
    using Uploader = std::function<void(const SCREENSHOT_INFO &info, int ticket)>;

    CaptureController(MiscFunctions &misc, TrackingSession &session, RestAPI &api,
        OfflineStorage &storage, NetworkChecker &network, popupWindow &popup, ActionLog &log,
        QObject *parent = nullptr);
    ~CaptureController() override;

    void SetDesktopState(DesktopState *state) { m_desktopState = state; }
    // Waits for a grab in flight: it reads the current back end.
    void SetDesktopCapture(DesktopCapture *capture);
    // Blocks until no grab or encoding is running.
    void WaitForGrabs() { m_grabThread.waitForDone(); }
    // Replaces the direct upload through the service client (tests).
    void SetUploader(Uploader uploader) { m_uploader = std::move(uploader); }

    QTimer &ScreenshotTimer() { return m_screenshotTimer; }
    int UploadsInFlight() const { return m_uploadsInFlight.size(); }

signals:
    // A capture was saved: uploaded (true) or stored/dropped (false).
    void ScreenshotSaved(bool uploaded);
    // The desktop picture of a capture has arrived.
    void CaptureReady();
    // The desktop could not be grabbed: nothing of this capture is saved.
    void CaptureFailed();
    // "Last snapshot" has something to show (true) or nothing any more (false).
    void LastSnapshotEnabled(bool enabled);

public slots:
    void OnTrackingChanged(bool tracking);
    void GetScreenshot();
    // Saves the capture on show (its popup closed); no-op while its popup is being replaced.
    void SaveScreenshot();
    // The user discarded the capture on show: nothing of it is saved.
    void Discarded() { m_onShow = false; }
    // The service's answer to the direct upload `ticket`.
    void UploadAnswered(bool ok, int ticket);
    // A request found no network; when that was the upload being sent, it counts as failed.
    void NetworkFailed();

private:
    void FillRecord();
    void Grab();
    void ShowCapture(const QPixmap &picture, int stopCount);
    void GrabFailed();
    void FinishSave(const SCREENSHOT_INFO &info);
    void Upload(const SCREENSHOT_INFO &info);
    // Both hand the record to the store's worker; ScreenshotSaved(false) follows its answer.
    void StoreCapture(const SCREENSHOT_INFO &record);
    void StoreBehindQueue(const SCREENSHOT_INFO &info);
    // Starts the store's upload pass with the signed-in user (it waits while the service
    // cannot be reached).
    void StartStoreUpload();
    // The settings, read again only after they were written.
    const SettingsProvider::SETTINGS &Settings();

    MiscFunctions &m_misc;
    TrackingSession &m_session;
    RestAPI &m_api;
    OfflineStorage &m_storage;
    NetworkChecker &m_network;
    popupWindow &m_popup;
    ActionLog &m_log;
    DesktopState *m_desktopState = nullptr;
    DesktopCapture *m_desktopCapture = nullptr;
    Uploader m_uploader;

    // Grabs and encodes one capture at a time; its thread is kept for the session, not
    // started again for every capture.
    QThreadPool m_grabThread;
    SettingsProvider::SETTINGS m_settings;
    quint64 m_settingsGeneration = 0;
    bool m_settingsRead = false;
    QTimer m_screenshotTimer;
    bool m_networkAvailable = false;
    // The popup shows a capture not saved yet; a new capture saves it before it refills the
    // record.
    bool m_onShow = false;
    // The popup is hiding the previous capture to show the next one.
    bool m_replacing = false;
    // Direct uploads sent and not answered yet, by ticket.
    QHash<int, SCREENSHOT_INFO> m_uploadsInFlight;
    int m_nextTicket = 1;
    // The ticket of the upload being handed to the service client right now.
    int m_startingTicket = 0;
};
