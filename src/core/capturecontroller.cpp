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
#include "settingsprovider.h"
#include "trackingsession.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

QByteArray EncodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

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
    m_networkAvailable = m_network.IsOnline();
}

CaptureController::~CaptureController()
{
    // Grabs and encodings in flight read the desktop back end and the record.
    QThreadPool::globalInstance()->waitForDone();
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
    info.time = QTime::currentTime();
    info.date = QDate::currentDate();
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
    // A large desktop takes a while to read back from the X server: grab it off the GUI thread
    // and show the popup when the picture is there.
    if (!m_desktopCapture)
        return;
    auto *watcher = new QFutureWatcher<QImage>(this);
    const int stopCount = m_session.StopCount();
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, stopCount] {
        watcher->deleteLater();
        ShowCapture(QPixmap::fromImage(watcher->result()), stopCount);
    });
    DesktopCapture *capture = m_desktopCapture;
    watcher->setFuture(QtConcurrent::run([capture] { return capture->GrabDesktop(); }));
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
    const SettingsProvider::SETTINGS settings = SettingsProvider::Instance()->GetSettings();
    if (!settings.enableSnapshots)
        return;
    m_log.Write("Try to show popup with screenshot");
    const int live = settings.popupTimeout * 1000;
    const QString user = m_misc.UserName();
    const QString team = m_misc.TeamName();
    m_popup.Replace(
        [&] {
            return m_popup.ShowScreenshot(
                user, team, info.activeWindowTitle, info.picture, live, 10);
        },
        [this](const QString &step) { m_log.Write(step); }, { "Close prev popup", "Show popup" });
}

void CaptureController::SaveScreenshot()
{
    if (m_misc.MemoText().isEmpty())
        return;
    m_session.ResetWorkingTime();
    // The PNG is encoded off the GUI thread; the save goes on when it is ready.
    const QImage image = m_misc.ScreenshotInfo().picture.toImage();
    auto *watcher = new QFutureWatcher<QByteArray>(this);
    const SCREENSHOT_INFO record = m_misc.ScreenshotInfo();
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, record] {
        SCREENSHOT_INFO saved = record;
        saved.pngBytes = watcher->result();
        watcher->deleteLater();
        m_misc.ScreenshotInfo().pngBytes = saved.pngBytes;
        FinishSave(saved);
    });
    watcher->setFuture(QtConcurrent::run(EncodePng, image));
}

void CaptureController::FinishSave(const SCREENSHOT_INFO &info)
{
    if (!m_networkAvailable || !m_network.IsReachable()) {
        m_log.Write("Network or server is disabled Work in cache");
        StoreCapture(info);
        emit ScreenshotSaved(false);
        return;
    }
    m_log.Write("Work with cache  - check cache");
    if (m_storage.GetItemsCount() == 0) {
        Upload(info);
        return;
    }
    StoreBehindQueue(info);
    emit ScreenshotSaved(false);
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
    if (m_storage.AddItem(info))
        m_log.Write("Current show was added to cache");
    else
        m_log.Write("Work with cache was failed");
    if (m_storage.IsUploading())
        return;
    m_log.Write("Try to upload");
    m_storage.SetUserInfo(m_api.GetSecurityUserInfo());
    m_storage.ReadItems();
    m_storage.Upload();
    m_log.Write("Upload thread was runned");
    m_log.Write("Upload thread was runned normal");
    m_session.EnterCached(tr("Uploading cache..."));
}

void CaptureController::StoreCapture(const SCREENSHOT_INFO &record)
{
    m_log.Write("Try to work with cache");
    QString text;
    if (m_storage.IsFull()) {
        m_log.Write("Work with cache was failed");
        text = tr("Cache is full");
    } else {
        m_log.Write("Work with cache");
        if (m_storage.AddItem(record)) {
            m_log.Write("Work with cache - ok");
            text = tr("Writing to cache...");
        } else {
            m_log.Write("Work with cache was failed");
            text = tr("Cache can not be written");
        }
    }
    m_session.EnterCached(text);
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
    emit ScreenshotSaved(false);
}

void CaptureController::NetworkFailed()
{
    if (m_startingTicket != 0)
        UploadAnswered(false, m_startingTicket);
}
