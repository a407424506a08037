#pragma once

#include <QTime>

// The keyboard and mouse events counted in one minute of tracked time.
struct CAPTURE_SAMPLE
{
    int mouseCount = 0;
    int keyboardCount = 0;
    QTime time;
};
