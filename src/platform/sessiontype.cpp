#include "sessiontype.h"

SessionType DetectSessionType(const QProcessEnvironment &environment)
{
    if (!environment.value("WAYLAND_DISPLAY").isEmpty())
        return SessionType::Wayland;
    if (environment.value("XDG_SESSION_TYPE").compare("wayland", Qt::CaseInsensitive) == 0)
        return SessionType::Wayland;
    return SessionType::X11;
}
