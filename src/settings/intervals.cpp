/*
 * Reads the test time scale once and derives the running intervals and timer types from it.
 */
#include "intervals.h"

#include <QString>

#include <cmath>

constexpr int Intervals::StopReminder[5];
constexpr int Intervals::MemoRemind[4];

double Intervals::Scale()
{
    static const double scale = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("KW_TIME_SCALE").toDouble(&ok);
        return (ok && value > 1.0) ? value : 1.0;
    }();
    return scale;
}

int Intervals::Scaled(int productMs)
{
    const double scale = Scale();
    if (scale == 1.0 || productMs <= 0)
        return productMs;
    // For example, 60000 ms at scale 100 gives 600 ms. A result is never below 10 ms, so a large
    // scale cannot make a zero-length timer.
    return qMax(10, int(std::lround(productMs / scale)));
}

Qt::TimerType Intervals::TimerType(int runningMs)
{
    return runningMs >= 1000 && runningMs % 1000 == 0 ? Qt::VeryCoarseTimer : Qt::CoarseTimer;
}
