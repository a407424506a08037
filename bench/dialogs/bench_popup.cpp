// Cost of the capture popup on a private Xvfb (1920x1080), as the capture path shows it: a
// 320x180 preview handed over as a pixmap, the popup built at start with the client's style
// sheet, a countdown of one second (POPUP_TIMEOUT 1), the slide up and down to the end.
// For the first show and for later ones: task-clock and user-space instructions of the GUI
// thread (perf_event_open; CPU time from getrusage where counters are not allowed), split into
// the show call, the rise (with the first paint), the countdown and the fall. For the whole show
// also: the CPU time of all threads, the context switches of each thread (/proc/self/task) and
// the X events the toolkit received, by kind.
//
//   bench_popup [shows]          (default 6: the first and five later ones)
//   bench_popup shots DIR        pictures of the desktop (import -window root) with the popup
//                                mid-slide, at rest, mid-countdown, discarded, as a strip over
//                                the full view and with a message, stepped by hand: to compare
//                                the pixels of two builds (compare -metric AE)
// Under perf: perf record -g --call-graph dwarf bench/dialogs/bench_popup 1

#include "clientallocator.h"
#include "kwresources.h"
#include "popupwindow.h"
#include "privatexvfb.h"
#include "settingsprovider.h"
#include "stylesheet.h"
#include "tempxdg.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QLabel>
#include <QLinearGradient>
#include <QMoveEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

#include <xcb/xproto.h>

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Task-clock (ms) and user-space instructions (millions) of the calling thread.
class ThreadCounters
{
public:
    ThreadCounters()
    {
        m_clock = Open(PERF_TYPE_SOFTWARE, PERF_COUNT_SW_TASK_CLOCK);
        m_instructions = Open(PERF_TYPE_HARDWARE, PERF_COUNT_HW_INSTRUCTIONS);
    }
    ~ThreadCounters()
    {
        for (int fd : { m_clock, m_instructions })
            if (fd >= 0)
                close(fd);
    }
    ThreadCounters(const ThreadCounters &) = delete;
    ThreadCounters &operator=(const ThreadCounters &) = delete;

    bool HasInstructions() const { return m_instructions >= 0; }

    // {ms, million instructions} so far.
    std::pair<double, double> Now() const
    {
        double ms = 0;
        if (m_clock >= 0) {
            ms = Read(m_clock) / 1e6;
        } else {
            rusage usage {};
            getrusage(RUSAGE_THREAD, &usage);
            ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        }
        return { ms, m_instructions >= 0 ? Read(m_instructions) / 1e6 : 0.0 };
    }

private:
    static int Open(quint32 type, quint64 config)
    {
        perf_event_attr attr;
        std::memset(&attr, 0, sizeof attr);
        attr.size = sizeof attr;
        attr.type = type;
        attr.config = config;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        return int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    static double Read(int fd)
    {
        quint64 value = 0;
        return read(fd, &value, sizeof value) == sizeof value ? double(value) : 0.0;
    }

    int m_clock = -1;
    int m_instructions = -1;
};

// CPU time (ms) of all the process's threads.
double ProcessMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Voluntary plus involuntary context switches so far, by thread name (threads of one name summed).
std::map<QByteArray, long> ContextSwitches()
{
    std::map<QByteArray, long> result;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + "/comm"));
        QFile status(tasks.filePath(tid + "/status"));
        if (!comm.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        long switches = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:")
                || line.startsWith("nonvoluntary_ctxt_switches:"))
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLong();
        }
        result[name] += switches;
    }
    return result;
}

// Counts the X events the toolkit hands on, by kind.
class XEventCounter : public QAbstractNativeEventFilter
{
public:
    std::map<int, long> counts;

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType == "xcb_generic_event_t")
            ++counts[static_cast<xcb_generic_event_t *>(message)->response_type & 0x7f];
        return false;
    }
};

