#pragma once

#include <QByteArray>
#include <QRect>

// A window system's notice that one of our top-level windows moved or changed size, as Qt hands
// native events to QWidget::nativeEvent.
namespace GeometryNotice {

// The geometry in native pixels that `message` reports when it is such a notice from the X
// server itself (one sent by another client, such as a window manager, does not count); an
// invalid rectangle for anything else.
QRect FromServer(const QByteArray &eventType, const void *message);

} // namespace GeometryNotice
