// The action log's write path as the working-time tick uses it each second: the nanoseconds of
// one line (time stamp, text, copy into the buffer) for a free text given as a literal, as a
// QString, and for a numbered event with a value. Prints the median of several runs of each;
// exits 1 when a goal is missed. On a quiet machine a line took 650-1000 ns when it was made
// through QString::asprintf and toLatin1(); made in a byte buffer it takes 90-120 ns.
//
// bench_actionlog [lines per run]   (default 200000)

#include "actionlog.h"
#include "benchgoals.h"
#include "tempxdg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double MedianNsPerLine(int lines, const std::function<void()> &line)
{
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < lines; ++i)
            line();
        runs.push_back(double(timer.nsecsElapsed()) / lines);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    kwtest::TempXdg xdg;
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    QTemporaryDir dir;
    ActionLog log(dir.filePath("logs/Kestrelworkshop Client.log"), 0);

    const QString team = QStringLiteral("Kestrel Workshop Team");
    const double literal = MedianNsPerLine(lines, [&log] { log.Write("Working timer - success"); });
    const QString text = QStringLiteral("Working timer - success");
    const double wide = MedianNsPerLine(lines, [&] { log.Write(text); });
    const double event = MedianNsPerLine(lines, [&] { log.Write(112, team); });
    log.Flush();

    printf("| line | ns |\n|---|---|\n");
    printf("| free text, literal | %.0f |\n", literal);
    printf("| free text, QString | %.0f |\n", wide);
    printf("| event 112 with a value | %.0f |\n", event);

    BenchGoals goals;
    goals.AtMost("tick line (literal)", literal, 300, "ns");
    return goals.ExitCode();
}