QByteArray XEventName(int type)
{
    static const char *const names[] = { "Error", "Reply", "KeyPress", "KeyRelease",
        "ButtonPress", "ButtonRelease", "MotionNotify", "EnterNotify", "LeaveNotify", "FocusIn",
        "FocusOut", "KeymapNotify", "Expose", "GraphicsExpose", "NoExposure", "VisibilityNotify",
        "CreateNotify", "DestroyNotify", "UnmapNotify", "MapNotify", "MapRequest", "ReparentNotify",
        "ConfigureNotify", "ConfigureRequest", "GravityNotify", "ResizeRequest",
        "CirculateNotify", "CirculateRequest", "PropertyNotify", "SelectionClear",
        "SelectionRequest", "SelectionNotify", "ColormapNotify", "ClientMessage", "MappingNotify",
        "GenericEvent" };
    return type < int(sizeof names / sizeof *names) ? QByteArray(names[type])
                                                    : "event " + QByteArray::number(type);
}

// What one whole show cost the process.
struct ShowTotals
{
    double processMs = 0;
    std::map<QByteArray, long> switches; // by thread name
    std::map<int, long> events; // by X event kind
};

enum Phase { ShowCall, Rise, Countdown, Fall, Phases };
const char *const PhaseNames[Phases] = { "show call", "rise", "countdown", "fall" };

struct Show
{
    double ms[Phases + 1] = {};
    double minstr[Phases + 1] = {};
};

// Follows the popup's moves: it is at rest once it reaches `restY`, falling once below it.
class SlideWatch : public QObject
{
public:
    int restY = 0;
    bool atRest = false;
    bool falling = false;
    std::function<void(Phase)> phaseEnded;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Move)
            return false;
        const int y = static_cast<QMoveEvent *>(event)->pos().y();
        if (!atRest && y == restY) {
            atRest = true;
            phaseEnded(Rise);
        } else if (atRest && !falling && y > restY) {
            falling = true;
            phaseEnded(Countdown);
        }
        return false;
    }
};

// A 320x180 picture of a desktop, as the capture's preview.
QImage Preview()
{
    QImage image(320, 180, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 180);
    sky.setColorAt(0, QColor(52, 101, 164));
    sky.setColorAt(1, QColor(20, 40, 70));
    p.fillRect(image.rect(), sky);
    p.fillRect(QRect(30, 20, 180, 120), QColor(250, 250, 250));
    p.setPen(QColor(60, 60, 60));
    for (int i = 0; i < 12; ++i)
        p.drawLine(36, 30 + i * 9, 36 + (i * 37) % 150, 30 + i * 9);
    return image;
}

// The desktop as X has it, through ImageMagick's import.
bool Shot(const QString &dir, const QString &name)
{
    // The server's exposures of the last steps come back and are painted first.
    QApplication::sync();
    QTest::qWait(250);
    QApplication::sync();
    const int rc = QProcess::execute(
        QStringLiteral("import"), { "-window", "root", dir + "/" + name + ".png" });
    if (rc != 0)
        std::fprintf(stderr, "import failed for %s\n", qPrintable(name));
    return rc == 0;
}

