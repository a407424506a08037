#include "wlforegroundwindow.h"

#include "wlconnection.h"

#include "wlr-foreign-toplevel-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>

using Toplevel = WlForegroundWindow::Toplevel;

WlForegroundWindow::WlForegroundWindow(WlConnection &connection)
    : m_connection(connection)
{
    if (!connection.HasToplevels())
        return;
    m_available = true;
    static const zwlr_foreign_toplevel_manager_v1_listener listener = {
        [](void *data, zwlr_foreign_toplevel_manager_v1 *,
            zwlr_foreign_toplevel_handle_v1 *handle) {
            static_cast<WlForegroundWindow *>(data)->Add(handle);
        },
        [](void *data, zwlr_foreign_toplevel_manager_v1 *) {
            static_cast<WlForegroundWindow *>(data)->m_available = false;
        },
    };
    zwlr_foreign_toplevel_manager_v1_add_listener(connection.Toplevels(), &listener, this);
}

WlForegroundWindow::~WlForegroundWindow()
{
    for (const std::unique_ptr<Toplevel> &toplevel : m_toplevels)
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
}

QString WlForegroundWindow::Title() const
{
    for (const std::unique_ptr<Toplevel> &toplevel : m_toplevels) {
        if (toplevel->activated)
            return toplevel->title;
    }
    return QString();
}

void WlForegroundWindow::Add(zwlr_foreign_toplevel_handle_v1 *handle)
{
    static const zwlr_foreign_toplevel_handle_v1_listener listener = {
        [](void *data, zwlr_foreign_toplevel_handle_v1 *, const char *title) {
            static_cast<Toplevel *>(data)->pendingTitle = QString::fromUtf8(title);
        },
        [](void *, zwlr_foreign_toplevel_handle_v1 *, const char *) {},
        [](void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {},
        [](void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {},
        [](void *data, zwlr_foreign_toplevel_handle_v1 *, wl_array *states) {
            const auto *begin = static_cast<const uint32_t *>(states->data);
            const uint32_t *end = begin + states->size / sizeof(uint32_t);
            static_cast<Toplevel *>(data)->pendingActivated
                = std::find(begin, end, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) != end;
        },
        // The changes announced since the last done hold together.
        [](void *data, zwlr_foreign_toplevel_handle_v1 *) {
            auto *toplevel = static_cast<Toplevel *>(data);
            toplevel->title = toplevel->pendingTitle;
            toplevel->activated = toplevel->pendingActivated;
        },
        [](void *data, zwlr_foreign_toplevel_handle_v1 *) {
            auto *toplevel = static_cast<Toplevel *>(data);
            toplevel->owner->Remove(toplevel);
        },
        [](void *, zwlr_foreign_toplevel_handle_v1 *, zwlr_foreign_toplevel_handle_v1 *) {},
    };
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->owner = this;
    toplevel->handle = handle;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, toplevel.get());
    m_toplevels.push_back(std::move(toplevel));
}

void WlForegroundWindow::Remove(Toplevel *toplevel)
{
    const auto gone = std::find_if(m_toplevels.begin(), m_toplevels.end(),
        [toplevel](const std::unique_ptr<Toplevel> &each) { return each.get() == toplevel; });
    if (gone == m_toplevels.end())
        return;
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    m_toplevels.erase(gone);
}
