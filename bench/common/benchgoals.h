#pragma once

// The goals of one benchmark run: each figure is checked against its limit, a missed goal is
// printed as one clear line on stderr, and ExitCode() is 1 when any was missed, so that scripts
// can run benchmarks and trust their status.
class BenchGoals
{
public:
    // True when value <= limit.
    bool AtMost(const char *figure, double value, double limit, const char *unit);
    int ExitCode() const { return m_missed > 0 ? 1 : 0; }

private:
    int m_missed = 0;
};
