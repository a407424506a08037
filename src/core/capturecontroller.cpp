#include "capturecontroller.h"

#include "actionlog.h"
#include "desktopcapture.h"
#include "desktopstate.h"
#include "intervals.h"
#include "miscfunctions.h"
#include "networkchecker.h"
#include "offlinestorage.h"
#include "popupwindow.h"
#include "restapi.h"
#include "trackingsession.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QtConcurrent>

namespace {

// zlib level of the capture PNGs: 4K desktops encode in a quarter of the time of the default
// level for a few percent more bytes (bench/platform/bench_capture levels).
constexpr int PngLevel = 1;
// The popup's thumbnail and "Last snapshot" draw the capture at most this large (in points).
constexpr QSize PreviewBox(320, 180);

} // namespace

CaptureController::CaptureController(MiscFunctions &misc, TrackingSession &session, RestAPI &api,
    OfflineStorage &storage, NetworkChecker &network, popupWindow &popup, ActionLog &log,
    QObject *parent)
    : QObject(parent)
    , m_misc(misc)
    , m_session(session)
    , m_api(api)
    , m_storage(storage)
    , m_network(network)
    , m_popup(popup)
    , m_log(log)
{
    m_uploader = [this](const SCREENSHOT_INFO &info, int ticket) {
        m_api.UploadScreenshot(info.memo, info.activeWindowTitle, info.keyboardTotal,
            info.mouseTotal, QHostInfo::localHostName(), info.pngBytes, info.teamRoomId,
            info.workingTime, ticket);
    };
    connect(&m_screenshotTimer, &QTimer::timeout, this, &CaptureController::GetScreenshot);
    // Captures stored while the service could not be reached go once it can; passes start
    // from captures, so not while time is not tracked.
    connect(&m_storage, &OfflineStorage::PassDue, this, [this] {
        if (m_session.IsTracking() && !m_storage.IsUploading())
            StartStoreUpload();
    });
    m_networkAvailable = m_network.IsOnline();
    m_grabThread.setMaxThreadCount(1);
    m_grabThread.setExpiryTimeout(-1);
}

CaptureController::~CaptureController()
{
    // Grabs and encodings in flight read the desktop back end and the record.
    m_grabThread.waitForDone();
}

void CaptureController::SetDesktopCapture(DesktopCapture *capture)
{
    m_grabThread.waitForDone();
    m_desktopCapture = capture;
}

const SettingsProvider::SETTINGS &CaptureController::Settings()
{
    SettingsProvider *provider = SettingsProvider::Instance();
    if (!m_settingsRead || provider->Generation() != m_settingsGeneration) {
        m_settings = provider->GetSettings();
        m_settingsGeneration = provider->Generation();
        m_settingsRead = true;
    }
    return m_settings;
}

void CaptureController::OnTrackingChanged(bool tracking)
{
    m_screenshotTimer.stop();
    if (tracking) {
        m_screenshotTimer.start(Intervals::Scaled(Intervals::ScreenshotFirst));
        return;
    }
    emit LastSnapshotEnabled(false);
}

void CaptureController::GetScreenshot()
{
    if (!m_session.IsTracking())
        return;
    const int next = QRandomGenerator::global()->bounded(2) == 0 ? Intervals::ScreenshotShort
                                                                 : Intervals::ScreenshotLong;
    if (m_onShow) {
        m_log.Write("Save the capture on show before the next one");
        SaveScreenshot();
    }
    m_networkAvailable = m_network.IsOnline();
    FillRecord();
    if (m_screenshotTimer.isActive()) {
        m_screenshotTimer.stop();
        m_screenshotTimer.start(Intervals::Scaled(next));
    }
    if (m_networkAvailable)
        m_network.LookupHost(NetworkChecker::ServiceHost());
    Grab();
}

