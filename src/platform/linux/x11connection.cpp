#include "x11connection.h"

#include <QHash>
#include <QMutex>

#include <X11/Xlib.h>

namespace {

QMutex g_mutex;
QHash<Display *, int> g_errors; // our connections and their last error
XErrorHandler g_previousHandler = nullptr;

int RecordOwnErrors(Display *display, XErrorEvent *event)
{
    {
        QMutexLocker lock(&g_mutex);
        const auto own = g_errors.find(display);
        if (own != g_errors.end()) {
            *own = event->error_code;
            return 0;
        }
    }
    // Other connections keep the handling they had.
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

} // namespace

X11Connection::X11Connection()
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return;
    QMutexLocker lock(&g_mutex);
    static const bool installed = [] {
        g_previousHandler = XSetErrorHandler(RecordOwnErrors);
        return true;
    }();
    Q_UNUSED(installed);
    g_errors.insert(m_display, 0);
}

X11Connection::~X11Connection()
{
    if (!m_display)
        return;
    XCloseDisplay(m_display);
    QMutexLocker lock(&g_mutex);
    g_errors.remove(m_display);
}

int X11Connection::TakeError()
{
    if (!m_display)
        return 0;
    XSync(m_display, False);
    QMutexLocker lock(&g_mutex);
    return std::exchange(g_errors[m_display], 0);
}
