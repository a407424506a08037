#include "screenplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ScreenPlacement {

bool HasGlobalPositions()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QRect PrimaryArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void CenterOnPrimary(QWidget *window)
{
    const QRect area = PrimaryArea();
    if (!window || area.isEmpty())
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

} // namespace ScreenPlacement
