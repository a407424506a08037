#pragma once

#include "desktopcapture.h"

#include <QMutex>

#include <memory>

class X11Connection;

// X11: the desktop is the root window, which spans every monitor, read band by band on a
// connection of its own that is kept between grabs, through a small shared memory segment that
// is kept as well (or through the socket when the server is not local); single screens through
// the GUI toolkit. Without X the desktop cannot be grabbed.
class LinuxDesktopCapture : public DesktopCapture
{
public:
    LinuxDesktopCapture();
    ~LinuxDesktopCapture() override;

    QImage GrabDesktop() override;
    bool GrabDesktopBands(const BandSink &sink) override;
    int CountScreens() override;
    QImage GrabScreen(int index) override;

    // Turns the shared memory path off, to grab through the socket (the remote server case).
    void SetSharedMemoryEnabled(bool enabled);
    // The size of one band in bytes (rounded to whole rows, at least one).
    void SetBandBytes(int bytes);

private:
    struct Segment;

    bool Connect();
    bool EnsureSegment(int width, int rows);
    void DropSegment();
    bool GrabBand(int top, int rows, const BandSink &sink, const QSize &size);

    QMutex m_mutex;
    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<Segment> m_segment;
    bool m_sharedMemory = true;
    int m_bandBytes = 1 << 20;
};
