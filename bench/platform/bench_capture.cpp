// Costs of a work-diary capture on a 3840x2160 desktop, one figure per process so that peak
// memory is this path's alone:
//   bench_capture levels            PNG time and size per zlib level and row filter on a
//                                   photo-like and a flat desktop picture (no display needed)
//   bench_capture zlib              zlib alone per level, strategy and memory level on the
//                                   Sub-filtered rows of those and of a black 1920x1080
//                                   desktop (the idle benchmark's Xvfb); no display needed
//   bench_capture parts [runs]      CPU time of the PNG writer, the preview scaler and both
//                                   row by row (as GrabDesktopPng runs them) per picture
//   bench_capture paint photo|flat  puts that picture on the root window of DISPLAY
//   bench_capture grab [level]      the banded grab + encode through the kept connection:
//                                   first and repeated grabs, bytes, peak memory over the start;
//                                   then the grab alone (bands to a sink that keeps nothing)
//   bench_capture grab-whole        a whole grab through a new connection and segment, then
//                                   the toolkit's PNG writer (the former path), for comparison
//   bench_capture cycle [captures]  captures through one kept back end, the free heap given
//                                   back in between as the client does after each roster
//                                   answer: CPU time and page faults of each capture (as
//                                   getrusage counts them: pages mapped ahead in one call
//                                   count too; perf stat -e page-faults counts traps only)
// Prints figures; no assertion.

#include "benchclock.h"
#include "desktopcapture.h"
#include "freememory.h"
#include "pngbandwriter.h"
#include "previewscaler.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

const QSize Desktop(3840, 2160);

using BenchClock::ProcessCpuMs;
using BenchClock::ThreadCpuMs;

