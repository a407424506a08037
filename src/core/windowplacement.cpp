#include "windowplacement.h"

#include "settingsprovider.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void WindowPlacement::Save(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    SettingsProvider::Instance()->SaveWindowGeometry(
        QRect(frame.left(), frame.top(), client.width(), client.height()));
}

void WindowPlacement::Restore(QWidget &window)
{
    const QRect g = SettingsProvider::Instance()->GetSettings().windowGeometry;
    if (g == Default() && !window.isMinimized()) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = window.frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window.move(frame.topLeft());
        }
    } else {
        if (g.width() != 0 && g.height() != 0)
            window.resize(g.width(), g.height());
        window.move(g.left(), g.top());
    }
}
