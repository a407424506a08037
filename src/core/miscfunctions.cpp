#include "miscfunctions.h"

#include "intervals.h"
#include "kestrelhook.h"

#include <QDesktopServices>
#include <QPainter>
#include <QUrl>

MiscFunctions::MiscFunctions(QObject *parent)
    : QObject(parent)
{
    connect(&captureEventsTimer, &QTimer::timeout, this, &MiscFunctions::OnCaptureEventsTimer);
}

MiscFunctions::~MiscFunctions() = default;

void MiscFunctions::openLink(QString link)
{
    QDesktopServices::openUrl(QUrl(link));
}

void MiscFunctions::BeginCapture()
{
    samples.clear();
    Hook_SetHooks();
    captureEventsTimer.stop();
    captureEventsTimer.start(Intervals::Scaled(Intervals::CaptureEvents));
}

void MiscFunctions::EndCapture()
{
    Hook_UnhookAll();
    captureEventsTimer.stop();
    samples.clear();
    samplesCopy.clear();
}

void MiscFunctions::OnCaptureEventsTimer()
{
    CAPTURE_SAMPLE sample;
    sample.time = QTime::currentTime();
    sample.mouseCount = Hook_GetCaptureMouseEvents();
    sample.keyboardCount = Hook_GetCaptureKeybaordEvents();
    Hook_ResetResults();
    samples.append(sample);
    samplesCopy = samples;
}

void MiscFunctions::SetUserPicture(const QPixmap &picture)
{
    userPicture = picture;
    userPictureVeiled = picture;
    if (picture.isNull())
        return;
    QPainter painter(&userPictureVeiled);
    painter.fillRect(userPictureVeiled.rect(), QColor(255, 255, 255, 60));
}
