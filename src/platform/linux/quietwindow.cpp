#include "quietwindow.h"

#include <QX11Info>

#include <xcb/xcb.h>

#include <memory>

namespace QuietWindow {

namespace {

// Structure notices (moves, resizes, map and unmap) and property changes: what a step causes.
constexpr quint32 StepNotices = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;

xcb_connection_t *Connection()
{
    return QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
}

// The toolkit's own selection on the window, on its own connection: the one to narrow.
quint32 Selection(xcb_connection_t *connection, quintptr window)
{
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
        xcb_get_window_attributes_reply(connection,
            xcb_get_window_attributes(connection, xcb_window_t(window)), nullptr),
        free);
    return attributes ? attributes->your_event_mask : 0;
}

} // namespace

quint32 Pause(quintptr window, quint32 known)
{
    xcb_connection_t *connection = Connection();
    if (!connection || !window)
        return 0;
    // A round trip to the server spared when the selection is known.
    const quint32 selection = known ? known : Selection(connection, window);
    if (!(selection & StepNotices))
        return 0;
    // The server keeps the pixels of the parts off screen while mapped (where it keeps any).
    const quint32 values[] = { XCB_BACKING_STORE_WHEN_MAPPED, selection & ~StepNotices };
    xcb_change_window_attributes(connection, xcb_window_t(window),
        XCB_CW_BACKING_STORE | XCB_CW_EVENT_MASK, values);
    xcb_flush(connection);
    return selection;
}

void Resume(quintptr window, quint32 paused)
{
    xcb_connection_t *connection = Connection();
    if (!connection || !window || !paused)
        return;
    xcb_change_window_attributes(connection, xcb_window_t(window), XCB_CW_EVENT_MASK, &paused);
    xcb_flush(connection);
}

} // namespace QuietWindow