void CaptureController::FillRecord()
{
    SCREENSHOT_INFO &info = m_misc.ScreenshotInfo();
    info = SCREENSHOT_INFO();
    info.teamRoomId = m_misc.TeamId();
    emit LastSnapshotEnabled(true);
    info.workingTime = m_session.WorkingTime();
    // One reading of the local time: time and date of the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    info.time = now.time();
    info.date = now.date();
    info.memo = m_misc.MemoText();
    info.activeWindowTitle = m_desktopState ? m_desktopState->ForegroundWindowTitle() : QString();

    info.samples = m_misc.SamplesCopy();
    m_misc.ClearSamples();
    m_log.Write("Get statistic");
    for (const CAPTURE_SAMPLE &sample : qAsConst(info.samples)) {
        info.keyboardTotal += sample.keyboardCount;
        info.mouseTotal += sample.mouseCount;
    }
    m_log.Write("Get statistic - success");
}

void CaptureController::Grab()
{
    // The desktop is read and encoded band by band off the GUI thread; only the PNG and a
    // preview come back, and the popup shows when they are there.
    if (!m_desktopCapture)
        return;
    using Result = DesktopCapture::PngCapture;
    auto *watcher = new QFutureWatcher<Result>(this);
    const int stopCount = m_session.StopCount();
    connect(watcher, &QFutureWatcher<Result>::finished, this, [this, watcher, stopCount] {
        Result capture = watcher->result();
        watcher->deleteLater();
        if (capture.png.isEmpty()) {
            GrabFailed();
            return;
        }
        m_misc.ScreenshotInfo().pngBytes = capture.png;
        ShowCapture(QPixmap::fromImage(std::move(capture.preview)), stopCount);
    });
    DesktopCapture *capture = m_desktopCapture;
    const QSize box = PreviewBox * qApp->devicePixelRatio();
    watcher->setFuture(QtConcurrent::run(
        &m_grabThread, [capture, box] { return capture->GrabDesktopPng(PngLevel, box); }));
}

void CaptureController::ShowCapture(const QPixmap &picture, int stopCount)
{
    SCREENSHOT_INFO &info = m_misc.ScreenshotInfo();
    info.picture = picture;
    // A grab that lands after a stop leaves "Last snapshot" as the stop left it.
    const bool stoppedSince = !m_session.IsTracking() || m_session.StopCount() != stopCount;
    if (!stoppedSince)
        emit LastSnapshotEnabled(true);
    emit CaptureReady();
    if (!m_session.IsTracking())
        return;
    const SettingsProvider::SETTINGS &settings = Settings();
    if (!settings.enableSnapshots)
        return;
    m_log.Write("Try to show popup with screenshot");
    const int live = settings.popupTimeout * 1000;
    const QString user = m_misc.UserName();
    const QString team = m_misc.TeamName();
    m_replacing = true;
    m_popup.Replace(
        [&] {
            return m_popup.ShowScreenshot(
                user, team, info.activeWindowTitle, info.picture, live, 10, info.pngBytes);
        },
        [this](const QString &step) { m_log.Write(step); }, { "Close prev popup", "Show popup" });
    m_replacing = false;
    m_onShow = m_popup.isVisible();
}

// The record is dropped; its counts and working time go to the next capture, which comes at its
// usual time.
void CaptureController::GrabFailed()
{
    SCREENSHOT_INFO &info = m_misc.ScreenshotInfo();
    m_log.Write("Get screenshot - failed: the desktop could not be captured, nothing saved");
    m_misc.RestoreSamples(info.samples);
    info = SCREENSHOT_INFO();
    emit LastSnapshotEnabled(false);
    emit CaptureFailed();
    if (!m_session.IsTracking())
        return;
    const int live = Settings().popupTimeout * 1000;
    const QString user = m_misc.UserName();
    const QString team = m_misc.TeamName();
    const QString text = tr("The desktop could not be captured");
    m_replacing = true;
    m_popup.Replace([&] { return m_popup.ShowMessage(user, team, text, live, 10, false); },
        [this](const QString &step) { m_log.Write(step); }, { "Close prev popup", "Show popup" });
    m_replacing = false;
    m_onShow = false;
}

