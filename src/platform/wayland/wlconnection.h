#pragma once

#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_output;
struct wl_shm;
struct wl_seat;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_screencopy_manager_v1;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;
struct zwlr_foreign_toplevel_manager_v1;

// A connection of our own to the Wayland compositor named by WAYLAND_DISPLAY (not the toolkit's),
// with the globals the platform layer uses bound by Open(). Use it from one thread at a time.
class WlConnection
{
public:
    struct Output
    {
        wl_output *output = nullptr;
        zxdg_output_v1 *xdgOutput = nullptr;
        quint32 name = 0;
        QPoint position; // of the output's geometry
        QSize mode; // current mode, in pixels
        int scale = 1;
        int transform = 0;
        QRect logical; // from the output's xdg-output, when the compositor has it
        bool hasLogical = false;

        // Place and size in the compositor's layout.
        QRect LogicalRect() const;
    };

    WlConnection() = default;
    ~WlConnection();
    WlConnection(const WlConnection &) = delete;
    WlConnection &operator=(const WlConnection &) = delete;

    // Connects and learns the globals and the outputs' layout; false without a compositor.
    bool Open(int timeoutMs = DefaultTimeoutMs);
    bool IsOpen() const { return m_display != nullptr; }
    // The compositor went away or ended the connection for an error.
    bool IsBroken() const;
    int Fd() const;

    // Dispatches events until `done` holds; false on time-out or a broken connection.
    bool DispatchUntil(const std::function<bool()> &done, int timeoutMs = DefaultTimeoutMs);
    // Sends what is queued, then reads and dispatches what has arrived, without waiting.
    bool DispatchPending();
    // Waits until the compositor has handled every request sent so far.
    bool Roundtrip(int timeoutMs = DefaultTimeoutMs);

    wl_shm *Shm() const { return m_shm; }
    wl_seat *Seat() const { return m_seat; }
    zwlr_screencopy_manager_v1 *Screencopy() const { return m_screencopy; }
    quint32 ScreencopyVersion() const { return m_screencopyVersion; }
    ext_idle_notifier_v1 *IdleNotifier() const { return m_idleNotifier; }
    org_kde_kwin_idle *KdeIdle() const { return m_kdeIdle; }
    bool HasToplevels() const { return m_toplevelsName != 0; }
    // Bound on first use: the compositor lists the windows as soon as it is, so the caller
    // adds its listener before the next dispatch.
    zwlr_foreign_toplevel_manager_v1 *Toplevels();
    // In the compositor's order.
    const std::vector<std::unique_ptr<Output>> &Outputs() const { return m_outputs; }

    static constexpr int DefaultTimeoutMs = 5000;

private:
    static void OnGlobal(
        void *data, wl_registry *registry, quint32 name, const char *interface, quint32 version);
    static void OnGlobalRemove(void *data, wl_registry *registry, quint32 name);
    void AddOutput(quint32 name, quint32 version);
    void WatchXdgOutput(Output &output);
    bool ReadOnce(int timeoutMs);

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_shm *m_shm = nullptr;
    wl_seat *m_seat = nullptr;
    zxdg_output_manager_v1 *m_xdgOutputs = nullptr;
    zwlr_screencopy_manager_v1 *m_screencopy = nullptr;
    quint32 m_screencopyVersion = 0;
    ext_idle_notifier_v1 *m_idleNotifier = nullptr;
    org_kde_kwin_idle *m_kdeIdle = nullptr;
    zwlr_foreign_toplevel_manager_v1 *m_toplevels = nullptr;
    quint32 m_toplevelsName = 0;
    quint32 m_toplevelsVersion = 0;
    std::vector<std::unique_ptr<Output>> m_outputs;
};
