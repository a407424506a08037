#pragma once

#include "desktopcapture.h"

class X11Connection;

// X11: the desktop is the root window, which spans every monitor, read on a connection of its
// own (through shared memory when the server is local); single screens through the GUI
// toolkit. Without X the desktop cannot be grabbed.
class LinuxDesktopCapture : public DesktopCapture
{
public:
    QImage GrabDesktop() override;
    int CountScreens() override;
    QImage GrabScreen(int index) override;

    // Turns the shared memory path off, to grab through the socket (the remote server case).
    void SetSharedMemoryEnabled(bool enabled) { m_sharedMemory = enabled; }

private:
    static QImage GrabShared(X11Connection &connection, int width, int height);
    static QImage GrabPlain(X11Connection &connection, int width, int height);

    bool m_sharedMemory = true;
};
