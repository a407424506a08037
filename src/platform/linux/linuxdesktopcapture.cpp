#include "linuxdesktopcapture.h"

#include "freememory.h"
#include "largeimage.h"
#include "x11connection.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPixmap>
#include <QScreen>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

Q_LOGGING_CATEGORY(lcCapture, "kw.platform")

namespace {

int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

bool IsNative(const XImage *image, const Visual *visual)
{
    return image->bits_per_pixel == 32 && visual->red_mask == 0xff0000
        && visual->green_mask == 0xff00 && visual->blue_mask == 0xff
        && image->byte_order
        == (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? LSBFirst : MSBFirst);
}

// The first `rows` lines of a ZPixmap image of the root window's visual. A native image is
// wrapped, not copied: the result lives only as long as the image's data.
QImage ToQImage(XImage *image, const Visual *visual, int rows)
{
    if (IsNative(image, visual)) {
        return QImage(reinterpret_cast<const uchar *>(image->data), image->width, rows,
            image->bytes_per_line, QImage::Format_RGB32);
    }
    QImage result(image->width, rows, QImage::Format_RGB32);
    if (result.isNull())
        return result;
    // Other depths and layouts: pixel by pixel through the visual's masks.
    const unsigned long masks[3] = { visual->red_mask, visual->green_mask, visual->blue_mask };
    int shifts[3];
    unsigned long maxima[3];
    for (int c = 0; c < 3; ++c) {
        shifts[c] = ShiftOf(masks[c]);
        maxima[c] = qMax(1ul, masks[c] >> shifts[c]);
    }
    for (int y = 0; y < rows; ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            int rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = int(((pixel & masks[c]) >> shifts[c]) * 255 / maxima[c]);
            line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
        }
    }
    return result;
}

} // namespace

// A band-sized image the server writes into through shared memory, attached once.
struct LinuxDesktopCapture::Segment
{
    XShmSegmentInfo info {};
    XImage *image = nullptr;
    int width = 0;
    int rows = 0;
};

LinuxDesktopCapture::LinuxDesktopCapture() = default;

LinuxDesktopCapture::~LinuxDesktopCapture()
{
    QMutexLocker lock(&m_mutex);
    DropSegment();
}

void LinuxDesktopCapture::SetSharedMemoryEnabled(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_sharedMemory = enabled;
    if (!enabled)
        DropSegment();
}

void LinuxDesktopCapture::SetBandBytes(int bytes)
{
    QMutexLocker lock(&m_mutex);
    m_bandBytes = qMax(1, bytes);
    DropSegment();
}

bool LinuxDesktopCapture::Connect()
{
    if (m_connection && m_connection->display())
        return true;
    DropSegment();
    m_connection = std::make_unique<X11Connection>();
    return m_connection->display() != nullptr;
}

bool LinuxDesktopCapture::EnsureSegment(int width, int rows)
{
    if (m_segment && m_segment->width == width && m_segment->rows == rows)
        return true;
    DropSegment();
    Display *display = m_connection->display();
    if (!XShmQueryExtension(display))
        return false;
    const int screen = DefaultScreen(display);
    auto segment = std::make_unique<Segment>();
    segment->image = XShmCreateImage(display, DefaultVisual(display, screen),
        unsigned(DefaultDepth(display, screen)), ZPixmap, nullptr, &segment->info, unsigned(width),
        unsigned(rows));
    if (!segment->image)
        return false;
    bool attached = false;
    segment->info.shmid = shmget(
        IPC_PRIVATE, size_t(segment->image->bytes_per_line) * size_t(rows), IPC_CREAT | 0600);
    if (segment->info.shmid >= 0) {
        segment->info.shmaddr = static_cast<char *>(shmat(segment->info.shmid, nullptr, 0));
        if (segment->info.shmaddr != reinterpret_cast<char *>(-1)) {
            segment->image->data = segment->info.shmaddr;
            segment->info.readOnly = False;
            // Every band is read through all of it: its pages are mapped at once.
            MapPagesNow(segment->info.shmaddr,
                size_t(segment->image->bytes_per_line) * size_t(rows), false);
            m_connection->TakeError();
            attached = XShmAttach(display, &segment->info) && m_connection->TakeError() == 0;
            if (!attached)
                shmdt(segment->info.shmaddr);
        }
        // Gone as soon as both sides let go of it, even if we stop half way.
        shmctl(segment->info.shmid, IPC_RMID, nullptr);
    }
    if (!attached) {
        qCDebug(lcCapture) << "No shared memory with the X server; grabbing through the "
                              "connection";
        segment->image->data = nullptr;
        XDestroyImage(segment->image);
        m_sharedMemory = false;
        return false;
    }
    segment->width = width;
    segment->rows = rows;
    m_segment = std::move(segment);
    return true;
}

