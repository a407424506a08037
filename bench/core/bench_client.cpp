// The signed-in, tracking client against the reference service on a 3840x2160 private X server:
// CPU over a quiet minute, resident memory, and the longest GUI-thread stall around a capture
// and its save.
//
//   bench_client [quiet-seconds] [captures] [none|photo|flat] [online|offline|offline-syncload]
//
// Defaults 60, 10, none (the bare server's desktop) and online; run from the build folder.
// Every stall over the goal is listed with its CLOCK_MONOTONIC start for lining up with a
// profile. offline stops the service after the quiet minute (its port refuses connections), so
// every capture goes to the offline store; offline-syncload adds a writer on the store's disk
// that writes and syncs 64 MB at a time, as a busy or slow disk.
//
// Exits 1 when a goal is missed: CPU <= 0.1 % of a core, GUI stall <= 30 ms.

#include "benchgoals.h"
#include "benchsignin.h"
#include "clientallocator.h"
#include "offlinestorage.h"
#include "referenceservice.h"
#include "rosterwindow.h"
#include "settingsprovider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace {

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A line of /proc/self/status in kB: VmRSS (resident) or VmHWM (its peak).
long StatusKb(const char *key = "VmRSS:")
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long ResidentKb()
{
    return StatusKb();
}

// Starts the peak (VmHWM) again from the present resident size.
void ResetPeak()
{
    QFile file("/proc/self/clear_refs");
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

double MonotonicMs(clockid_t clock = CLOCK_MONOTONIC)
{
    timespec now {};
    clock_gettime(clock, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Milliseconds the calling thread has waited for a core, runnable but not running
// (/proc/thread-self/schedstat); 0 where the kernel does not count it.
double RunQueueMs()
{
    static thread_local QFile schedstat("/proc/thread-self/schedstat");
    if (!schedstat.isOpen() && !schedstat.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    schedstat.seek(0);
    char text[128] = {};
    if (schedstat.read(text, sizeof(text) - 1) <= 0)
        return 0;
    return QByteArray(text).split(' ').value(1).toDouble() / 1e6;
}

// Measures the gaps between turns of the event loop while it runs: the longest, and each one
// over the goal with its monotonic start (to line it up with `perf record -k mono`), the GUI
// thread's CPU time inside it and its time waiting for a core (the rest it was blocked or
// asleep).
class StallMeter : public QObject
{
public:
    struct Stall
    {
        double startMs = 0; // CLOCK_MONOTONIC
        double lengthMs = 0;
        double cpuMs = 0;
        double queuedMs = 0;
    };

    explicit StallMeter(double reportMs)
        : m_reportMs(reportMs)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double now = MonotonicMs();
            const double cpu = MonotonicMs(CLOCK_THREAD_CPUTIME_ID);
            const double queued = RunQueueMs();
            const double gap = now - m_last;
            const Stall stall { m_last, gap, cpu - m_lastCpu, queued - m_lastQueued };
            if (gap > m_longest.lengthMs)
                m_longest = stall;
            if (gap > m_reportMs)
                m_stalls.push_back(stall);
            m_last = now;
            m_lastCpu = cpu;
            m_lastQueued = queued;
        });
    }
    void Start()
    {
        m_longest = Stall();
        m_stalls.clear();
        m_last = MonotonicMs();
        m_lastCpu = MonotonicMs(CLOCK_THREAD_CPUTIME_ID);
        m_lastQueued = RunQueueMs();
        m_timer.start(1);
    }
    Stall Longest()
    {
        m_timer.stop();
        return m_longest;
    }
    const std::vector<Stall> &Stalls() const { return m_stalls; }

private:
    QTimer m_timer;
    double m_reportMs;
    double m_last = 0;
    double m_lastCpu = 0;
    double m_lastQueued = 0;
    Stall m_longest;
    std::vector<Stall> m_stalls;
};

// Puts a photo-like or flat office picture on the root window (the benchmark program of the
// platform folder paints it, so its 33 MB are not counted here).
bool PaintDesktop(const QString &desktop)
{
    if (desktop == "none")
        return true;
    const QString painter = QDir::current().filePath("bench/platform/bench_capture");
    return QProcess::execute(painter, { "paint", desktop }) == 0;
}

// Runs the event loop until `done` or the time is up. Not QTest::qWait: between its turns it
// sleeps 10 ms without handling events, which the stall meter would count as stalls.
bool Wait(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(20);
    if (!done())
        loop.exec();
    return done();
}

// Writes and syncs 64 MB at a time into one file until stopped: a busy or slow disk.
class SyncLoad
{
public:
    ~SyncLoad() { Stop(); }
    void Start(const QString &path)
    {
        m_path = path;
        m_thread = std::thread([this] {
            QFile file(m_path);
            if (!file.open(QIODevice::WriteOnly))
                return;
            const QByteArray chunk(1 << 20, 'x');
            while (!m_stop) {
                file.seek(0);
                for (int i = 0; i < 64 && !m_stop; ++i)
                    file.write(chunk);
                file.flush();
                fdatasync(file.handle());
                ++m_rounds;
            }
        });
    }
    void Stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        m_thread.join();
        QFile::remove(m_path);
        printf("sync-heavy writer: %d round(s) of 64 MB\n", m_rounds.load());
    }

private:
    QString m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_rounds { 0 };
};

} // namespace

