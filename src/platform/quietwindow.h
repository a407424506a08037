#pragma once

#include <QtGlobal>

// A top-level window that slides in small steps. While it is quiet, the window system does not
// tell this program of each step (the move, the size hints written with it). From then on it
// also keeps the window's pixels while it is mapped, so that a step into view is shown without
// asking for a repaint. Where the window system offers neither, these do nothing.
namespace QuietWindow {

// Makes `window` (a native window id) quiet. Returns what Resume needs to undo it; 0 when nothing
// was changed.
quint32 Pause(quintptr window);
// Lets the notices that Pause held back through again; `paused` is what Pause returned.
void Resume(quintptr window, quint32 paused);

} // namespace QuietWindow
