/*
 * Turns Qt key and modifier codes into X key syms and modifier masks, and registers hot keys as
 * passive grabs on the root window of a private X connection. The constructor learns which
 * modifier bits Alt, Super and NumLock occupy, then watches the connection's socket. Register and
 * Unregister add or remove grabs and keep m_grabs mapping (key code, X modifiers) back to the
 * caller's native pair. ReadEvents drains the Xlib queue and emits Activated for each KeyPress
 * matching a grab. Errors from grab calls are collected through the connection's TakeError after
 * each batch.
 */
#include "x11globalhotkeys.h"

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

Q_LOGGING_CATEGORY(lcHotKeys, "kw.platform.hotkeys")

namespace {

struct KeyMap
{
    int key;
    quint32 keySym;
};

// Named keys; letters, digits and function keys are computed.
const KeyMap NamedKeys[] = {
    { Qt::Key_Space, XK_space },
    { Qt::Key_Asterisk, XK_KP_Multiply },
    { Qt::Key_Plus, XK_KP_Add },
    { Qt::Key_Comma, XK_KP_Separator },
    { Qt::Key_Minus, XK_KP_Subtract },
    { Qt::Key_Slash, XK_KP_Divide },
    { Qt::Key_Escape, XK_Escape },
    { Qt::Key_Tab, XK_Tab },
    { Qt::Key_Backtab, XK_Tab },
    { Qt::Key_Backspace, XK_BackSpace },
    { Qt::Key_Return, XK_Return },
    { Qt::Key_Enter, XK_KP_Enter },
    { Qt::Key_Insert, XK_Insert },
    { Qt::Key_Delete, XK_Delete },
    { Qt::Key_Pause, XK_Pause },
    { Qt::Key_Print, XK_Print },
    { Qt::Key_Clear, XK_Clear },
    { Qt::Key_Home, XK_Home },
    { Qt::Key_End, XK_End },
    { Qt::Key_Left, XK_Left },
    { Qt::Key_Up, XK_Up },
    { Qt::Key_Right, XK_Right },
    { Qt::Key_Down, XK_Down },
    { Qt::Key_PageUp, XK_Page_Up },
    { Qt::Key_PageDown, XK_Page_Down },
    { Qt::Key_VolumeDown, XF86XK_AudioLowerVolume },
    { Qt::Key_VolumeMute, XF86XK_AudioMute },
    { Qt::Key_VolumeUp, XF86XK_AudioRaiseVolume },
    { Qt::Key_MediaPlay, XF86XK_AudioPlay },
    { Qt::Key_MediaStop, XF86XK_AudioStop },
    { Qt::Key_MediaPrevious, XF86XK_AudioPrev },
    { Qt::Key_MediaNext, XF86XK_AudioNext },
};

} // namespace

X11GlobalHotKeys::X11GlobalHotKeys()
{
    Display *display = m_connection.display();
    if (!display) {
        qCWarning(lcHotKeys) << "no X display: global hot keys are unavailable";
        return;
    }
    // The masks must be known before any grab, since Register, Ungrab and ReadEvents all combine
    // them.
    ReadModifierMap();
    m_notifier
        = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11GlobalHotKeys::ReadEvents);
}

X11GlobalHotKeys::~X11GlobalHotKeys()
{
    // Each stored grab is undone in its four lock variants; whatever error the ungrabs raise is
    // then taken and ignored.
    const auto grabs = m_grabs.keys();
    for (const auto &grab : grabs)
        Ungrab(grab.first, grab.second);
    m_connection.TakeError();
}

quint32 X11GlobalHotKeys::NativeKey(int key) const
{
    // Letters map to lowercase syms, e.g. Qt::Key_C gives XK_a + 2 = XK_c; digits and F1 to F24
    // are offset the same way.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return XK_F1 + (key - Qt::Key_F1);
    // The first match wins, so Key_Tab and Key_Backtab both give XK_Tab. An unknown key gives 0,
    // which Register treats as Unsupported.
    for (const KeyMap &entry : NamedKeys) {
        if (entry.key == key)
            return entry.keySym;
    }
    return 0;
}

void X11GlobalHotKeys::ReadModifierMap()
{
    Display *display = m_connection.display();
    XModifierKeymap *map = XGetModifierMapping(display);
    if (!map)
        return;
    // X has eight modifier rows, each with max_keypermod key code slots; a zero slot is empty. Row
    // n's mask is 1u << n, e.g. row 3 gives Mod1Mask.
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
            if (code == 0)
                continue;
            // Only the key's first sym (group 0, level 0) is checked.
            const KeySym sym = XkbKeycodeToKeysym(display, code, 0, 0);
            const unsigned mask = 1u << modifier;
            // NumLock takes the last row that holds it; Alt and Super keep the first row found.
            if (sym == XK_Num_Lock)
                m_numLockMask = mask;
            else if ((sym == XK_Alt_L || sym == XK_Alt_R) && !m_altMask)
                m_altMask = mask;
            else if ((sym == XK_Super_L || sym == XK_Super_R) && !m_metaMask)
                m_metaMask = mask;
        }
    }
    XFreeModifiermap(map);
    // Without Alt or Super in the map, the usual Mod1 and Mod4 bits serve.
    if (!m_altMask)
        m_altMask = Mod1Mask;
    if (!m_metaMask)
        m_metaMask = Mod4Mask;
}

