// The choice of each interface's implementation for the session the program runs in. On
// Wayland, each one tries the compositor's own protocols first and falls back to an
// implementation that reports what it cannot do.
#include "sessiontype.h"

#include "linux/hookinputactivity.h"
#include "linux/linuxdesktopcapture.h"
#include "linux/linuxdesktopstate.h"
#include "linux/x11globalhotkeys.h"
#include "none/nonedesktopcapture.h"
#include "none/noneglobalhotkeys.h"
#include "none/noneinputactivity.h"
#include "wayland/wldesktopcapture.h"
#include "wayland/wldesktopstate.h"

std::unique_ptr<DesktopState> DesktopState::Create()
{
    if (DetectSessionType() == SessionType::Wayland)
        return std::make_unique<WlDesktopState>();
    return std::make_unique<LinuxDesktopState>();
}

std::unique_ptr<DesktopCapture> DesktopCapture::Create()
{
    if (DetectSessionType() == SessionType::Wayland) {
        if (WlDesktopCapture::IsAvailable())
            return std::make_unique<WlDesktopCapture>();
        return std::make_unique<NoneDesktopCapture>();
    }
    return std::make_unique<LinuxDesktopCapture>();
}

std::unique_ptr<InputActivity> InputActivity::Create()
{
    if (DetectSessionType() == SessionType::Wayland)
        return std::make_unique<NoneInputActivity>();
    return std::make_unique<HookInputActivity>();
}

std::unique_ptr<GlobalHotKeys> GlobalHotKeys::Create()
{
    if (DetectSessionType() == SessionType::Wayland)
        return std::make_unique<NoneGlobalHotKeys>();
    return std::make_unique<X11GlobalHotKeys>();
}
