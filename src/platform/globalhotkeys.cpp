#include "globalhotkeys.h"

#include <QCoreApplication>

namespace {

std::unique_ptr<GlobalHotKeys> &Service()
{
    static std::unique_ptr<GlobalHotKeys> service;
    return service;
}

} // namespace

quint32 GlobalHotKeys::NativeModifiers(Qt::KeyboardModifiers modifiers)
{
    quint32 native = 0;
    if (modifiers & Qt::ShiftModifier)
        native |= ModShift;
    if (modifiers & Qt::ControlModifier)
        native |= ModControl;
    if (modifiers & Qt::AltModifier)
        native |= ModAlt;
    if (modifiers & Qt::MetaModifier)
        native |= ModMeta;
    return native;
}

GlobalHotKeys *GlobalHotKeys::Instance()
{
    if (!Service()) {
        Service() = Create();
        // Released with the application, while its display is still there.
        static const bool cleanup = [] {
            qAddPostRoutine([] { Service().reset(); });
            return true;
        }();
        Q_UNUSED(cleanup);
    }
    return Service().get();
}

void GlobalHotKeys::SetInstance(std::unique_ptr<GlobalHotKeys> service)
{
    Service() = std::move(service);
}
