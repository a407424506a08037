#pragma once

#include <QString>

#include <memory>

// Opens a local file with the desktop's default application for its type (for a package, the
// desktop's package installer).
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;

    // True once the application was started; false when the desktop has none to start.
    virtual bool Open(const QString &path) = 0;

    // The implementation of the platform the program runs on.
    static std::unique_ptr<DesktopOpener> Create();
};
