#pragma once

#include "desktopcapture.h"

// Where the desktop cannot be grabbed: every grab fails (and says so in the log).
class NoneDesktopCapture : public DesktopCapture
{
public:
    QImage GrabDesktop() override;
    int CountScreens() override;
    QImage GrabScreen(int index) override;
};
