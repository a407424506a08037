#include "geometrynotice.h"

#include <xcb/xproto.h>

namespace GeometryNotice {

QRect FromServer(const QByteArray &eventType, const void *message)
{
    if (!message || eventType != "xcb_generic_event_t")
        return QRect();
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks an event that a client sent with SendEvent.
    if (event->response_type != XCB_CONFIGURE_NOTIFY)
        return QRect();
    const auto *configure = static_cast<const xcb_configure_notify_event_t *>(message);
    if (configure->event != configure->window)
        return QRect(); // a child's notice
    return QRect(configure->x, configure->y, configure->width, configure->height);
}

} // namespace GeometryNotice
