// Costs of a snap on a 3840x2160 desktop (a private Xvfb):
// - from the snap command to the capture surface shown (grab, picture, surface, first paint);
// - the longest GUI stall while a pen stroke is drawn over the 4K picture (each pointer move
//   handled and painted before the next);
// - the longest GUI stall (event-loop gap) while a blur over 90 % of the picture is dragged and
//   released, until the finished blur is shown.
// With QT_SCALE_FACTOR=2 the same desktop is a 2x screen: 1920x1080 logical, 4K device pixels.
// Prints medians and maxima against the goals; exits 1 when a goal is missed. Beside the wall
// clock, the open is given as CPU time and pages touched for the first time (this process and the
// X server), which do not depend on what else the machine runs.

#include "benchgoals.h"
#include "clientallocator.h"
#include "desktopcapture.h"
#include "privatexvfb.h"
#include "qbluritem.h"
#include "screensnapeditor.h"
#include "screensnapwidget.h"
#include "snapcontroller.h"
#include "tempxdg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// CPU milliseconds and minor page faults so far of this process and of its X server.
struct Cost
{
    double cpu = 0;
    double faults = 0;
    Cost operator-(const Cost &o) const { return { cpu - o.cpu, faults - o.faults }; }
};

QByteArray XServerPid()
{
    // The private server is a child of this process.
    const QString self = QString("/proc/%1/task").arg(getpid());
    for (const QString &task : QDir(self).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(self + "/" + task + "/children");
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().split(' ')) {
            QFile comm("/proc/" + pid.trimmed() + "/comm");
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Xvfb")
                return pid.trimmed();
        }
    }
    return {};
}