// Status lines of /proc/self/status in kB.
long StatusKb(const char *key)
{
    QFile file("/proc/self/status");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void ResetPeak()
{
    QFile file("/proc/self/clear_refs");
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// Smooth colour fields with grain, like a photograph or a video frame.
QImage PhotoDesktop()
{
    QImage image(Desktop, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double u = x / 300.0;
            const double v = y / 250.0;
            const int noise = int(random.bounded(7)) - 3;
            const int r = int(128 + 90 * std::sin(u + 0.7 * v)) + noise;
            const int g = int(120 + 80 * std::sin(0.6 * u - v + 1.0)) + noise;
            const int b = int(110 + 70 * std::cos(0.4 * u + 0.9 * v)) + noise;
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return image;
}

// An office desktop: plain background, windows with title bars, text and lists.
QImage FlatDesktop()
{
    QImage image(Desktop, QImage::Format_RGB32);
    image.fill(QColor(58, 110, 165));
    QPainter painter(&image);
    QRandomGenerator random(11);
    for (int w = 0; w < 6; ++w) {
        const QRect window(120 + w * 540, 100 + (w % 3) * 560, 1500, 1150);
        painter.fillRect(window, QColor(246, 246, 246));
        painter.fillRect(window.x(), window.y(), window.width(), 40, QColor(50, 50, 60));
        painter.setPen(Qt::white);
        painter.drawText(window.x() + 12, window.y() + 27, QStringLiteral("Document %1").arg(w));
        painter.setPen(Qt::black);
        for (int line = 0; line < 50; ++line) {
            QString text;
            const int words = 4 + int(random.bounded(10));
            for (int i = 0; i < words; ++i)
                text += QString(int(2 + random.bounded(8)), QChar('a' + int(random.bounded(26))))
                    + ' ';
            painter.drawText(window.x() + 20, window.y() + 70 + line * 21, text);
        }
    }
    return image;
}

// What the idle benchmark grabs: an Xvfb root with nothing on it.
QImage BlackDesktop()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

QImage Picture(const QByteArray &name)
{
    return name == "flat" ? FlatDesktop() : PhotoDesktop();
}

QByteArray EncodeBanded(
    const QImage &image, int level, PngBandWriter::RowFilter filter = PngBandWriter::RowFilter::Sub)
{
    PngBandWriter writer(image.size(), level, filter);
    for (int top = 0; top < image.height(); top += 64) {
        const int rows = qMin(64, image.height() - top);
        writer.AddRows(QImage(
            image.constScanLine(top), image.width(), rows, image.bytesPerLine(), image.format()));
    }
    return writer.Finish();
}

QByteArray EncodeToolkit(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

int Levels()
{
    std::printf("CPU ms of the encoding; bytes of the PNG\n");
    std::printf("| level | row filter | photo-like ms | photo-like bytes | flat ms | flat bytes |\n"
                "|---|---|---|---|---|---|\n");
    const QImage photo = PhotoDesktop();
    const QImage flat = FlatDesktop();
    using Filter = PngBandWriter::RowFilter;
    for (int level = 0; level <= 10; ++level) {
        for (const Filter filter : { Filter::Sub, Filter::Adaptive }) {
            if (level == 10 && filter == Filter::Adaptive)
                break; // the toolkit picks its own
            double ms[2];
            int bytes[2];
            const QImage *pictures[2] = { &photo, &flat };
            for (int i = 0; i < 2; ++i) {
                const double start = ThreadCpuMs();
                const QByteArray png = level == 10 ? EncodeToolkit(*pictures[i])
                                                   : EncodeBanded(*pictures[i], level, filter);
                ms[i] = ThreadCpuMs() - start;
                bytes[i] = png.size();
            }
            std::printf("| %s | %s | %.0f | %d | %.0f | %d |\n",
                level == 10 ? "toolkit writer (6)" : QByteArray::number(level).constData(),
                level == 10                 ? "its own"
                    : filter == Filter::Sub ? "sub"
                                            : "adaptive",
                ms[0], bytes[0], ms[1], bytes[1]);
        }
    }
    return 0;
}

// The rows as PngBandWriter hands them to zlib: filter type Sub, then RGB differences.
std::vector<uchar> SubFilteredRows(const QImage &image)
{
    const size_t rowBytes = 1 + size_t(image.width()) * 3;
    std::vector<uchar> rows(rowBytes * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        uchar *out = &rows[rowBytes * size_t(y)];
        *out++ = 1;
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QRgb previous = 0;
        for (int x = 0; x < image.width(); ++x) {
            *out++ = uchar(qRed(line[x]) - qRed(previous));
            *out++ = uchar(qGreen(line[x]) - qGreen(previous));
            *out++ = uchar(qBlue(line[x]) - qBlue(previous));
            previous = line[x];
        }
    }
    return rows;
}

int Zlib()
{
    const QImage pictures[] = { BlackDesktop(), PhotoDesktop(), FlatDesktop() };
    std::vector<uchar> rows[3];
    for (int i = 0; i < 3; ++i)
        rows[i] = SubFilteredRows(pictures[i]);
    std::printf("CPU ms of zlib alone (least of 3 runs), bytes of its output\n");
    std::printf("| level | strategy | memLevel | black 1080p ms | bytes | photo-like 4K ms | bytes "
                "| flat 4K ms | bytes |\n|---|---|---|---|---|---|---|---|---|\n");
    const struct
    {
        const char *name;
        int strategy;
    } strategies[]
        = { { "default", Z_DEFAULT_STRATEGY }, { "filtered", Z_FILTERED }, { "rle", Z_RLE } };
    for (const int level : { 1, 2 }) {
        for (const auto &strategy : strategies) {
            for (const int memLevel : { 4, 5, 6, 7, 8, 9 }) {
                std::printf("| %d | %s | %d |", level, strategy.name, memLevel);
                for (int i = 0; i < 3; ++i) {
                    const size_t rowBytes = 1 + size_t(pictures[i].width()) * 3;
                    std::vector<uchar> out(rows[i].size() + rows[i].size() / 100 + 4096);
                    double best = 1e18;
                    uLong bytes = 0;
                    for (int run = 0; run < 3; ++run) {
                        const double start = ThreadCpuMs();
                        z_stream stream {};
                        deflateInit2(&stream, level, Z_DEFLATED, 15, memLevel, strategy.strategy);
                        stream.next_out = out.data();
                        stream.avail_out = uInt(out.size());
                        for (int y = 0; y < pictures[i].height(); ++y) {
                            stream.next_in = &rows[i][rowBytes * size_t(y)];
                            stream.avail_in = uInt(rowBytes);
                            deflate(&stream, Z_NO_FLUSH);
                        }
                        deflate(&stream, Z_FINISH);
                        bytes = stream.total_out;
                        deflateEnd(&stream);
                        best = std::min(best, ThreadCpuMs() - start);
                    }
                    std::printf(" %.1f | %lu |", best, bytes);
                }
                std::printf("\n");
                std::fflush(stdout);
            }
        }
    }
    return 0;
}

// A desktop that is one fixed picture, grabbed whole and handed on in bands.
class PictureCapture : public DesktopCapture
{
public:
    explicit PictureCapture(const QImage &picture)
        : m_picture(picture)
    { }
    QImage GrabDesktop() override { return m_picture; }
    int CountScreens() override { return 1; }
    QImage GrabScreen(int) override { return m_picture; }

private:
    QImage m_picture;
};

int Parts(int runs)
{
    std::printf("CPU ms, least of %d runs; bands of 136 rows (1 MiB at 1920 wide)\n", runs);
    std::printf("| picture | PNG writer | preview scaler | GrabDesktopPng (both, row by row) | PNG "
                "bytes |\n|---|---|---|---|---|\n");
    const struct
    {
        const char *name;
        QImage picture;
    } pictures[] = { { "black 1920x1080", BlackDesktop() },
        { "photo-like 3840x2160", PhotoDesktop() }, { "flat 3840x2160", FlatDesktop() } };
    for (const auto &entry : pictures) {
        const QImage &image = entry.picture;
        double writerMs = 1e18, scalerMs = 1e18, bothMs = 1e18;
        int bytes = 0;
        for (int run = 0; run < runs; ++run) {
            double start = ThreadCpuMs();
            PngBandWriter writer(image.size(), 1);
            PreviewScaler scaler(image.size(), QSize(320, 180));
            for (int top = 0; top < image.height(); top += 136) {
                const QImage band(image.constScanLine(top), image.width(),
                    qMin(136, image.height() - top), image.bytesPerLine(), image.format());
                writer.AddRows(band);
            }
            bytes = writer.Finish().size();
            writerMs = std::min(writerMs, ThreadCpuMs() - start);
            start = ThreadCpuMs();
            for (int top = 0; top < image.height(); top += 136) {
                const QImage band(image.constScanLine(top), image.width(),
                    qMin(136, image.height() - top), image.bytesPerLine(), image.format());
                scaler.AddRows(band, top);
            }
            scaler.Result();
            scalerMs = std::min(scalerMs, ThreadCpuMs() - start);
            PictureCapture capture(image);
            start = ThreadCpuMs();
            capture.GrabDesktopPng(1, QSize(320, 180));
            bothMs = std::min(bothMs, ThreadCpuMs() - start);
        }
        std::printf(
            "| %s | %.2f | %.2f | %.2f | %d |\n", entry.name, writerMs, scalerMs, bothMs, bytes);
    }
    return 0;
}

int Paint(const QByteArray &name)
{
    const QImage image = Picture(name);
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const int screen = DefaultScreen(display);
    const Window root = DefaultRootWindow(display);
    const Pixmap pixmap = XCreatePixmap(display, root, unsigned(image.width()),
        unsigned(image.height()), unsigned(DefaultDepth(display, screen)));
    XImage *ximage = XCreateImage(display, DefaultVisual(display, screen),
        unsigned(DefaultDepth(display, screen)), ZPixmap, 0,
        const_cast<char *>(reinterpret_cast<const char *>(image.constBits())),
        unsigned(image.width()), unsigned(image.height()), 32, image.bytesPerLine());
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(
        display, pixmap, gc, ximage, 0, 0, 0, 0, unsigned(image.width()), unsigned(image.height()));
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XFreePixmap(display, pixmap); // the root keeps it
    XFreeGC(display, gc);
    ximage->data = nullptr;
    XDestroyImage(ximage);
    XCloseDisplay(display);
    return 0;
}

int Grab(int level)
{
    const long startKb = StatusKb("VmRSS:");
    ResetPeak();
    std::unique_ptr<DesktopCapture> capture = DesktopCapture::Create();
    QByteArray times;
    int bytes = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = ProcessCpuMs();
        const DesktopCapture::PngCapture png = capture->GrabDesktopPng(level, QSize(320, 180));
        times += QByteArray(i ? ", " : "") + QByteArray::number(timer.nsecsElapsed() / 1e6, 'f', 0)
            + " ms (CPU " + QByteArray::number(ProcessCpuMs() - cpu, 'f', 0) + ")";
        bytes = png.png.size();
        if (png.png.isEmpty())
            return 1;
    }
    std::printf("banded grab + encode, level %d: %s; %d bytes; peak %.1f MB over the start\n",
        level, times.constData(), bytes, (StatusKb("VmHWM:") - startKb) / 1024.0);
    double grabMs = 1e18;
    for (int i = 0; i < 5; ++i) {
        const double cpu = ThreadCpuMs();
        capture->GrabDesktopBands([](const QImage &, int, const QSize &) { return true; });
        grabMs = std::min(grabMs, ThreadCpuMs() - cpu);
    }
    std::printf("the grab alone: %.2f ms CPU of this thread (least of 5)\n", grabMs);
    return 0;
}

int Cycle(int captures)
{
    std::unique_ptr<DesktopCapture> capture = DesktopCapture::Create();
    std::vector<double> ms;
    std::vector<long> faults;
    int bytes = 0;
    for (int i = 0; i < captures; ++i) {
        ReturnFreeMemory();
        const double cpu = ThreadCpuMs();
        const long faultsBefore = BenchClock::MinorFaults(RUSAGE_THREAD);
        DesktopCapture::PngCapture png = capture->GrabDesktopPng(1, QSize(320, 180));
        ms.push_back(ThreadCpuMs() - cpu);
        faults.push_back(BenchClock::MinorFaults(RUSAGE_THREAD) - faultsBefore);
        if (png.png.isEmpty())
            return 1;
        bytes = png.png.size();
    }
    std::printf("capture | CPU ms | page faults\n");
    for (size_t i = 0; i < ms.size(); ++i)
        std::printf("%zu | %.2f | %ld\n", i + 1, ms[i], faults[i]);
    if (ms.size() > 2) {
        std::vector<double> later(ms.begin() + 1, ms.end());
        std::vector<long> laterFaults(faults.begin() + 1, faults.end());
        std::sort(later.begin(), later.end());
        std::sort(laterFaults.begin(), laterFaults.end());
        std::printf("after the first: CPU ms min %.2f median %.2f; page faults median %ld; "
                    "%d bytes\n",
            later.front(), later[later.size() / 2], laterFaults[laterFaults.size() / 2], bytes);
    }
    return 0;
}

// The former path: a connection and a whole-desktop segment per grab, then the toolkit's writer.
int GrabWhole()
{
    const long startKb = StatusKb("VmRSS:");
    ResetPeak();
    QElapsedTimer timer;
    timer.start();
    const double cpu = ProcessCpuMs();
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const int screen = DefaultScreen(display);
    XWindowAttributes root {};
    XGetWindowAttributes(display, DefaultRootWindow(display), &root);
    XShmSegmentInfo segment {};
    XImage *image = XShmCreateImage(display, DefaultVisual(display, screen),
        unsigned(DefaultDepth(display, screen)), ZPixmap, nullptr, &segment, unsigned(root.width),
        unsigned(root.height));
    segment.shmid = shmget(
        IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(image->height), IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char *>(shmat(segment.shmid, nullptr, 0));
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    XShmGetImage(display, DefaultRootWindow(display), image, 0, 0, AllPlanes);
    QImage desktop(root.width, root.height, QImage::Format_RGB32);
    for (int y = 0; y < root.height; ++y)
        std::memcpy(
            desktop.scanLine(y), image->data + y * image->bytes_per_line, size_t(root.width) * 4);
    XShmDetach(display, &segment);
    XSync(display, False);
    shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    XCloseDisplay(display);
    const double grabMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const QByteArray png = EncodeToolkit(desktop);
    std::printf("whole grab %.0f ms + toolkit PNG %.0f ms = %.0f ms (CPU %.0f); %d bytes; peak "
                "%.1f MB over the start\n",
        grabMs, timer.nsecsElapsed() / 1e6, grabMs + timer.nsecsElapsed() / 1e6,
        ProcessCpuMs() - cpu, png.size(), (StatusKb("VmHWM:") - startKb) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool offscreen = argc < 2 || QByteArray(argv[1]) == "levels"
        || QByteArray(argv[1]) == "zlib" || QByteArray(argv[1]) == "parts";
    if (!offscreen && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_capture %s needs an X display (DISPLAY)\n", argv[1]);
        return 1;
    }
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("levels");
    if (offscreen || mode == "paint") {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // text on the flat desktop needs fonts only
        QGuiApplication app(argc, argv);
        if (mode == "paint")
            return Paint(argc > 2 ? QByteArray(argv[2]) : QByteArray("photo"));
        if (mode == "zlib")
            return Zlib();
        if (mode == "parts")
            return Parts(argc > 2 ? qMax(1, std::atoi(argv[2])) : 5);
        return Levels();
    }
    QGuiApplication app(argc, argv);
    if (mode == "grab")
        return Grab(argc > 2 ? std::atoi(argv[2]) : 1);
    if (mode == "grab-whole")
        return GrabWhole();
    if (mode == "cycle")
        return Cycle(argc > 2 ? qMax(1, std::atoi(argv[2])) : 10);
    std::fprintf(stderr,
        "usage: bench_capture levels | zlib | parts [runs] | paint photo|flat | grab [level] | "
        "grab-whole | cycle [captures]\n");
    return 2;
}
