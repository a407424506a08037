#include "wlconnection.h"

#include "ext-idle-notify-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "wlr-foreign-toplevel-client-protocol.h"
#include "wlr-screencopy-client-protocol.h"
#include "xdg-output-client-protocol.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <wayland-client.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcWayland, "kw.platform.wayland")

namespace {

const wl_output_listener OutputListener = {
    [](void *data, wl_output *, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char *,
        const char *, int32_t transform) {
        auto *output = static_cast<WlConnection::Output *>(data);
        output->position = QPoint(x, y);
        output->transform = transform;
    },
    [](void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t) {
        if (flags & WL_OUTPUT_MODE_CURRENT)
            static_cast<WlConnection::Output *>(data)->mode = QSize(width, height);
    },
    [](void *, wl_output *) {},
    [](void *data, wl_output *, int32_t factor) {
        static_cast<WlConnection::Output *>(data)->scale = qMax(1, factor);
    },
    [](void *, wl_output *, const char *) {},
    [](void *, wl_output *, const char *) {},
};

const zxdg_output_v1_listener XdgOutputListener = {
    [](void *data, zxdg_output_v1 *, int32_t x, int32_t y) {
        auto *output = static_cast<WlConnection::Output *>(data);
        output->logical.moveTo(x, y);
        output->hasLogical = true;
    },
    [](void *data, zxdg_output_v1 *, int32_t width, int32_t height) {
        auto *output = static_cast<WlConnection::Output *>(data);
        output->logical.setSize(QSize(width, height));
        output->hasLogical = true;
    },
    [](void *, zxdg_output_v1 *) {},
    [](void *, zxdg_output_v1 *, const char *) {},
    [](void *, zxdg_output_v1 *, const char *) {},
};

const wl_callback_listener SyncListener = {
    [](void *data, wl_callback *callback, uint32_t) {
        *static_cast<bool *>(data) = true;
        wl_callback_destroy(callback);
    },
};

} // namespace

QRect WlConnection::Output::LogicalRect() const
{
    if (hasLogical && !logical.isEmpty())
        return logical;
    QSize size = mode / scale;
    // Turned by a quarter: the layout sees the mode the other way round.
    if (transform % 2 == 1)
        size.transpose();
    return QRect(position, size);
}

WlConnection::~WlConnection()
{
    if (!m_display)
        return;
    for (const std::unique_ptr<Output> &output : m_outputs) {
        if (output->xdgOutput)
            zxdg_output_v1_destroy(output->xdgOutput);
        wl_output_destroy(output->output);
    }
    if (m_toplevels)
        zwlr_foreign_toplevel_manager_v1_destroy(m_toplevels);
    if (m_kdeIdle)
        org_kde_kwin_idle_destroy(m_kdeIdle);
    if (m_idleNotifier)
        ext_idle_notifier_v1_destroy(m_idleNotifier);
    if (m_screencopy)
        zwlr_screencopy_manager_v1_destroy(m_screencopy);
    if (m_xdgOutputs)
        zxdg_output_manager_v1_destroy(m_xdgOutputs);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_registry)
        wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

bool WlConnection::Open(int timeoutMs)
{
    m_display = wl_display_connect(nullptr);
    if (!m_display) {
        qCInfo(lcWayland) << "No Wayland compositor to connect to:" << strerror(errno);
        return false;
    }
    static const wl_registry_listener listener
        = { &WlConnection::OnGlobal, &WlConnection::OnGlobalRemove };
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, this);
    // The globals, then the outputs' own events (and their xdg-output ones, asked for per
    // output when it is announced).
    if (!Roundtrip(timeoutMs) || !Roundtrip(timeoutMs)) {
        qCWarning(lcWayland) << "The Wayland compositor does not answer";
        return false;
    }
    return true;
}

bool WlConnection::IsBroken() const
{
    return !m_display || wl_display_get_error(m_display) != 0;
}

int WlConnection::Fd() const
{
    return m_display ? wl_display_get_fd(m_display) : -1;
}