Cost Now(const QByteArray &server)
{
    rusage self {};
    getrusage(RUSAGE_SELF, &self);
    Cost cost;
    cost.cpu = (self.ru_utime.tv_sec + self.ru_stime.tv_sec) * 1e3
        + (self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e3;
    cost.faults = double(self.ru_minflt);
    QFile stat("/proc/" + server + "/stat");
    if (!server.isEmpty() && stat.open(QIODevice::ReadOnly)) {
        // Fields after the command's closing parenthesis: minflt is the 8th, utime/stime 12th/13th.
        const QList<QByteArray> f = stat.readAll().split(')').last().trimmed().split(' ');
        if (f.size() > 12) {
            cost.faults += f.at(7).toDouble();
            cost.cpu += (f.at(11).toDouble() + f.at(12).toDouble()) * 1e3 / sysconf(_SC_CLK_TCK);
        }
    }
    return cost;
}

void Send(QWidget *target, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
        Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Counts the paints of a widget and the time they take: the filter runs each paint itself.
class PaintClock : public QObject
{
public:
    int count = 0;
    double total = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        QElapsedTimer timer;
        timer.start();
        static_cast<QWidget *>(watched)->removeEventFilter(this);
        QApplication::sendEvent(watched, event);
        watched->installEventFilter(this);
        total += timer.nsecsElapsed() / 1e6;
        ++count;
        return true;
    }
};

// This thread's CPU time so far, in milliseconds.
double ThreadCpu()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Each pointer step handled and painted (the posted paint runs on the second pass): wall clock,
// and in `cpu` this thread's CPU time, which other loads on the machine do not stretch.
double Step(QWidget *viewport, QEvent::Type type, QPoint at, double *cpu)
{
    QElapsedTimer timer;
    const double cpu0 = ThreadCpu();
    timer.start();
    Send(viewport, type, at);
    QApplication::processEvents();
    QApplication::processEvents();
    *cpu = ThreadCpu() - cpu0;
    return timer.nsecsElapsed() / 1e6;
}

// A point of the 3840x2160 layout of the drags on a picture of `logical` size.
QPoint Scaled(QPoint at, QSize logical)
{
    return QPoint(at.x() * logical.width() / 3840, at.y() * logical.height() / 2160);
}

// Shapes dragged in steps over the picture, each step handled and painted before the next.
void DragSteps(ScreensnapEditor *editor, BenchGoals &goals)
{
    const QSize logical = editor->PictureSize();
    QWidget *viewport = editor->viewport();
    double stepCpu = 0;

    // A blurred area under the drags below: rendered once here, then painted like a picture.
    editor->SetTool(ScreensnapEditor::ToolBlur);
    double blur
        = Step(viewport, QEvent::MouseButtonPress, Scaled({ 1000, 600 }, logical), &stepCpu);
    blur = std::max(
        blur, Step(viewport, QEvent::MouseMove, Scaled({ 2000, 1200 }, logical), &stepCpu));
    blur = std::max(blur,
        Step(viewport, QEvent::MouseButtonRelease, Scaled({ 2000, 1200 }, logical), &stepCpu));
    std::printf("blur of a 1000x600 area on release: %.1f ms\n", blur);

    static const struct
    {
        const char *name;
        int tool;
        bool fill;
    } Drags[] = { { "pen stroke", ScreensnapEditor::ToolPen, false },
        { "line", ScreensnapEditor::ToolLine, false },
        { "rectangle", ScreensnapEditor::ToolRectangle, false },
        { "filled rectangle", ScreensnapEditor::ToolRectangle, true },
        { "ellipse", ScreensnapEditor::ToolEllipse, false },
        { "blur area", ScreensnapEditor::ToolBlur, false } };
    for (const auto &drag : Drags) {
        editor->SetTool(drag.tool);
        editor->SetFill(drag.fill);
        std::vector<double> steps;
        std::vector<double> cpu;
        const QPoint start(200, 400);
        steps.push_back(Step(viewport, QEvent::MouseButtonPress, Scaled(start, logical), &stepCpu));
        cpu.push_back(stepCpu);
        QPoint at = start;
        for (int i = 1; i <= 600; ++i) {
            // The pen wanders across the screen; the shapes grow to nearly all of it.
            at = drag.tool == ScreensnapEditor::ToolPen
                ? QPoint(200 + i * 5, 400 + int(300 * std::sin(i / 40.0)))
                : start + QPoint(i * 3400 / 600, i * 1600 / 600);
            steps.push_back(Step(viewport, QEvent::MouseMove, Scaled(at, logical), &stepCpu));
            cpu.push_back(stepCpu);
        }
        steps.push_back(Step(viewport, QEvent::MouseButtonRelease, Scaled(at, logical), &stepCpu));
        cpu.push_back(stepCpu);
        const double longest = *std::max_element(steps.begin(), steps.end());
        std::printf("%s over 4K, one step handled and painted: median %.2f ms, max %.2f ms "
                    "(goal: no stall > 30 ms); CPU median %.2f ms, max %.2f ms\n",
            drag.name, Median(steps), longest, Median(cpu),
            *std::max_element(cpu.begin(), cpu.end()));
        goals.AtMost((std::string("longest step, ") + drag.name).c_str(), longest, 30, "ms");
    }
}

// A blur over 90 % of the picture dragged at pointer speed and released, with the event loop
// running as it does for a user: the longest gap between two turns of the loop while dragging,
// and from the release until the finished blur is on the screen.
void BlurStall(ScreensnapEditor *editor, BenchGoals &goals)
{
    editor->ResetScene();
    editor->SetTool(ScreensnapEditor::ToolBlur);
    QApplication::processEvents();
    const QSize logical = editor->PictureSize();
    const QSize side = logical * 0.95;
    const QRect area(
        QPoint((logical.width() - side.width()) / 2, (logical.height() - side.height()) / 2), side);
    QWidget *viewport = editor->viewport();

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double lastCpu = ThreadCpu();
    qint64 releasedAt = -1;
    qint64 finishedAt = -1;
    // The longest gaps, and this thread's CPU time in each: what the machine's load adds to a
    // gap is not the editor's.
    double dragGap = 0;
    double dragGapCpu = 0;
    double releaseGap = 0;
    double releaseGapCpu = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = ThreadCpu();
        double &gap = releasedAt < 0 ? dragGap : releaseGap;
        double &gapCpu = releasedAt < 0 ? dragGapCpu : releaseGapCpu;
        if ((now - last) / 1e6 > gap) {
            gap = (now - last) / 1e6;
            gapCpu = cpu - lastCpu;
        }
        last = now;
        lastCpu = cpu;
    });
    constexpr int Steps = 120;
    int step = 0;
    QTimer pointer;
    pointer.setInterval(8);
    QObject::connect(&pointer, &QTimer::timeout, [&] {
        if (step == 0) {
            Send(viewport, QEvent::MouseButtonPress, area.topLeft());
        } else if (step <= Steps) {
            Send(viewport, QEvent::MouseMove,
                area.topLeft() + (area.bottomRight() - area.topLeft()) * step / Steps);
        } else {
            Send(viewport, QEvent::MouseButtonRelease, area.bottomRight());
            releasedAt = clock.nsecsElapsed();
            pointer.stop();
        }
        ++step;
    });
    last = clock.nsecsElapsed();
    beat.start();
    pointer.start();
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (releasedAt < 0 || finishedAt >= 0)
            continue;
        auto *blur = editor->Objects().isEmpty()
            ? nullptr
            : qgraphicsitem_cast<QBlurItem *>(editor->Objects().last());
        if (!blur) {
            std::fprintf(stderr, "no blur after the release\n");
            break;
        }
        if (blur->IsFinished()) {
            finishedAt = clock.nsecsElapsed();
            break;
        }
    }
    // The finished blur's repaint, and a little more.
    while (finishedAt >= 0 && (clock.nsecsElapsed() - finishedAt) / 1e6 < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    beat.stop();
    std::printf("blur over 90 %% of %dx%d, event loop running: longest GUI stall while dragging "
                "%.1f ms (CPU %.1f ms), from the release until the finished blur is shown %.1f ms "
                "(CPU %.1f ms) (goal: no stall > 30 ms); finished %.0f ms after the release\n",
        logical.width(), logical.height(), dragGap, dragGapCpu, releaseGap, releaseGapCpu,
        finishedAt < 0 ? -1.0 : (finishedAt - releasedAt) / 1e6);
    goals.AtMost("longest stall, blur over 90 % dragged", dragGap, 30, "ms");
    goals.AtMost("longest stall, blur over 90 % released", releaseGap, 30, "ms");
}

} // namespace

