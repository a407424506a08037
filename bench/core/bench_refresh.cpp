// What one roster refresh costs the signed-in client (reference service, private Xvfb): the
// refresh the roster timer starts each minute (teams, members, activity pictures), measured
// over a fixed window from its start, per thread of the process.
//
//   bench_refresh [refreshes] [unchanged|changed|none] [shown|hidden] [hold] [demo|20x50]
//
// Defaults 10, unchanged, shown, demo; run from the build folder. The words after the number
// may come in any order. "changed" switches a teammate's status on the service before each
// refresh (demo account only); "none" measures the same windows without a refresh (what the
// process costs anyway). "hidden" hides the team room window first, as the tray client mostly
// runs. "hold" prints "pid N" and waits for a line on stdin before the measured refreshes and
// prints "done" after them, for attaching strace or perf (bench/core/refresh_trace.sh).
// "20x50" signs in to a service with 20 generated teams of 50 members instead of the demo seed.
//
// Printed per refresh (median, min, max over the runs): CPU time of all threads, instructions
// (where the machine counts them), wake-ups (times a thread was put on a core), voluntary
// context switches, page faults of the process and its VmRSS at the window's end, then CPU and
// wake-ups per thread name.

#include "benchsignin.h"
#include "clientallocator.h"
#include "referenceservice.h"
#include "rosterrefresher.h"
#include "rosterwindow.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QTimer>

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// The window each refresh is measured over, from its start; the refresh and what it leaves
// for later (freed memory given back, repaints) end well inside it, on a machine of its own.
constexpr int WindowMs = 1500;

struct ThreadFigures
{
    QString name;
    double cpuMs = 0;
    qint64 wakeUps = 0;
    qint64 voluntary = 0;
    qint64 instructions = -1;
};

QByteArray ReadProc(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 StatusValue(const QByteArray &status, const QByteArray &key)
{
    const int at = status.indexOf(key);
    if (at < 0)
        return 0;
    const int end = status.indexOf('\n', at);
    return status.mid(at + key.size(), end - at - key.size()).trimmed().toLongLong();
}

// Counts the instructions of one thread, user and kernel, from now on; -1 when the machine
// does not count them.
class InstructionCounter
{
public:
    explicit InstructionCounter(pid_t tid)
    {
        perf_event_attr attr {};
        attr.size = sizeof(attr);
        attr.type = PERF_TYPE_HARDWARE;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 0;
        m_fd = int(syscall(SYS_perf_event_open, &attr, tid, -1, -1, 0));
    }
    ~InstructionCounter()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    InstructionCounter(const InstructionCounter &) = delete;
    InstructionCounter &operator=(const InstructionCounter &) = delete;
    qint64 Read() const
    {
        qint64 value = 0;
        if (m_fd < 0 || read(m_fd, &value, sizeof(value)) != sizeof(value))
            return -1;
        return value;
    }

private:
    int m_fd = -1;
};

// Minor page faults of the whole process so far (/proc/self/stat, field 10).
qint64 PageFaults()
{
    const QByteArray stat = ReadProc("/proc/self/stat");
    // The fields after the command's closing parenthesis, the state (field 3) first.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 7 ? fields.at(7).toLongLong() : 0;
}

// The process's resident memory now, MB.
double ResidentMb()
{
    // "VmRSS:    51234 kB"
    const QByteArray status = ReadProc("/proc/self/status");
    const int at = status.indexOf("VmRSS:");
    if (at < 0)
        return 0;
    return status.mid(at + 6, status.indexOf('\n', at) - at - 6).trimmed().split(' ').value(0).toLongLong()
        / 1024.0;
}

// The figures of every thread of the process so far, by thread id.
QMap<int, ThreadFigures> ThreadsNow()
{
    QMap<int, ThreadFigures> threads;
    const QStringList tids = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tid : tids) {
        const QString base = "/proc/self/task/" + tid;
        ThreadFigures t;
        t.name = QString::fromUtf8(ReadProc(base + "/comm").trimmed());
        const QList<QByteArray> sched = ReadProc(base + "/schedstat").trimmed().split(' ');
        if (sched.size() < 3)
            continue;
        t.cpuMs = sched.at(0).toDouble() / 1e6;
        t.wakeUps = sched.at(2).toLongLong();
        t.voluntary = StatusValue(ReadProc(base + "/status"), "voluntary_ctxt_switches:");
        threads.insert(tid.toInt(), t);
    }
    return threads;
}

