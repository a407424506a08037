#pragma once

#include "desktopcapture.h"

class QRect;
class QScreen;

// Grabs through the GUI toolkit's X11 back end, where grabbing window 0 of a screen gives that
// monitor only: the whole desktop is grabbed as the virtual desktop's area.
class LinuxDesktopCapture : public DesktopCapture
{
public:
    QPixmap GrabDesktop() override;
    int CountScreens() override;
    QPixmap GrabScreen(int index) override;

private:
    static QPixmap GrabArea(QScreen *screen, const QRect &area);
};
