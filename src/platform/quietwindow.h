#pragma once

#include <QtGlobal>

// A top-level window that slides in small steps. While it is quiet, the window system does not
// tell this program of each step (the move, the size hints written with it). From then on it
// also keeps the window's pixels while it is mapped, so that a step into view is shown without
// asking for a repaint. Where the window system offers neither, these do nothing.
namespace QuietWindow {

// Makes `window` (a native window id) quiet. Returns what Resume needs to undo it; 0 when nothing
// was changed. `known` may be what an earlier Pause of the same window returned: the server is
// then not asked for the window's selection again.
quint32 Pause(quintptr window, quint32 known = 0);
// Lets the notices that Pause held back through again; `paused` is what Pause returned.
void Resume(quintptr window, quint32 paused);

} // namespace QuietWindow
