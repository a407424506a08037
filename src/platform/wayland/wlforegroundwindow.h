#pragma once

#include <QString>

#include <memory>
#include <vector>

class WlConnection;
struct zwlr_foreign_toplevel_handle_v1;

// The activated window's title from the compositor's list of toplevel windows (the wlroots
// foreign toplevel protocol).
class WlForegroundWindow
{
public:
    explicit WlForegroundWindow(WlConnection &connection);
    ~WlForegroundWindow();
    WlForegroundWindow(const WlForegroundWindow &) = delete;
    WlForegroundWindow &operator=(const WlForegroundWindow &) = delete;

    bool IsAvailable() const { return m_available; }
    // Empty when no window is activated or the compositor does not tell.
    QString Title() const;

    struct Toplevel
    {
        WlForegroundWindow *owner = nullptr;
        zwlr_foreign_toplevel_handle_v1 *handle = nullptr;
        QString title;
        bool activated = false;
        QString pendingTitle;
        bool pendingActivated = false;
    };

private:
    void Add(zwlr_foreign_toplevel_handle_v1 *handle);
    void Remove(Toplevel *toplevel);

    WlConnection &m_connection;
    bool m_available = false;
    std::vector<std::unique_ptr<Toplevel>> m_toplevels;
};
