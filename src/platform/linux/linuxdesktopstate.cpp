#include "linuxdesktopstate.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/extensions/sync.h>

#include <cstring>

Q_LOGGING_CATEGORY(lcPlatform, "kw.platform")

namespace {

constexpr long MaxTitleLongs = 1024; // 4 KB of title text

} // namespace

LinuxDesktopState::LinuxDesktopState()
    : LinuxDesktopState(QDBusConnection::sessionBus(), QDBusConnection::systemBus())
{ }

LinuxDesktopState::LinuxDesktopState(
    const QDBusConnection &sessionBus, const QDBusConnection &systemBus)
    : m_lock(sessionBus, systemBus)
{
    m_lock.SetChangeCallback([this] { NotifyChanged(); });
    OpenDisplay();
}

LinuxDesktopState::~LinuxDesktopState()
{
    m_events.reset();
    if (m_idleAlarm)
        XSyncDestroyAlarm(m_display, m_idleAlarm);
}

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
    if (m_hasScreenSaverExtension) {
        m_screenSaverEventBase = event;
        OpenEvents();
    }
}

void LinuxDesktopState::OpenEvents()
{
    XScreenSaverSelectInput(m_display, DefaultRootWindow(m_display), ScreenSaverNotifyMask);
    int syncError = 0;
    int major = 0;
    int minor = 0;
    if (XSyncQueryExtension(m_display, &m_syncEventBase, &syncError)
        && XSyncInitialize(m_display, &major, &minor)) {
        int count = 0;
        XSyncSystemCounter *counters = XSyncListSystemCounters(m_display, &count);
        for (int i = 0; i < count; ++i) {
            if (std::strcmp(counters[i].name, "IDLETIME") == 0)
                m_idleCounter = counters[i].counter;
        }
        if (counters)
            XSyncFreeSystemCounterList(counters);
    }
    if (!m_idleCounter)
        qCInfo(lcPlatform) << "No IDLETIME counter on the X server: idle time is asked on a timer";
    m_events
        = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    QObject::connect(m_events.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
    XFlush(m_display);
}

bool LinuxDesktopState::SignalsChanges() const
{
    return m_events && m_idleCounter && m_idleLimit >= 0;
}

void LinuxDesktopState::WatchIdleLimit(qint64 limitMs)
{
    m_idleLimit = limitMs;
    if (!m_idleCounter)
        return;
    // First wait for the limit: an alarm that is already true fires at once.
    m_idleWatched = false;
    ArmIdleAlarm();
    ReadEvents();
}

// One alarm, turned around each time it fires: "idle time at or above the limit" while the
// user is active, "below the limit" (any input) while idle. Comparisons, not transitions, so
// that an alarm set when its test is already true fires at once.
void LinuxDesktopState::ArmIdleAlarm()
{
    m_idleWatched = !m_idleWatched;
    XSyncAlarmAttributes attributes {};
    attributes.trigger.counter = m_idleCounter;
    attributes.trigger.value_type = XSyncAbsolute;
    attributes.trigger.test_type
        = m_idleWatched ? XSyncPositiveComparison : XSyncNegativeComparison;
    // "Below" is at most limit - 1: the counter stood at the limit when the first test fired, and
    // an "at most limit" test set in that same millisecond would fire at once without input.
    const qint64 value = m_idleWatched ? m_idleLimit : qMax<qint64>(m_idleLimit - 1, 0);
    XSyncIntsToValue(&attributes.trigger.wait_value, unsigned(value & 0xffffffff), int(value >> 32));
    XSyncIntToValue(&attributes.delta, 0);
    attributes.events = True;
    const unsigned long mask = XSyncCACounter | XSyncCAValueType | XSyncCATestType | XSyncCAValue
        | XSyncCADelta | XSyncCAEvents;
    if (m_idleAlarm)
        XSyncChangeAlarm(m_display, m_idleAlarm, mask, &attributes);
    else
        m_idleAlarm = XSyncCreateAlarm(m_display, mask, &attributes);
    XFlush(m_display);
}

void LinuxDesktopState::ReadEvents()
{
    bool changed = false;
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == m_screenSaverEventBase + ScreenSaverNotify) {
            const auto *notify = reinterpret_cast<XScreenSaverNotifyEvent *>(&event);
            m_screenSaverOn = notify->state == ScreenSaverOn;
            m_queried.invalidate();
            changed = true;
        } else if (m_idleAlarm && event.type == m_syncEventBase + XSyncAlarmNotify) {
            const auto *notify = reinterpret_cast<XSyncAlarmNotifyEvent *>(&event);
            if (notify->alarm == m_idleAlarm && notify->state != XSyncAlarmDestroyed) {
                ArmIdleAlarm();
                changed = true;
            }
        }
    }
    if (changed)
        NotifyChanged();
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
    // Events read with the answer do not wake the socket notifier.
    if (m_events && XEventsQueued(m_display, QueuedAlready))
        ReadEvents();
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
    QString title;
    if (active != None) {
        if (std::optional<QString> text = WindowText(active, m_atomNetWmName, true))
            title = *text;
        else
            title = WindowText(active, XA_WM_NAME, false).value_or(QString());
    }
    if (m_events && XEventsQueued(m_display, QueuedAlready))
        ReadEvents();
    return title;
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
