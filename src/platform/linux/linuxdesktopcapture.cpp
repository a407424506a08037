#include "linuxdesktopcapture.h"

#include <QGuiApplication>
#include <QScreen>

std::unique_ptr<DesktopCapture> DesktopCapture::Create()
{
    return std::make_unique<LinuxDesktopCapture>();
}

QPixmap LinuxDesktopCapture::GrabDesktop()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? GrabArea(primary, primary->virtualGeometry()) : QPixmap();
}

int LinuxDesktopCapture::CountScreens()
{
    return QGuiApplication::screens().size();
}

QPixmap LinuxDesktopCapture::GrabScreen(int index)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        return QPixmap();
    return GrabArea(screens.at(index), screens.at(index)->geometry());
}

// `area` is in virtual desktop coordinates; the back end takes window 0's coordinates relative
// to the screen's own origin.
QPixmap LinuxDesktopCapture::GrabArea(QScreen *screen, const QRect &area)
{
    const QPoint origin = screen->geometry().topLeft();
    return screen->grabWindow(
        0, area.x() - origin.x(), area.y() - origin.y(), area.width(), area.height());
}
