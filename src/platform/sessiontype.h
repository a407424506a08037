#pragma once

#include <QProcessEnvironment>

// The kind of desktop session the program runs in, which decides the platform back ends.
enum class SessionType {
    X11,
    Wayland,
};

// Wayland when the environment names a Wayland display or session, X11 otherwise (also under
// Xwayland, whose X server sees little of a Wayland desktop).
SessionType DetectSessionType(
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
