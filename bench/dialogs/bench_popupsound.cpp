// Cost of the popup sound's private copy for each show: writing or checking the copy as every
// show did (PopupSound::PrivateCopy) against the copy a player makes once and then reuses while
// the source and the copy stay the same (PopupSound::CopyOf). CPU time of the calling thread and
// wall time per call, median of the rounds.
//
//   bench_popupsound [calls]     (default 200)

#include "kwresources.h"
#include "popupsound.h"
#include "tempxdg.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double ThreadUs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// {CPU µs, wall µs} per call, the median of five rounds.
std::pair<double, double> PerCall(int calls, const std::function<void()> &call)
{
    std::vector<double> cpu;
    std::vector<double> wall;
    for (int round = 0; round < 5; ++round) {
        const double cpuBefore = ThreadUs();
        const auto wallBefore = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            call();
        cpu.push_back((ThreadUs() - cpuBefore) / calls);
        wall.push_back(std::chrono::duration<double, std::micro>(
                           std::chrono::steady_clock::now() - wallBefore)
                           .count()
            / calls);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return { cpu[cpu.size() / 2], wall[wall.size() / 2] };
}

} // namespace

int main(int argc, char *argv[])
{
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    kwtest::TempXdg xdg;
    QCoreApplication app(argc, argv);
    app.setApplicationName("Kestrelworkshop Client");
    app.setOrganizationName("kestrelworkshop");
    KwInitResources();
    const QString sound = QString::fromLatin1(PopupSound::BuiltInSound);
    if (PopupSound::PrivateCopy(sound).isEmpty()) {
        std::fprintf(stderr, "no private copy\n");
        return 1;
    }
    PopupSound player;
    const auto each = PerCall(calls, [&] { (void)PopupSound::PrivateCopy(sound); });
    const auto reused = PerCall(calls, [&] { (void)player.CopyOf(sound); });
    std::printf("built-in sound's private copy, per show (%d calls, median of 5 rounds)\n", calls);
    std::printf("  checked at each show  CPU %.1f us  wall %.1f us\n", each.first, each.second);
    std::printf("  made once, reused     CPU %.1f us  wall %.1f us\n", reused.first, reused.second);
    return 0;
}
