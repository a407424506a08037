// The choice of each interface's implementation for the session the program runs in. On
// Wayland, each one tries the compositor's own protocols first, then the desktop's D-Bus
// services, and falls back to an implementation that reports what it cannot do.
#include "sessiontype.h"

#include "dbus/mutterdesktopstate.h"
#include "dbus/portaldesktopcapture.h"
#include "dbus/portalglobalhotkeys.h"
#include "evdev/evdevinputactivity.h"

#include "linux/hookinputactivity.h"
#include "linux/linuxdesktopcapture.h"
#include "linux/linuxdesktopstate.h"
#include "linux/x11globalhotkeys.h"
#include "none/nonedesktopcapture.h"
#include "none/noneglobalhotkeys.h"
#include "wayland/wldesktopcapture.h"
#include "wayland/wldesktopstate.h"

std::unique_ptr<DesktopState> DesktopState::Create()
{
    if (DetectSessionType() == SessionType::Wayland) {
        auto state = std::make_unique<WlDesktopState>();
        if (!state->HasIdleTime() && MutterDesktopState::IsAvailable())
            return MutterDesktopState::CreateIfAvailable(std::move(state));
        return state;
    }
    return std::make_unique<LinuxDesktopState>();
}

std::unique_ptr<DesktopCapture> DesktopCapture::Create()
{
    if (DetectSessionType() == SessionType::Wayland) {
        if (WlDesktopCapture::IsAvailable())
            return std::make_unique<WlDesktopCapture>();
        if (auto portal = PortalDesktopCapture::CreateIfAvailable())
            return portal;
        return std::make_unique<NoneDesktopCapture>();
    }
    return std::make_unique<LinuxDesktopCapture>();
}

std::unique_ptr<InputActivity> InputActivity::Create()
{
    // Evdev Start() returns false where the devices cannot be read: counts then read unknown.
    if (DetectSessionType() == SessionType::Wayland)
        return std::make_unique<EvdevInputActivity>();
    return std::make_unique<HookInputActivity>();
}

std::unique_ptr<GlobalHotKeys> GlobalHotKeys::Create()
{
    if (DetectSessionType() == SessionType::Wayland) {
        if (auto portal = PortalGlobalHotKeys::CreateIfAvailable())
            return portal;
        return std::make_unique<NoneGlobalHotKeys>();
    }
    return std::make_unique<X11GlobalHotKeys>();
}
