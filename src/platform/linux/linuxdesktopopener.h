#pragma once

#include "desktopopener.h"

// Linux: xdg-open, started detached so that it outlives the client.
class LinuxDesktopOpener : public DesktopOpener
{
public:
    bool Open(const QString &path) override;
};
