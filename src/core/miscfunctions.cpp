/*
 * Owns the long-lived dialogs, the tray icon, the hot keys and the capture state, all as members
 * built together with the object. During a capture, each tick of the events timer turns the input
 * counter's mouse and keyboard counts into a timestamped sample and resets the counter.
 * m_samplesCopy mirrors m_samples after every tick or restore. Only EndCapture clears it, so it
 * keeps the samples after ClearSamples or BeginCapture.
 */
#include "miscfunctions.h"

#include "intervals.h"

#include <QDesktopServices>
#include <QPainter>
#include <QUrl>

MiscFunctions::MiscFunctions(QObject *parent)
    : QObject(parent)
    , m_input(InputActivity::Create())
{
    connect(&m_captureEventsTimer, &QTimer::timeout, this, &MiscFunctions::OnCaptureEventsTimer);
    connect(&m_hotKeys, &HotKeyActions::ShortcutActivated, this, &MiscFunctions::ShortcutActivated);
    m_preferences.SetHotKeyActions(&m_hotKeys);
    // The memo and reminder editors stop blinking while their dialogs are hidden.
    m_caretPause.Watch(&m_memoDialog);
    m_caretPause.Watch(&m_remindDialog);
}

MiscFunctions::~MiscFunctions() = default;

void MiscFunctions::openLink(QString link)
{
    QDesktopServices::openUrl(QUrl(link));
}

void MiscFunctions::SetTeam(int id, const QString &name)
{
    m_teamId = id;
    m_teamName = name;
}

void MiscFunctions::SetInputActivity(std::unique_ptr<InputActivity> input)
{
    m_input = std::move(input);
}

void MiscFunctions::BeginCapture()
{
    m_samples.clear();
    // A failed start still runs the timer, so samples are recorded with whatever counts the input
    // counter reports.
    if (!m_input->Start())
        emit CountingUnavailable();
    m_captureEventsTimer.stop();
    m_captureEventsTimer.start(Intervals::Scaled(Intervals::CaptureEvents));
}

void MiscFunctions::EndCapture()
{
    m_input->Stop();
    m_captureEventsTimer.stop();
    m_samples.clear();
    m_samplesCopy.clear();
}

void MiscFunctions::OnCaptureEventsTimer()
{
    CAPTURE_SAMPLE sample;
    sample.time = QTime::currentTime();
    sample.mouseCount = m_input->MouseEvents();
    sample.keyboardCount = m_input->KeyboardEvents();
    m_input->Reset();
    m_samples.append(sample);
    m_samplesCopy = m_samples;
}

void MiscFunctions::RestoreSamples(const QList<CAPTURE_SAMPLE> &samples)
{
    // The restored samples go in front, so the list stays in time order with the samples counted
    // since.
    m_samples = samples + m_samples;
    m_samplesCopy = m_samples;
}

void MiscFunctions::RunRequest(const QString &request)
{
    // The hot key ids of the memo and of the whole-desktop snap.
    if (request == QLatin1String("memo"))
        emit ShortcutActivated(2);
    else if (request == QLatin1String("snap"))
        emit ShortcutActivated(6);
}

void MiscFunctions::SetUserPicture(const QPixmap &picture)
{
    m_userPicture = picture;
    m_userPictureVeiled = picture;
    if (picture.isNull())
        return;
    QPainter painter(&m_userPictureVeiled);
    // A white fill at alpha 60 of 255 lightens only the veiled copy; QPixmap detaches on painting,
    // so m_userPicture keeps the plain picture.
    painter.fillRect(m_userPictureVeiled.rect(), QColor(255, 255, 255, 60));
}
