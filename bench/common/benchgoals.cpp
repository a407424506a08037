/*
 * Checks one figure against its upper limit, and counts and prints every miss so that ExitCode
 * reports a failure.
 */
#include "benchgoals.h"

#include <cstdio>

bool BenchGoals::AtMost(const char *figure, double value, double limit, const char *unit)
{
    if (value <= limit)
        return true;
    ++m_missed;
    std::fprintf(stderr, "goal missed: %s is %.3f %s, the goal is at most %.3f %s\n", figure, value,
        unit, limit, unit);
    return false;
}
