#pragma once

#include "capturesample.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QTime>

// One work-diary capture; also the record of the offline store.
struct SCREENSHOT_INFO
{
    QString memo;
    QTime time;
    QDate date;
    QPixmap picture;
    QString activeWindowTitle;
    QByteArray pngBytes;
    int reserved = 0;
    int keyboardTotal = 0;
    int mouseTotal = 0;
    int teamRoomId = 0;
    QList<CAPTURE_SAMPLE> samples;
    QTime workingTime;
};
