#include "fakedesktopcapture.h"

QImage FakeDesktopCapture::GrabDesktop()
{
    ++m_grabs;
    return m_failure == Failure::NoPicture ? QImage() : m_desktop;
}

bool FakeDesktopCapture::GrabDesktopBands(const BandSink &sink)
{
    if (m_failure != Failure::BrokenOff)
        return DesktopCapture::GrabDesktopBands(sink);
    ++m_grabs;
    const QImage desktop = m_desktop.convertToFormat(QImage::Format_RGB32);
    if (desktop.height() > 1)
        sink(desktop.copy(0, 0, desktop.width(), 1), 0, desktop.size());
    return false;
}

QImage FakeDesktopCapture::GrabScreen(int index)
{
    ++m_grabs;
    return index >= 0 && index < m_screens.size() ? m_screens.at(index) : QImage();
}
