/*
 * Opens its own Xlib connection and keeps it only when the server offers the XTEST extension, so
 * isOpen() tells whether fake input is possible. Each method sends fake key, button or motion
 * events and then calls XSync, which waits until the server has processed them.
 */
#include "xtestinput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kwtest {

XTestInput::XTestInput()
{
    m_display = XOpenDisplay(nullptr);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (m_display && !XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

XTestInput::~XTestInput()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestInput::keys(int times, unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    for (int i = 0; i < times; ++i) {
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    }
    XSync(m_display, False);
}

void XTestInput::press(bool down, unsigned long keysym)
{
    XTestFakeKeyEvent(
        m_display, XKeysymToKeycode(m_display, keysym), down ? True : False, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::clicks(int times, int button)
{
    for (int i = 0; i < times; ++i) {
        XTestFakeButtonEvent(m_display, unsigned(button), True, CurrentTime);
        XTestFakeButtonEvent(m_display, unsigned(button), False, CurrentTime);
    }
    XSync(m_display, False);
}

void XTestInput::moves(int steps)
{
    for (int i = 0; i < steps; ++i)
        XTestFakeRelativeMotionEvent(m_display, (i % 2) ? -1 : 1, 1, CurrentTime);
    XSync(m_display, False);
}

} // namespace kwtest