int main(int argc, char *argv[])
{
    // Big blocks mapped on their own, as in the client: each grab is fresh memory.
    ConfigureClientAllocator();
    kwtest::PrivateXvfb xvfb;
    if (!xvfb.start({ "-screen", "0", "3840x2160x24" })) {
        std::fprintf(stderr, "no Xvfb\n");
        return 1;
    }
    qputenv("DISPLAY", xvfb.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    kwtest::TempXdg xdg;
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    // Something on the desktop to grab.
    QWidget backdrop(nullptr, Qt::FramelessWindowHint);
    backdrop.setStyleSheet("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #336, "
                           "stop:1 #ddb);");
    backdrop.setGeometry(0, 0, 3840, 2160);
    backdrop.show();
    (void)QTest::qWaitForWindowExposed(&backdrop);
    QTest::qWait(300);

    std::unique_ptr<DesktopCapture> capture = DesktopCapture::Create();
    SnapController snap(capture.get());
    const QByteArray server = XServerPid();
    std::vector<double> open;
    std::vector<double> openCpu;
    std::vector<double> openPages;
    std::vector<double> firstStroke;
    std::vector<double> filled;
    std::vector<double> fillCpu;
    std::vector<double> fillPages;
    std::vector<double> fillPass;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        const Cost before = Now(server);
        timer.start();
        snap.SnapWholeDesktop();
        ScreenSnapWidget *surface = snap.Surface();
        if (!surface || !QTest::qWaitForWindowExposed(surface)) {
            std::fprintf(stderr, "no surface\n");
            return 1;
        }
        QApplication::processEvents();
        open.push_back(timer.nsecsElapsed() / 1e6);
        const Cost cost = Now(server) - before;
        openCpu.push_back(cost.cpu);
        openPages.push_back(cost.faults);
        // A pen stroke begun at once, while the rest of the picture is painted in when idle.
        QWidget *viewport = surface->Editor()->viewport();
        QElapsedTimer stroke;
        stroke.start();
        Send(viewport, QEvent::MouseButtonPress, QPoint(300, 300));
        QApplication::processEvents();
        Send(viewport, QEvent::MouseMove, QPoint(340, 320));
        QApplication::processEvents();
        QApplication::processEvents();
        firstStroke.push_back(stroke.nsecsElapsed() / 1e6);
        Send(viewport, QEvent::MouseButtonRelease, QPoint(340, 320));
        double longestPass = 0;
        while (!surface->IsFilledIn() && timer.elapsed() < 10000) {
            QElapsedTimer pass;
            pass.start();
            QApplication::processEvents();
            longestPass = std::max(longestPass, pass.nsecsElapsed() / 1e6);
        }
        const Cost fill = Now(server) - before - cost;
        filled.push_back(timer.nsecsElapsed() / 1e6);
        fillCpu.push_back(fill.cpu);
        fillPages.push_back(fill.faults);
        fillPass.push_back(longestPass);
        delete surface;
        QTest::qWait(100);
    }
    {
        QElapsedTimer t;
        t.start();
        const QImage image = capture->GrabDesktop();
        const double grab = t.nsecsElapsed() / 1e6;
        t.restart();
        QPixmap pixmap = QPixmap::fromImage(image);
        const double convert = t.nsecsElapsed() / 1e6;
        t.restart();
        auto *surface = new ScreenSnapWidget(pixmap, "u", "t", 1);
        const double build = t.nsecsElapsed() / 1e6;
        PaintClock paints;
        surface->Editor()->viewport()->installEventFilter(&paints);
        t.restart();
        surface->show();
        const double mapped = t.nsecsElapsed() / 1e6;
        (void)QTest::qWaitForWindowExposed(surface);
        const double exposed = t.nsecsElapsed() / 1e6;
        QApplication::processEvents();
        const double show = t.nsecsElapsed() / 1e6;
        std::printf("  parts: grab %.1f ms, to pixmap %.1f ms, surface %.1f ms, show() %.1f ms, "
                    "exposed %.1f ms, shown %.1f ms; %d paints of the view, %.1f ms\n",
            grab, convert, build, mapped, exposed, show, paints.count, paints.total);
        delete surface;
    }
    std::printf("snap command to surface shown (3840x2160): median %.1f ms, max %.1f ms "
                "(goal < 150 ms)\n",
        Median(open), *std::max_element(open.begin(), open.end()));
    std::printf("  CPU time (client and X server) median %.1f ms; 4 KiB pages touched first "
                "median %.0f (%.1f MB; one 4K picture is %.1f MB)\n",
        Median(openCpu), Median(openPages), Median(openPages) * 4096 / 1e6, 3840 * 2160 * 4 / 1e6);
    std::printf(
        "  first pen step on the new surface handled and painted: median %.1f ms, max %.1f ms\n",
        Median(firstStroke), *std::max_element(firstStroke.begin(), firstStroke.end()));
    std::printf("  rest of the picture painted in by the client: done after median %.1f ms, max "
                "%.1f ms; CPU median %.1f ms, pages median %.0f; longest event loop pass median "
                "%.1f ms, max %.1f ms\n",
        Median(filled), *std::max_element(filled.begin(), filled.end()), Median(fillCpu),
        Median(fillPages), Median(fillPass), *std::max_element(fillPass.begin(), fillPass.end()));
    BenchGoals goals;
    goals.AtMost("snap command to surface shown, median", Median(open), 150, "ms");

    snap.SnapWholeDesktop();
    ScreenSnapWidget *surface = snap.Surface();
    (void)QTest::qWaitForWindowExposed(surface);
    ScreensnapEditor *editor = surface->Editor();
    editor->SetPen(Qt::red, 6);
    DragSteps(editor, goals);

    QElapsedTimer render;
    render.start();
    const QPixmap picture = editor->RenderPicture();
    std::printf("render of the final picture %dx%d: %.1f ms\n", picture.width(), picture.height(),
        render.nsecsElapsed() / 1e6);
    BlurStall(editor, goals);
    delete surface;
    return goals.ExitCode();
}
