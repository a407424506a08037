#pragma once

#include <QRect>

class QWidget;

// Where the window stands: saved as it closes, put back as the user signs in.
class WindowPlacement
{
public:
    // The size the window has before any was saved: then it is centred on the screen.
    static QRect Default() { return QRect(0, 0, 304, 425); }

    static void Save(const QWidget &window);
    static void Restore(QWidget &window);
};
