#pragma once

#include <sys/resource.h>

#include <ctime>

// CPU time and page faults as the benchmarks read them.
namespace BenchClock {

inline double CpuMs(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Of the whole process.
inline double ProcessCpuMs()
{
    return CpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

// Of the calling thread alone: the machine may be busy with other work.
inline double ThreadCpuMs()
{
    return CpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// Minor page faults so far of RUSAGE_SELF (the process) or RUSAGE_THREAD.
inline long MinorFaults(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_minflt;
}

} // namespace BenchClock
