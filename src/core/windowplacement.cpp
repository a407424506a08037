/*
 * Saves the window's size and place into the settings and restores them. When the stored geometry
 * is still the default, Restore centres the window instead.
 */
#include "windowplacement.h"

#include "screenplacement.h"
#include "settingsprovider.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void WindowPlacement::Save(const QWidget &window)
{
    // The size comes from the client geometry and the place from the frame's top-left. Restore
    // applies them through resize and move.
    const QRect client = window.geometry();
    // Without desktop positions only the size is the window's; the saved place stays.
    const QPoint place = ScreenPlacement::HasGlobalPositions()
        ? window.frameGeometry().topLeft()
        : SettingsProvider::Instance()->GetSettings().windowGeometry.topLeft();
    SettingsProvider::Instance()->SaveWindowGeometry(QRect(place, client.size()));
}

void WindowPlacement::Restore(QWidget &window)
{
    const QRect g = SettingsProvider::Instance()->GetSettings().windowGeometry;
    // The default geometry means nothing has been saved yet. A minimized window is not centred.
    if (g == Default() && !window.isMinimized()) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = window.frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window.move(frame.topLeft());
        }
    } else {
        // A zero width or height keeps the current size.
        if (g.width() != 0 && g.height() != 0)
            window.resize(g.width(), g.height());
        if (ScreenPlacement::HasGlobalPositions())
            window.move(g.left(), g.top());
    }
}
