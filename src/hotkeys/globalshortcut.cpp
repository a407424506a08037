/*
 * Keeps one process-wide table from a native key and modifier pair to the GlobalShortcut that
 * registered it, and routes the hot key service's activations through it. SetShortcut releases the
 * object's previous pair first and adds the new entry only after the service reports success, and
 * one static slot looks up the owner and emits its activated signal.
 */
#include "globalshortcut.h"

#include <QHash>
#include <QPair>
#include <QPointer>

namespace {

using Combination = QPair<quint32, quint32>;

// Which object registered each native combination, for the whole process.
QHash<Combination, GlobalShortcut *> &Table()
{
    static QHash<Combination, GlobalShortcut *> table;
    return table;
}

// The service whose activations reach the table (connected once per service).
QPointer<GlobalHotKeys> g_connected;

} // namespace

GlobalShortcut::GlobalShortcut(QObject *parent)
    : QObject(parent)
{
    GlobalHotKeys *service = GlobalHotKeys::Instance();
    // g_connected turns null when the service is destroyed, so a newly made service is connected
    // again; the comparison keeps a second connection from running OnActivated, and so activated,
    // twice.
    if (g_connected != service) {
        g_connected = service;
        QObject::connect(service, &GlobalHotKeys::Activated, &GlobalShortcut::OnActivated);
    }
}

GlobalShortcut::~GlobalShortcut()
{
    Release();
}

void GlobalShortcut::Release()
{
    if (m_nativeKey == 0 && m_nativeModifiers == 0)
        return;
    const Combination combination(m_nativeKey, m_nativeModifiers);
    const auto owner = Table().find(combination);
    // Only the owner erases and unregisters: insert replaces the owner, so releasing a pair that
    // another object has since taken leaves that registration in place.
    if (owner != Table().end() && *owner == this) {
        Table().erase(owner);
        if (m_service)
            m_service->Unregister(m_nativeKey, m_nativeModifiers);
    }
    m_nativeKey = 0;
    m_nativeModifiers = 0;
}

bool GlobalShortcut::SetShortcut(const QKeySequence &sequence)
{
    Release();
    // An empty sequence gives 0, so the native key is 0 and the call ends as Unsupported after
    // only releasing.
    const int combined = sequence.isEmpty() ? 0 : sequence[0];
    m_key = combined & ~Qt::KeyboardModifierMask;
    m_modifiers = Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask);

    GlobalHotKeys *service = GlobalHotKeys::Instance();
    const quint32 nativeKey = m_key ? service->NativeKey(m_key) : 0;
    const quint32 nativeModifiers = GlobalHotKeys::NativeModifiers(m_modifiers);
    if (nativeKey == 0) {
        m_lastGrab = GlobalHotKeys::Grab::Unsupported;
        return false;
    }
    m_lastGrab = service->Register(nativeKey, nativeModifiers);
    if (m_lastGrab != GlobalHotKeys::Grab::Registered)
        return false;
    Table().insert(Combination(nativeKey, nativeModifiers), this);
    m_service = service;
    m_nativeKey = nativeKey;
    m_nativeModifiers = nativeModifiers;
    return true;
}

void GlobalShortcut::OnActivated(quint32 nativeKey, quint32 nativeModifiers)
{
    GlobalShortcut *shortcut = Table().value(Combination(nativeKey, nativeModifiers));
    if (shortcut)
        emit shortcut->activated();
}