// Steps the popup by hand (its timers are set far out) and takes its pictures.
int Shots(popupWindow &popup, const QImage &preview, const QString &dir)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int restY = area.y() + area.height() - popup.height() - 1;
    constexpr int Far = 1000000;
    bool ok = true;
    auto rise = [&](int steps) {
        for (int i = 0; i < steps && popup.y() > restY; ++i)
            popup.AnimationEvent();
    };
    popup.ShowScreenshot(
        "jdoe", "Acme", "editor - main.cpp", QPixmap::fromImage(preview), 5000, Far, QByteArray());
    rise(15);
    ok &= Shot(dir, "screenshot-mid-slide");
    rise(1000);
    ok &= Shot(dir, "screenshot-rest");
    popup.PopupTimeLive();
    popup.PopupTimeLive();
    ok &= Shot(dir, "screenshot-countdown");
    if (auto *discard = popup.findChild<QPushButton *>("btnDiscard"))
        discard->click();
    ok &= Shot(dir, "screenshot-discarded");
    popup.hide();
    QTest::qWait(100);

    popup.ShowScreenshot(
        "jdoe", "Acme", "editor - main.cpp", QPixmap::fromImage(preview), 5000, Far, QByteArray());
    rise(1000);
    if (auto *thumb = popup.findChild<QLabel *>("lblLastScreenshot"))
        QTest::mouseClick(thumb, Qt::LeftButton);
    QTest::qWait(300);
    popup.PopupTimeLive();
    ok &= Shot(dir, "strip-over-preview");
    if (popup.Preview())
        popup.Preview()->close();
    popup.hide();
    QTest::qWait(100);

    popup.ShowMessage("jdoe", "Acme", "Image has been copied to clipboard", 5000, Far, false);
    rise(10);
    ok &= Shot(dir, "message-mid-slide");
    rise(1000);
    popup.PopupTimeLive();
    ok &= Shot(dir, "message-rest");
    popup.hide();
    return ok ? 0 : 1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    const bool shots = argc > 2 && QByteArray(argv[1]) == "shots";
    const int shows = argc > 1 && !shots ? std::max(1, std::atoi(argv[1])) : 6;
    ConfigureClientAllocator();
    kwtest::PrivateXvfb xvfb;
    if (!xvfb.start({ "-screen", "0", "1920x1080x24" })) {
        std::fprintf(stderr, "no Xvfb\n");
        return 1;
    }
    qputenv("DISPLAY", xvfb.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    kwtest::TempXdg xdg;
    QApplication app(argc, argv);
    app.setApplicationName("Kestrelworkshop Client");
    app.setOrganizationName("kestrelworkshop");
    app.setQuitOnLastWindowClosed(false);
    KwInitResources();
    // Past the first run's save of every setting, as the signed-in client is.
    SettingsProvider::Instance()->GetSettings();
    SettingsProvider::Instance()->SetValue("SOUND_MODE", 0);

    // A window of the client's on screen with the same style sheet, as the roster window is.
    QWidget main;
    auto *layout = new QVBoxLayout(&main);
    layout->addWidget(new QLabel("jdoe"));
    layout->addWidget(new QPushButton("Stop"));
    ApplyStyleSheet(&main, QStringLiteral(":/design/mac.qss"));
    main.resize(300, 600);
    main.show();
    (void)QTest::qWaitForWindowExposed(&main);

    // Built and styled at start, as the roster window does.
    popupWindow popup;
    ApplyStyleSheet(&popup, QStringLiteral(":/design/mac.qss"));
    QTest::qWait(300);

    const QImage preview = Preview();
    if (shots)
        return Shots(popup, preview, QString::fromLocal8Bit(argv[2]));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ThreadCounters counters;
    XEventCounter xEvents;
    app.installNativeEventFilter(&xEvents);
    std::vector<Show> results;
    std::vector<ShowTotals> totals;
    for (int i = 0; i < shows; ++i) {
        Show show;
        xEvents.counts.clear();
        const std::map<QByteArray, long> switchesBefore = ContextSwitches();
        const double processBefore = ProcessMs();
        auto mark = [&](Phase phase) {
            const auto now = counters.Now();
            show.ms[phase] = now.first;
            show.minstr[phase] = now.second;
        };
        SlideWatch watch;
        watch.restY = area.y() + area.height() - popup.height() - 1;
        watch.phaseEnded = mark;
        popup.installEventFilter(&watch);
        QEventLoop loop;
        QObject::connect(&popup, &popupWindow::OnPopupWindowClose, &loop, &QEventLoop::quit);

        const auto start = counters.Now();
        const QPixmap pixmap = QPixmap::fromImage(preview);
        popup.Replace(
            [&] {
                return popup.ShowScreenshot(
                    "jdoe", "Acme", "editor - main.cpp", pixmap, 1000, 10, QByteArray());
            },
            [](const QString &) {}, { "Close prev popup", "Show popup" });
        mark(ShowCall);
        loop.exec();
        mark(Fall);
        popup.removeEventFilter(&watch);
        ShowTotals total;
        total.processMs = ProcessMs() - processBefore;
        for (const auto &thread : ContextSwitches()) {
            const auto before = switchesBefore.find(thread.first);
            total.switches[thread.first]
                = thread.second - (before == switchesBefore.end() ? 0 : before->second);
        }
        total.events = xEvents.counts;
        totals.push_back(total);

        // From marks to the cost of each phase.
        double lastMs = start.first;
        double lastInstr = start.second;
        for (int p = 0; p < Phases; ++p) {
            const double ms = show.ms[p];
            const double instr = show.minstr[p];
            show.ms[p] = ms - lastMs;
            show.minstr[p] = instr - lastInstr;
            lastMs = ms;
            lastInstr = instr;
        }
        show.ms[Phases] = lastMs - start.first;
        show.minstr[Phases] = lastInstr - start.second;
        results.push_back(show);
        QTest::qWait(200);
    }

    auto print = [&](const char *what, const std::vector<Show> &set) {
        std::printf("%-12s", what);
        for (int p = 0; p <= Phases; ++p) {
            std::vector<double> ms;
            std::vector<double> instr;
            for (const Show &s : set) {
                ms.push_back(s.ms[p]);
                instr.push_back(s.minstr[p]);
            }
            std::printf("  %s %.2f ms", p < Phases ? PhaseNames[p] : "total", Median(ms));
            if (counters.HasInstructions())
                std::printf(" %.2fM", Median(instr));
        }
        std::printf("\n");
    };
    std::printf("popup with a 320x180 capture preview, 1 s countdown; GUI thread task-clock and "
                "user-space instructions%s\n",
        counters.HasInstructions() ? "" : " (no instruction counter: CPU time only)");
    print("first show", { results.front() });
    if (results.size() > 1)
        print("later (med)", std::vector<Show>(results.begin() + 1, results.end()));

    // Whole shows: process CPU, context switches by thread, X events by kind.
    auto printTotals = [](const char *what, const std::vector<ShowTotals> &set) {
        std::vector<double> ms;
        std::map<QByteArray, std::vector<double>> switches;
        std::map<int, std::vector<double>> events;
        for (const ShowTotals &t : set) {
            ms.push_back(t.processMs);
            for (const auto &s : t.switches)
                switches[s.first];
            for (const auto &e : t.events)
                events[e.first];
        }
        for (const ShowTotals &t : set) {
            for (auto &s : switches) {
                const auto found = t.switches.find(s.first);
                s.second.push_back(found == t.switches.end() ? 0.0 : double(found->second));
            }
            for (auto &e : events) {
                const auto found = t.events.find(e.first);
                e.second.push_back(found == t.events.end() ? 0.0 : double(found->second));
            }
        }
        double allSwitches = 0;
        for (const auto &s : switches)
            allSwitches += Median(s.second);
        double allEvents = 0;
        for (const auto &e : events)
            allEvents += Median(e.second);
        std::printf("%-12s  process %.2f ms  context switches %.0f:", what, Median(ms), allSwitches);
        for (const auto &s : switches)
            std::printf(" %s %.0f", s.first.constData(), Median(s.second));
        std::printf("\n%-12s  X events %.0f:", "", allEvents);
        for (const auto &e : events)
            std::printf(" %s %.0f", XEventName(e.first).constData(), Median(e.second));
        std::printf("\n");
    };
    std::printf("whole show: CPU time of all threads, context switches by thread, X events "
                "received by kind\n");
    printTotals("first show", { totals.front() });
    if (totals.size() > 1)
        printTotals("later (med)", std::vector<ShowTotals>(totals.begin() + 1, totals.end()));
    return 0;
}
