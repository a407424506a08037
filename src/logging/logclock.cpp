#include "logclock.h"

#include <atomic>
#include <ctime>

namespace {

// Minute since the epoch (plus one, so that 0 means "not yet") and the zone offset then.
std::atomic<qint64> g_minute { 0 };
std::atomic<long> g_offset { 0 };

long OffsetAt(qint64 epochSeconds)
{
    const qint64 minute = epochSeconds / 60 + 1;
    if (g_minute.load(std::memory_order_acquire) == minute)
        return g_offset.load(std::memory_order_relaxed);
    const time_t t = time_t(epochSeconds);
    tm local {};
    tzset(); // picks up a changed zone
    localtime_r(&t, &local);
    g_offset.store(local.tm_gmtoff, std::memory_order_relaxed);
    g_minute.store(minute, std::memory_order_release);
    return local.tm_gmtoff;
}

} // namespace

LogClock::Stamp LogClock::Now()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Lines come in bursts: the fields of a second are worked out once per thread.
    thread_local qint64 second = -1;
    thread_local Stamp stamp;
    if (now.tv_sec != second) {
        stamp = At(now.tv_sec);
        second = now.tv_sec;
    }
    return stamp;
}

LogClock::Stamp LogClock::At(qint64 epochSeconds)
{
    const time_t local = time_t(epochSeconds + OffsetAt(epochSeconds));
    tm fields {};
    gmtime_r(&local, &fields);
    Stamp s;
    s.year = fields.tm_year + 1900;
    s.month = fields.tm_mon + 1;
    s.day = fields.tm_mday;
    s.hour = fields.tm_hour;
    s.minute = fields.tm_min;
    s.second = fields.tm_sec;
    return s;
}