void CaptureController::SaveScreenshot()
{
    if (m_replacing)
        return;
    m_onShow = false;
    if (m_misc.MemoText().isEmpty())
        return;
    if (m_misc.ScreenshotInfo().pngBytes.isEmpty()) {
        m_log.Write("No desktop picture to save");
        return;
    }
    m_session.ResetWorkingTime();
    // The PNG was written while the desktop was grabbed.
    FinishSave(m_misc.ScreenshotInfo());
    // The upload or the store has it now; "Last snapshot" needs only the preview.
    m_misc.ScreenshotInfo().pngBytes = QByteArray();
}

void CaptureController::FinishSave(const SCREENSHOT_INFO &info)
{
    if (!m_networkAvailable || !m_network.IsReachable()) {
        m_log.Write("Network or server is disabled Work in cache");
        StoreCapture(info);
        return;
    }
    m_log.Write("Work with cache  - check cache");
    // Counted after the store's writes asked for before, off this thread. The preview stays
    // here: "Last snapshot" has it, the upload and the store need only the PNG.
    SCREENSHOT_INFO record = info;
    record.picture = QPixmap();
    m_storage.GetItemsCountAsync(this, [this, record](int count) {
        if (count == 0)
            Upload(record);
        else
            StoreBehindQueue(record);
    });
}

void CaptureController::Upload(const SCREENSHOT_INFO &info)
{
    m_log.Write("Try to upload screenshot");
    const int ticket = m_nextTicket++;
    m_uploadsInFlight.insert(ticket, info);
    m_startingTicket = ticket;
    m_uploader(info, ticket);
    m_startingTicket = 0;
    m_log.Write("Try to upload screenshot - ok");
}

// Captures already wait in the store: this one joins them, and the store's upload is started.
void CaptureController::StoreBehindQueue(const SCREENSHOT_INFO &info)
{
    m_log.Write("Some screens in cache");
    m_storage.AddItemAsync(info, false, this, [this](OfflineStorage::AddResult result) {
        if (result == OfflineStorage::AddResult::Stored)
            m_log.Write("Current show was added to cache");
        else
            m_log.Write("Work with cache was failed");
        if (!m_storage.IsUploading()) {
            // The pass reads the store after this write.
            StartStoreUpload();
            m_session.EnterCached(tr("Uploading cache..."));
        }
        emit ScreenshotSaved(false);
    });
}

void CaptureController::StartStoreUpload()
{
    m_log.Write("Try to upload");
    m_storage.SetUserInfo(m_api.GetSecurityUserInfo());
    m_storage.Upload();
    m_log.Write("Upload thread was runned");
    m_log.Write("Upload thread was runned normal");
}

void CaptureController::StoreCapture(const SCREENSHOT_INFO &record)
{
    m_log.Write("Try to work with cache");
    // The store writes off this thread; its answer comes back here.
    m_storage.AddItemAsync(record, true, this, [this](OfflineStorage::AddResult result) {
        QString text;
        if (result == OfflineStorage::AddResult::Full) {
            m_log.Write("Work with cache was failed");
            text = tr("Cache is full");
        } else {
            m_log.Write("Work with cache");
            if (result == OfflineStorage::AddResult::Stored) {
                m_log.Write("Work with cache - ok");
                text = tr("Writing to cache...");
            } else {
                m_log.Write("Work with cache was failed");
                text = tr("Cache can not be written");
            }
        }
        m_session.EnterCached(text);
        emit ScreenshotSaved(false);
    });
}

void CaptureController::UploadAnswered(bool ok, int ticket)
{
    // Each answer belongs to its own capture: uploads may be answered out of order.
    const auto it = m_uploadsInFlight.find(ticket);
    if (ok) {
        if (it != m_uploadsInFlight.end())
            m_uploadsInFlight.erase(it);
        emit ScreenshotSaved(true);
        return;
    }
    if (it == m_uploadsInFlight.end())
        return;
    const SCREENSHOT_INFO failed = it.value();
    m_uploadsInFlight.erase(it);
    StoreCapture(failed);
}

void CaptureController::NetworkFailed()
{
    if (m_startingTicket != 0)
        UploadAnswered(false, m_startingTicket);
}