void LinuxDesktopCapture::DropSegment()
{
    if (!m_segment)
        return;
    if (m_connection && m_connection->display()) {
        XShmDetach(m_connection->display(), &m_segment->info);
        XSync(m_connection->display(), False);
    }
    shmdt(m_segment->info.shmaddr);
    m_segment->image->data = nullptr; // the segment's, not the image's
    XDestroyImage(m_segment->image);
    m_segment.reset();
}

QImage LinuxDesktopCapture::GrabDesktop()
{
    QImage desktop;
    const bool grabbed = GrabDesktopBands([&](const QImage &rows, int top, const QSize &size) {
        if (desktop.isNull()) {
            desktop = LargeImage::Create(size, QImage::Format_RGB32);
            if (desktop.isNull())
                return false;
        }
        if (size != desktop.size())
            return false;
        for (int y = 0; y < rows.height(); ++y)
            std::memcpy(desktop.scanLine(top + y), rows.constScanLine(y), size_t(size.width()) * 4);
        return true;
    });
    return grabbed ? desktop : QImage();
}

bool LinuxDesktopCapture::GrabDesktopBands(const BandSink &sink)
{
    QMutexLocker lock(&m_mutex);
    if (!Connect())
        return false;
    Display *display = m_connection->display();
    XWindowAttributes root {};
    if (!XGetWindowAttributes(display, DefaultRootWindow(display), &root) || root.width <= 0
        || root.height <= 0)
        return false;
    const QSize size(root.width, root.height);
    const int bandRows = qBound(1, m_bandBytes / (root.width * 4), root.height);
    if (m_sharedMemory)
        EnsureSegment(root.width, bandRows);
    for (int top = 0; top < root.height; top += bandRows) {
        if (!GrabBand(top, qMin(bandRows, root.height - top), sink, size))
            return false;
    }
    return true;
}

bool LinuxDesktopCapture::GrabBand(int top, int rows, const BandSink &sink, const QSize &size)
{
    Display *display = m_connection->display();
    Visual *visual = DefaultVisual(display, DefaultScreen(display));
    if (m_segment) {
        XImage *image = m_segment->image;
        // The last band may be shorter: the request reads the image's own height.
        image->height = rows;
        const bool read
            = XShmGetImage(display, DefaultRootWindow(display), image, 0, top, AllPlanes);
        const bool kept = read && sink(ToQImage(image, visual, rows), top, size);
        image->height = m_segment->rows;
        if (!read) {
            m_connection->TakeError();
            qCDebug(lcCapture) << "Reading the desktop failed at line" << top;
        }
        return kept;
    }
    XImage *image = XGetImage(display, DefaultRootWindow(display), 0, top, unsigned(size.width()),
        unsigned(rows), AllPlanes, ZPixmap);
    if (!image) {
        m_connection->TakeError();
        qCDebug(lcCapture) << "Reading the desktop failed at line" << top;
        return false;
    }
    const bool kept = sink(ToQImage(image, visual, rows), top, size);
    XDestroyImage(image);
    return kept;
}

int LinuxDesktopCapture::CountScreens()
{
    return QGuiApplication::screens().size();
}

QImage LinuxDesktopCapture::GrabScreen(int index)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        return QImage();
    // Window 0 of a screen is that monitor alone, at full resolution.
    return screens.at(index)->grabWindow(0).toImage();
}
