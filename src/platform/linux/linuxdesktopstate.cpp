#include "linuxdesktopstate.h"

#include <QLoggingCategory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

Q_LOGGING_CATEGORY(lcPlatform, "kw.platform")

namespace {

constexpr long MaxTitleLongs = 1024; // 4 KB of title text

} // namespace

LinuxDesktopState::LinuxDesktopState()
    : LinuxDesktopState(
        QDBusConnection::sessionBus(), QDBusConnection::systemBus(), DefaultLockRefreshMs)
{ }

LinuxDesktopState::LinuxDesktopState(
    const QDBusConnection &sessionBus, const QDBusConnection &systemBus, int lockRefreshMs)
    : m_lock(sessionBus, systemBus, lockRefreshMs)
{
    OpenDisplay();
}

LinuxDesktopState::~LinuxDesktopState() = default;

void LinuxDesktopState::OpenDisplay()
{
    m_display = m_connection.display();
    if (!m_display) {
        qCInfo(lcPlatform) << "No X display: idle time and window titles are unknown";
        return;
    }
    int event = 0;
    int error = 0;
    m_hasScreenSaverExtension = XScreenSaverQueryExtension(m_display, &event, &error);
    if (!m_hasScreenSaverExtension)
        qCInfo(lcPlatform) << "No X screen saver extension: idle time is unknown";
    m_atomActiveWindow = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    m_atomNetWmName = XInternAtom(m_display, "_NET_WM_NAME", False);
    m_atomUtf8String = XInternAtom(m_display, "UTF8_STRING", False);
    m_atomCompoundText = XInternAtom(m_display, "COMPOUND_TEXT", False);
}

qint64 LinuxDesktopState::IdleMs()
{
    return Query(false) ? m_idleMs : -1;
}

bool LinuxDesktopState::IsScreenSaverRunning()
{
    return Query(true) && m_screenSaverOn;
}

quint64 LinuxDesktopState::RequestsSent() const
{
    return m_display ? quint64(XNextRequest(m_display)) - 1 : 0;
}

// One round trip answers both idle time and screen saver; a check that asks for both within
// ReuseMs (one tick of the state check) pays for one. Idle time is always asked afresh.
bool LinuxDesktopState::Query(bool reuse)
{
    if (!m_hasScreenSaverExtension)
        return false;
    if (reuse && m_queried.isValid() && m_queried.elapsed() < ReuseMs)
        return m_queryAnswered;
    XScreenSaverInfo info {};
    m_queryAnswered = XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), &info);
    m_queried.start();
    m_idleMs = qint64(info.idle);
    m_screenSaverOn = info.state == ScreenSaverOn;
    return m_queryAnswered;
}

QString LinuxDesktopState::ForegroundWindowTitle()
{
    if (!m_display)
        return QString();
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    Window active = None;
    if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), m_atomActiveWindow, 0, 1, False,
            XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data) {
        if (type == XA_WINDOW && format == 32 && count == 1)
            active = *reinterpret_cast<Window *>(data);
        XFree(data);
    }
    if (active == None)
        return QString();
    if (std::optional<QString> title = WindowText(active, m_atomNetWmName, true))
        return *title;
    return WindowText(active, XA_WM_NAME, false).value_or(QString());
}

// The text of a window property; nothing when it is missing (or, with `utf8Only`, not
// UTF8_STRING as EWMH (the window manager hints) wants it).
std::optional<QString> LinuxDesktopState::WindowText(
    unsigned long window, unsigned long property, bool utf8Only)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(m_display, window, property, 0, MaxTitleLongs, False, AnyPropertyType,
            &type, &format, &count, &after, &data)
            != Success
        || !data)
        return std::nullopt;

    std::optional<QString> text;
    const char *chars = reinterpret_cast<const char *>(data);
    int length = int(count);
    while (length > 0 && chars[length - 1] == '\0')
        --length;
    if (format == 8 && type == m_atomUtf8String) {
        text = QString::fromUtf8(chars, length);
    } else if (format == 8 && !utf8Only && type == XA_STRING) {
        text = QString::fromLatin1(chars, length);
    } else if (format == 8 && !utf8Only && type == m_atomCompoundText) {
        XTextProperty textProperty { data, type, format, count };
        char **list = nullptr;
        int items = 0;
        if (Xutf8TextPropertyToTextList(m_display, &textProperty, &list, &items) >= Success
            && list) {
            QString joined;
            for (int i = 0; i < items; ++i)
                joined += QString::fromUtf8(list[i]);
            text = joined;
            XFreeStringList(list);
        }
    }
    XFree(data);
    return text;
}

bool LinuxDesktopState::IsLocked()
{
    return m_lock.IsLocked();
}
