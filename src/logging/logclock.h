#pragma once

#include <QtGlobal>

// The local wall-clock time for log lines without a time zone lookup per line: the zone's offset
// is taken again when the minute changes (which also follows a new zone or summer time).
class LogClock
{
public:
    struct Stamp
    {
        int year = 0;
        int month = 0;
        int day = 0;
        int hour = 0;
        int minute = 0;
        int second = 0;
    };

    static Stamp Now();
    // The local time of a moment given in seconds since the epoch.
    static Stamp At(qint64 epochSeconds);
};