void WlConnection::OnGlobal(
    void *data, wl_registry *registry, quint32 name, const char *interface, quint32 version)
{
    auto *self = static_cast<WlConnection *>(data);
    const auto bind = [&](const wl_interface *type, quint32 highest) {
        return wl_registry_bind(registry, name, type, std::min(version, highest));
    };
    if (strcmp(interface, wl_output_interface.name) == 0) {
        self->AddOutput(name, version);
    } else if (strcmp(interface, wl_shm_interface.name) == 0 && !self->m_shm) {
        self->m_shm = static_cast<wl_shm *>(bind(&wl_shm_interface, 1));
    } else if (strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat) {
        self->m_seat = static_cast<wl_seat *>(bind(&wl_seat_interface, 1));
    } else if (strcmp(interface, zxdg_output_manager_v1_interface.name) == 0
        && !self->m_xdgOutputs) {
        self->m_xdgOutputs
            = static_cast<zxdg_output_manager_v1 *>(bind(&zxdg_output_manager_v1_interface, 3));
        for (const std::unique_ptr<Output> &output : self->m_outputs)
            self->WatchXdgOutput(*output);
    } else if (strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0
        && !self->m_screencopy) {
        self->m_screencopyVersion = std::min(version, 3u);
        self->m_screencopy = static_cast<zwlr_screencopy_manager_v1 *>(
            bind(&zwlr_screencopy_manager_v1_interface, 3));
    } else if (strcmp(interface, ext_idle_notifier_v1_interface.name) == 0
        && !self->m_idleNotifier) {
        self->m_idleNotifier
            = static_cast<ext_idle_notifier_v1 *>(bind(&ext_idle_notifier_v1_interface, 1));
    } else if (strcmp(interface, org_kde_kwin_idle_interface.name) == 0 && !self->m_kdeIdle) {
        self->m_kdeIdle = static_cast<org_kde_kwin_idle *>(bind(&org_kde_kwin_idle_interface, 1));
    } else if (strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0
        && !self->m_toplevelsName) {
        self->m_toplevelsName = name;
        self->m_toplevelsVersion = std::min(version, 3u);
    }
}

void WlConnection::OnGlobalRemove(void *data, wl_registry *, quint32 name)
{
    auto *self = static_cast<WlConnection *>(data);
    const auto gone = std::find_if(self->m_outputs.begin(), self->m_outputs.end(),
        [name](const std::unique_ptr<Output> &output) { return output->name == name; });
    if (gone == self->m_outputs.end())
        return;
    if ((*gone)->xdgOutput)
        zxdg_output_v1_destroy((*gone)->xdgOutput);
    wl_output_destroy((*gone)->output);
    self->m_outputs.erase(gone);
}

void WlConnection::AddOutput(quint32 name, quint32 version)
{
    auto output = std::make_unique<Output>();
    output->name = name;
    output->output = static_cast<wl_output *>(
        wl_registry_bind(m_registry, name, &wl_output_interface, std::min(version, 3u)));
    wl_output_add_listener(output->output, &OutputListener, output.get());
    if (m_xdgOutputs)
        WatchXdgOutput(*output);
    m_outputs.push_back(std::move(output));
}

void WlConnection::WatchXdgOutput(Output &output)
{
    if (output.xdgOutput)
        return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(m_xdgOutputs, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &XdgOutputListener, &output);
}

zwlr_foreign_toplevel_manager_v1 *WlConnection::Toplevels()
{
    if (!m_toplevels && m_toplevelsName)
        m_toplevels = static_cast<zwlr_foreign_toplevel_manager_v1 *>(wl_registry_bind(m_registry,
            m_toplevelsName, &zwlr_foreign_toplevel_manager_v1_interface, m_toplevelsVersion));
    return m_toplevels;
}

bool WlConnection::Roundtrip(int timeoutMs)
{
    if (!m_display)
        return false;
    bool done = false;
    wl_callback_add_listener(wl_display_sync(m_display), &SyncListener, &done);
    return DispatchUntil([&done] { return done; }, timeoutMs);
}

bool WlConnection::DispatchUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (!m_display)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (IsBroken() || deadline.hasExpired())
            return false;
        if (!ReadOnce(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    return true;
}

bool WlConnection::DispatchPending()
{
    return m_display && ReadOnce(0);
}

// Sends the queued requests, waits up to `timeoutMs` for events, and dispatches them.
bool WlConnection::ReadOnce(int timeoutMs)
{
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0)
            return false;
    }
    while (wl_display_flush(m_display) < 0 && errno == EAGAIN) {
        pollfd out { wl_display_get_fd(m_display), POLLOUT, 0 };
        if (poll(&out, 1, timeoutMs) <= 0)
            break;
    }
    pollfd in { wl_display_get_fd(m_display), POLLIN, 0 };
    int ready;
    do
        ready = poll(&in, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        if (wl_display_read_events(m_display) < 0) {
            qCWarning(lcWayland) << "Lost the Wayland connection:" << strerror(errno);
            return false;
        }
    } else {
        wl_display_cancel_read(m_display);
    }
    return wl_display_dispatch_pending(m_display) >= 0;
}