// What the threads did between two looks; threads that started meanwhile count from zero.
QMap<int, ThreadFigures> Difference(
    const QMap<int, ThreadFigures> &before, const QMap<int, ThreadFigures> &after)
{
    QMap<int, ThreadFigures> spent;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        ThreadFigures d = it.value();
        const auto was = before.constFind(it.key());
        if (was != before.constEnd()) {
            d.cpuMs -= was->cpuMs;
            d.wakeUps -= was->wakeUps;
            d.voluntary -= was->voluntary;
        }
        spent.insert(it.key(), d);
    }
    return spent;
}

// Runs the event loop for ms (a plain loop: the waiting costs nothing of its own).
void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Spread
{
    double median = 0, min = 0, max = 0;
};

Spread SpreadOf(QList<double> values)
{
    if (values.isEmpty())
        return {};
    std::sort(values.begin(), values.end());
    return { values.at(values.size() / 2), values.first(), values.last() };
}

void PrintSpread(const char *what, const QList<double> &values, const char *format)
{
    const Spread s = SpreadOf(values);
    const std::string line = std::string("  %-34s ") + format + " (min " + format + ", max "
        + format + ")\n";
    printf(line.c_str(), what, s.median, s.min, s.max);
}

} // namespace

int main(int argc, char *argv[])
{
    ConfigureClientAllocator();
    const int refreshes = argc > 1 ? qMax(1, atoi(argv[1])) : 10;
    QString mode = "unchanged";
    QString account = "demo";
    bool hidden = false;
    bool hold = false;
    for (int i = 2; i < argc; ++i) {
        const QString word = argv[i];
        if (word == "unchanged" || word == "changed" || word == "none")
            mode = word;
        else if (word == "shown" || word == "hidden")
            hidden = word == "hidden";
        else if (word == "hold")
            hold = true;
        else if (word == "demo" || word == "20x50")
            account = word;
        else if (!word.startsWith('-')) {
            fprintf(stderr, "unknown word %s\n", qPrintable(word));
            return 1;
        }
    }
    const bool large = account == "20x50";
    if (large && mode == "changed") {
        fprintf(stderr, "\"changed\" needs the demo account\n");
        return 1;
    }
    BenchClientProcess process;
    QString error = process.Start(argc, argv, "1920x1080x24");
    kwtest::ReferenceService service;
    if (error.isEmpty())
        error = BenchClientProcess::StartService(
            service, large ? QStringList { "--generated-seed", "20x50" } : QStringList());
    if (!error.isEmpty()) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    RosterWindow window;
    window.ShowSignIn();
    error = large ? BenchSignIn::SignIn(window, "bench", "bench-pass", 60000)
                  : BenchSignIn::SignIn(window, kwtest::ReferenceService::DemoLogin,
                      kwtest::ReferenceService::DemoPasswordText);
    if (!error.isEmpty()) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    RosterRefresher &refresher = window.Refresher();
    // The benchmark starts each refresh itself.
    refresher.RefreshTimer().stop();
    refresher.PicturesTimer().stop();
    refresher.AvatarsTimer().stop();
    if (hidden)
        window.hide();
    Spin(3000); // avatars, pictures and the side answers settle

    RestAPI &api = window.RosterApi();
    bool finished = false;
    QObject::connect(&api, &RestAPI::ApiDataOk, &window, [&finished](RestAPI::ApiState state) {
        if (state == RestAPI::SnapshotsLoadedState)
            finished = true;
    });

    // The window, longer under a tool (callgrind) up to the refresh's end.
    const auto awaitWindow = [&finished, &mode] {
        Spin(WindowMs);
        for (int waited = 0; mode != "none" && !finished && waited < 60000; waited += 50)
            Spin(50);
    };
    // One refresh first, so that what the first one makes once is not counted.
    finished = false;
    refresher.RefreshRoster();
    awaitWindow();
    if (hold) {
        printf("pid %lld\n", static_cast<long long>(getpid()));
        fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
    }

    QList<double> cpu, mainCpu, instructions, wakeUps, voluntary, faults, resident;
    QMap<QString, QList<double>> threadCpu, threadWakeUps;
    bool counted = true;
    for (int run = 0; run < refreshes; ++run) {
        if (mode == "changed") {
            // A teammate's status goes back and forth, which every refresh shows.
            service.setMemberStatus("sofia", run % 2 ? "online" : "do not disturb");
        }
        Spin(200); // the control request's own traffic is done
        const QMap<int, ThreadFigures> before = ThreadsNow();
        const qint64 faultsBefore = PageFaults();
        std::vector<std::unique_ptr<InstructionCounter>> counters;
        for (const int tid : before.keys())
            counters.push_back(std::make_unique<InstructionCounter>(tid));
        finished = false;
        if (mode != "none")
            refresher.RefreshRoster();
        awaitWindow();
        const QMap<int, ThreadFigures> spent = Difference(before, ThreadsNow());
        faults << double(PageFaults() - faultsBefore);
        resident << ResidentMb();
        if (mode != "none" && !finished) {
            fprintf(stderr, "refresh %d did not finish\n", run + 1);
            return 1;
        }
        qint64 runInstructions = 0;
        for (const auto &counter : counters) {
            const qint64 n = counter->Read();
            if (n < 0)
                counted = false;
            runInstructions += qMax<qint64>(0, n);
        }
        double runCpu = 0, runWakeUps = 0, runVoluntary = 0;
        QMap<QString, double> byNameCpu, byNameWakeUps;
        for (auto it = spent.constBegin(); it != spent.constEnd(); ++it) {
            runCpu += it->cpuMs;
            runWakeUps += it->wakeUps;
            runVoluntary += it->voluntary;
            byNameCpu[it->name] += it->cpuMs;
            byNameWakeUps[it->name] += it->wakeUps;
            if (it.key() == getpid())
                mainCpu << it->cpuMs;
        }
        cpu << runCpu;
        instructions << runInstructions / 1e6;
        wakeUps << runWakeUps;
        voluntary << runVoluntary;
        for (auto it = byNameCpu.constBegin(); it != byNameCpu.constEnd(); ++it) {
            threadCpu[it.key()] << it.value();
            threadWakeUps[it.key()] << byNameWakeUps.value(it.key());
        }
    }
    if (hold) {
        printf("done\n");
        fflush(stdout);
    }

    printf("roster refresh of the %s account, %s, window %s, %d runs, each over %d ms:\n",
        qPrintable(account), qPrintable(mode), hidden ? "hidden" : "shown", refreshes, WindowMs);
    PrintSpread("CPU, all threads (ms)", cpu, "%.2f");
    PrintSpread("CPU, GUI thread (ms)", mainCpu, "%.2f");
    if (counted)
        PrintSpread("instructions (millions)", instructions, "%.2f");
    else
        printf("  instructions: not counted on this machine\n");
    PrintSpread("wake-ups, all threads", wakeUps, "%.0f");
    PrintSpread("voluntary context switches", voluntary, "%.0f");
    PrintSpread("page faults", faults, "%.0f");
    PrintSpread("VmRSS at the window's end (MB)", resident, "%.1f");
    for (auto it = threadCpu.constBegin(); it != threadCpu.constEnd(); ++it) {
        const Spread c = SpreadOf(it.value());
        const Spread w = SpreadOf(threadWakeUps.value(it.key()));
        printf("  thread %-16s CPU %.2f ms (min %.2f, max %.2f), wake-ups %.0f (min %.0f, max "
               "%.0f)\n",
            qPrintable(it.key()), c.median, c.min, c.max, w.median, w.min, w.max);
    }
    return 0;
}
