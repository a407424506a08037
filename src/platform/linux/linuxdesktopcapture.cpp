#include "linuxdesktopcapture.h"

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

// The picture of a ZPixmap image of the root window's visual.
QImage ToQImage(XImage *image, const Visual *visual)
{
    QImage result(image->width, image->height, QImage::Format_RGB32);
    if (result.isNull())
        return result;
    const bool native = image->bits_per_pixel == 32 && visual->red_mask == 0xff0000
        && visual->green_mask == 0xff00 && visual->blue_mask == 0xff
        && image->byte_order
            == (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? LSBFirst : MSBFirst);
    if (native) {
        for (int y = 0; y < image->height; ++y)
            std::memcpy(result.scanLine(y), image->data + y * image->bytes_per_line,
                size_t(image->width) * 4);
        return result;
    }
    // Other depths and layouts: pixel by pixel through the visual's masks.
    const unsigned long masks[3] = { visual->red_mask, visual->green_mask, visual->blue_mask };
    int shifts[3];
    unsigned long maxima[3];
    for (int c = 0; c < 3; ++c) {
        shifts[c] = ShiftOf(masks[c]);
        maxima[c] = qMax(1ul, masks[c] >> shifts[c]);
    }
    for (int y = 0; y < image->height; ++y) {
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

QImage LinuxDesktopCapture::GrabDesktop()
{
    X11Connection connection;
    Display *display = connection.display();
    if (!display)
        return QImage();
    XWindowAttributes root {};
    if (!XGetWindowAttributes(display, DefaultRootWindow(display), &root))
        return QImage();
    QImage image;
    if (m_sharedMemory && XShmQueryExtension(display))
        image = GrabShared(connection, root.width, root.height);
    if (image.isNull())
        image = GrabPlain(connection, root.width, root.height);
    return image;
}

// The fast path: the server writes the pixels straight into a segment we share with it.
QImage LinuxDesktopCapture::GrabShared(X11Connection &connection, int width, int height)
{
    Display *display = connection.display();
    const int screen = DefaultScreen(display);
    Visual *visual = DefaultVisual(display, screen);
    XShmSegmentInfo segment {};
    XImage *image = XShmCreateImage(display, visual, unsigned(DefaultDepth(display, screen)),
        ZPixmap, nullptr, &segment, unsigned(width), unsigned(height));
    if (!image)
        return QImage();
    QImage result;
    segment.shmid = shmget(
        IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(image->height), IPC_CREAT | 0600);
    if (segment.shmid >= 0) {
        segment.shmaddr = image->data = static_cast<char *>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        if (segment.shmaddr != reinterpret_cast<char *>(-1)) {
            connection.TakeError();
            const bool attached = XShmAttach(display, &segment) && connection.TakeError() == 0;
            // Gone as soon as both sides let go of it, even if we stop half way.
            shmctl(segment.shmid, IPC_RMID, nullptr);
            if (attached) {
                if (XShmGetImage(display, DefaultRootWindow(display), image, 0, 0, AllPlanes)
                    && connection.TakeError() == 0)
                    result = ToQImage(image, visual);
                XShmDetach(display, &segment);
                XSync(display, False);
            } else {
                qCDebug(lcCapture) << "No shared memory with the X server; grabbing through "
                                      "the connection";
            }
            shmdt(segment.shmaddr);
        } else {
            shmctl(segment.shmid, IPC_RMID, nullptr);
        }
    }
    image->data = nullptr; // the segment's, not the image's
    XDestroyImage(image);
    return result;
}

QImage LinuxDesktopCapture::GrabPlain(X11Connection &connection, int width, int height)
{
    Display *display = connection.display();
    XImage *image = XGetImage(display, DefaultRootWindow(display), 0, 0, unsigned(width),
        unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return QImage();
    QImage result = ToQImage(image, DefaultVisual(display, DefaultScreen(display)));
    XDestroyImage(image);
    return result;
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