int main(int argc, char *argv[])
{
    ConfigureClientAllocator();
    const int quietSeconds = argc > 1 ? atoi(argv[1]) : 60;
    const int captures = argc > 2 ? atoi(argv[2]) : 10;
    const QString desktop = argc > 3 ? QString(argv[3]) : QString("none");
    const QString mode = argc > 4 ? QString(argv[4]) : QString("online");
    if (mode != "online" && mode != "offline" && mode != "offline-syncload") {
        fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
        return 1;
    }
    BenchClientProcess process;
    const QString startError
        = process.Start(argc, argv, qEnvironmentVariable("KW_BENCH_SCREEN", "3840x2160x24"));
    if (!startError.isEmpty()) {
        fprintf(stderr, "%s\n", qPrintable(startError));
        return 1;
    }
    if (!PaintDesktop(desktop)) {
        fprintf(stderr, "the desktop could not be painted (bench_capture built?)\n");
        return 1;
    }

    kwtest::ReferenceService service;
    const QString serviceError = BenchClientProcess::StartService(service);
    if (!serviceError.isEmpty()) {
        fprintf(stderr, "%s\n", qPrintable(serviceError));
        return 1;
    }
    SettingsProvider::Instance()->SetValue("POPUP_TIMEOUT", 1);

    printf("resident memory at start: %.1f MB\n", ResidentKb() / 1024.0);
    RosterWindow window;
    window.ShowSignIn();
    QTest::qWait(500);
    printf("resident memory signed out: %.1f MB\n", ResidentKb() / 1024.0);
    const QString signInError = BenchSignIn::SignInAndTrack(window, "dana", "dana-pass");
    if (!signInError.isEmpty()) {
        fprintf(stderr, "%s\n", qPrintable(signInError));
        return 1;
    }
    QTest::qWait(2000); // pictures and the first answers settle

    const double cpuBefore = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    {
        // A plain event loop: the waiting itself costs nothing.
        QEventLoop loop;
        QTimer::singleShot(quietSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double cpu = CpuSeconds() - cpuBefore;
    const double seconds = wall.elapsed() / 1000.0;
    printf("quiet tracking: %.3f s CPU over %.1f s = %.3f%% of one core\n", cpu, seconds,
        100.0 * cpu / seconds);
    printf("resident memory: %.1f MB\n", ResidentKb() / 1024.0);
    BenchGoals goals;
    goals.AtMost("quiet tracking CPU", 100.0 * cpu / seconds, 0.1, "% of one core");

    // Offline: the service's port refuses connections from now on.
    if (mode != "online") {
        service.stop();
        printf("offline: the service is stopped, captures go to the store %s\n",
            qPrintable(OfflineStorage::DefaultStorageFile()));
    }
    SyncLoad syncLoad;
    if (mode == "offline-syncload")
        syncLoad.Start(QFileInfo(OfflineStorage::DefaultStorageFile()).path() + "/syncload");

    // A capture of the 3840x2160 desktop and its save (PNG encoding, upload or store).
    constexpr double StallGoalMs = 30;
    StallMeter meter(StallGoalMs);
    QSignalSpy ready(&window, &RosterWindow::CaptureReady);
    QSignalSpy saved(&window, &RosterWindow::ScreenshotSaved);
    const long baselineKb = ResidentKb();
    ResetPeak();
    double worst = 0;
    for (int round = 0; round < captures; ++round) {
        ready.clear();
        saved.clear();
        meter.Start();
        QElapsedTimer total;
        total.start();
        window.GetScreenshot();
        if (!Wait([&] { return ready.count() > 0; }, 20000)) {
            fprintf(stderr, "no capture\n");
            return 1;
        }
        const qint64 captured = total.elapsed();
        window.Popup().hide(); // closing the popup saves the capture
        if (!Wait([&] { return saved.count() > 0; }, 30000)) {
            fprintf(stderr, "no save\n");
            return 1;
        }
        const StallMeter::Stall longest = meter.Longest();
        Wait([] { return false; }, 300); // the finished upload is let go
        worst = qMax(worst, longest.lengthMs);
        printf("capture + save %d: picture after %lld ms, saved after %lld ms, longest GUI stall "
               "%.1f ms (from monotonic %.3f s, GUI thread CPU %.1f ms, waiting for a core %.1f "
               "ms), resident memory %.1f MB\n",
            round + 1, static_cast<long long>(captured), static_cast<long long>(total.elapsed()),
            longest.lengthMs, longest.startMs / 1e3, longest.cpuMs, longest.queuedMs,
            ResidentKb() / 1024.0);
        for (const StallMeter::Stall &stall : meter.Stalls()) {
            printf("  stall %.1f ms from monotonic %.3f s (GUI thread CPU %.1f ms, waiting for a "
                   "core %.1f ms)\n",
                stall.lengthMs, stall.startMs / 1e3, stall.cpuMs, stall.queuedMs);
        }
        goals.AtMost("GUI stall around a capture", longest.lengthMs, StallGoalMs, "ms");
    }
    printf("longest GUI stall over %d captures: %.1f ms\n", captures, worst);
    if (mode != "online") {
        printf("offline store: %d capture(s) stored\n", window.Storage().GetItemsCount());
        syncLoad.Stop();
    }
    printf("resident memory before captures %.1f MB, peak during them %.1f MB (+%.1f), after "
           "them %.1f MB\n",
        baselineKb / 1024.0, StatusKb("VmHWM:") / 1024.0,
        (StatusKb("VmHWM:") - baselineKb) / 1024.0, ResidentKb() / 1024.0);
    // Tracking keeps an input-counting connection to the X server; it must end before the
    // private server does, or the counter finds its connection broken and exits the process.
    window.on_btnTimeControl_released();
    QTest::qWait(500);
    return goals.ExitCode();
}
