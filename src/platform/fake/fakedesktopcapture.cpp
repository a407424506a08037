#include "fakedesktopcapture.h"

QImage FakeDesktopCapture::GrabDesktop()
{
    ++m_grabs;
    return m_desktop;
}

QImage FakeDesktopCapture::GrabScreen(int index)
{
    ++m_grabs;
    return index >= 0 && index < m_screens.size() ? m_screens.at(index) : QImage();
}
