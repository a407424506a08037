#pragma once

#include "desktopopener.h"

#include <QStringList>

// Records the files it is asked to open; answers what the test sets.
class FakeDesktopOpener : public DesktopOpener
{
public:
    bool Open(const QString &path) override
    {
        m_opened << path;
        return m_result;
    }

    void SetResult(bool result) { m_result = result; }
    QStringList Opened() const { return m_opened; }

private:
    bool m_result = true;
    QStringList m_opened;
};