unsigned X11GlobalHotKeys::XModifiers(quint32 nativeModifiers) const
{
    unsigned modifiers = 0;
    if (nativeModifiers & ModShift)
        modifiers |= ShiftMask;
    if (nativeModifiers & ModControl)
        modifiers |= ControlMask;
    if (nativeModifiers & ModAlt)
        modifiers |= m_altMask;
    if (nativeModifiers & ModMeta)
        modifiers |= m_metaMask;
    return modifiers;
}

void X11GlobalHotKeys::Ungrab(int keyCode, unsigned modifiers)
{
    Display *display = m_connection.display();
    // All four lock states were grabbed, so each is released; with no NumLock mask the entries
    // repeat the plain and CapsLock ones.
    const unsigned locks[] = { 0, LockMask, m_numLockMask, LockMask | m_numLockMask };
    for (unsigned lock : locks)
        XUngrabKey(display, keyCode, modifiers | lock, DefaultRootWindow(display));
}

GlobalHotKeys::Grab X11GlobalHotKeys::Register(quint32 nativeKey, quint32 nativeModifiers)
{
    Display *display = m_connection.display();
    if (!display || nativeKey == 0)
        return Grab::Unsupported;
    // A sym that no key produces yields key code 0.
    const KeyCode keyCode = XKeysymToKeycode(display, nativeKey);
    if (keyCode == 0) {
        qCInfo(lcHotKeys) << "no key for key sym" << Qt::hex << nativeKey;
        return Grab::Unsupported;
    }
    const unsigned modifiers = XModifiers(nativeModifiers);
    // Clears any earlier error so the one read after the loop belongs to these grabs.
    m_connection.TakeError();
    const unsigned locks[] = { 0, LockMask, m_numLockMask, LockMask | m_numLockMask };
    for (unsigned lock : locks) {
        XGrabKey(display, keyCode, modifiers | lock, DefaultRootWindow(display), True,
            GrabModeAsync, GrabModeAsync);
    }
    const int error = m_connection.TakeError();
    // Events read while waiting for the server are only in Xlib's queue now.
    QTimer::singleShot(0, this, &X11GlobalHotKeys::ReadEvents);
    if (error != 0) {
        // Some of the four grabs may have succeeded; all are released so none stays half held.
        Ungrab(keyCode, modifiers);
        m_connection.TakeError();
        qCWarning(lcHotKeys) << "key sym" << Qt::hex << nativeKey << "modifiers" << nativeModifiers
                             << "is held by another program (X error" << Qt::dec << error << ")";
        // BadAccess means another client holds the combination; any other error counts as
        // Unsupported.
        return error == BadAccess ? Grab::InUse : Grab::Unsupported;
    }
    // Keyed by the X form ReadEvents will see; registering the same pair again overwrites the
    // entry.
    m_grabs.insert(qMakePair(int(keyCode), modifiers), qMakePair(nativeKey, nativeModifiers));
    return Grab::Registered;
}

void X11GlobalHotKeys::Unregister(quint32 nativeKey, quint32 nativeModifiers)
{
    Display *display = m_connection.display();
    if (!display || nativeKey == 0)
        return;
    const KeyCode keyCode = XKeysymToKeycode(display, nativeKey);
    const auto grab = qMakePair(int(keyCode), XModifiers(nativeModifiers));
    // Only pairs this object grabbed are released.
    if (!m_grabs.remove(grab))
        return;
    Ungrab(grab.first, grab.second);
    m_connection.TakeError();
    QTimer::singleShot(0, this, &X11GlobalHotKeys::ReadEvents);
}

void X11GlobalHotKeys::ReadEvents()
{
    Display *display = m_connection.display();
    // Lock bits are masked out so a press matches whichever of the four grabs fired, e.g.
    // ControlMask | LockMask reduces to ControlMask.
    const unsigned relevant = ShiftMask | ControlMask | m_altMask | m_metaMask;
    // Looping until the queue is empty covers events Xlib queued before the notifier fired.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress)
            continue;
        const auto grab = qMakePair(int(event.xkey.keycode), event.xkey.state & relevant);
        const auto found = m_grabs.constFind(grab);
        if (found != m_grabs.constEnd())
            emit Activated(found->first, found->second);
    }
}
