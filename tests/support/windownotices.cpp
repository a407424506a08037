/*
 * Counts X events about one window as they pass through Qt's native event filter, and adds three
 * helpers that talk to the X server on a separate Xlib connection that is opened and closed on
 * each call. The filter is installed in the constructor and removed in the destructor, so counting
 * covers only the object's lifetime, and it never consumes an event. settle() waits for the server
 * to handle all pending requests and then lets Qt deliver whatever came back.
 */
#include "windownotices.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xproto.h>

#include <memory>

namespace kwtest {

namespace {

using OwnDisplay = std::unique_ptr<Display, int (*)(Display *)>;

OwnDisplay Open()
{
    return OwnDisplay(XOpenDisplay(nullptr), XCloseDisplay);
}

} // namespace

WindowNotices::WindowNotices(quintptr window)
    : m_window(window)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowNotices::~WindowNotices()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

int WindowNotices::seen(int kind) const
{
    const auto found = m_seen.find(kind);
    return found == m_seen.end() ? 0 : found->second;
}

void WindowNotices::settle()
{
    QGuiApplication::sync();
    QCoreApplication::processEvents();
}

bool WindowNotices::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event sent by another client through SendEvent; masking it counts such
    // events under the same kind.
    const int kind = event->response_type & 0x7f;
    xcb_window_t window = 0;
    if (kind == XCB_CONFIGURE_NOTIFY)
        window = static_cast<const xcb_configure_notify_event_t *>(message)->window;
    else if (kind == XCB_PROPERTY_NOTIFY)
        window = static_cast<const xcb_property_notify_event_t *>(message)->window;
    else if (kind == XCB_EXPOSE)
        window = static_cast<const xcb_expose_event_t *>(message)->window;
    else if (kind == XCB_MAP_NOTIFY)
        window = static_cast<const xcb_map_notify_event_t *>(message)->window;
    else if (kind == XCB_UNMAP_NOTIFY)
        window = static_cast<const xcb_unmap_notify_event_t *>(message)->window;
    // Events of any other kind leave window at 0 and are never counted.
    if (window && window == m_window)
        ++m_seen[kind];
    return false;
}

void TouchFromOutside(quintptr window, const QPoint &to)
{
    // On a connection of its own, the server sees the move and the property change as coming from
    // a different client; the unique_ptr closes it on every return.
    const OwnDisplay display = Open();
    if (!display)
        return;
    XMoveWindow(display.get(), Window(window), to.x(), to.y());
    const Atom probe = XInternAtom(display.get(), "KW_TEST_PROBE", False);
    const unsigned char value = 1;
    XChangeProperty(
        display.get(), Window(window), probe, XA_CARDINAL, 8, PropModeReplace, &value, 1);
    // XSync waits until the server has handled both requests before the connection is closed.
    XSync(display.get(), False);
}

QPoint ServerPosition(quintptr window)
{
    const OwnDisplay display = Open();
    // -99999 on both axes is what the caller gets when no display can be opened.
    if (!display)
        return QPoint(-99999, -99999);
    int x = -99999;
    int y = -99999;
    Window child = 0;
    // Translating the window's own origin (0, 0) into root-window coordinates gives its position
    // on the screen as the server holds it.
    XTranslateCoordinates(
        display.get(), Window(window), DefaultRootWindow(display.get()), 0, 0, &x, &y, &child);
    return QPoint(x, y);
}

bool ServerKeepsPixels()
{
    const OwnDisplay display = Open();
    return display && DoesBackingStore(DefaultScreenOfDisplay(display.get())) != NotUseful;
}

} // namespace kwtest
