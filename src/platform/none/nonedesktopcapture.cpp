/*
 * Serves where the screen cannot be captured: every grab logs a warning and returns a null image,
 * though the screen count is real.
 */
#include "nonedesktopcapture.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

QImage NoneDesktopCapture::GrabDesktop()
{
    qCWarning(lcPlatform) << "This desktop offers no way to capture the screen";
    return QImage();
}

int NoneDesktopCapture::CountScreens()
{
    return QGuiApplication::screens().size();
}

QImage NoneDesktopCapture::GrabScreen(int)
{
    return GrabDesktop();
}
