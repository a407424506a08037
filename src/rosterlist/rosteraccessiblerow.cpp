/*
 * Answers assistive-tool queries for one roster row from a persistent model index and a guarded
 * pointer to its list, so the row goes invalid once the row or the list is gone. The name is the
 * row's accessible-name role, with its display text as fallback, and the description is the memo.
 * Geometry and state are read from the list's view on every call.
 */
#include "rosteraccessiblerow.h"

#include "rosterroles.h"

#include <QItemSelectionModel>
#include <QListWidget>
#include <QWindow>

RosterAccessibleRow::RosterAccessibleRow(QListWidget *list, const QModelIndex &index)
    : m_list(list)
    , m_index(index)
{ }

bool RosterAccessibleRow::isValid() const
{
    // Both must hold: the QPointer becomes null when the list is destroyed, and the persistent
    // index becomes invalid when its row is removed.
    return m_list && m_index.isValid();
}

QWindow *RosterAccessibleRow::window() const
{
    // The list's top-level window handle, which is null until that native window exists.
    return m_list ? m_list->window()->windowHandle() : nullptr;
}

QAccessibleInterface *RosterAccessibleRow::parent() const
{
    // The parent is the list's own interface, which is a RosterAccessible once Install has run.
    return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
}

QString RosterAccessibleRow::text(QAccessible::Text t) const
{
    if (!isValid())
        return QString();
    switch (t) {
    case QAccessible::Name: {
        const QString name = m_index.data(RosterRole::AccessibleName).toString();
        // A row whose accessible name is empty is read by its display text instead.
        return name.isEmpty() ? m_index.data(RosterRole::Text).toString() : name;
    }
    case QAccessible::Description:
        // The memo shown under a working member's name.
        return m_index.data(RosterRole::Memo).toString();
    default:
        return QString();
    }
}

QRect RosterAccessibleRow::rect() const
{
    if (!isValid())
        return QRect();
    // visualRect is in viewport coordinates; only the top-left corner is mapped to global
    // coordinates, and the size is kept.
    const QRect local = m_list->visualRect(m_index);
    return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State RosterAccessibleRow::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    const QRect visible = m_list->viewport()->rect();
    // A row scrolled out of the viewport, or in a hidden list, is marked both invisible and
    // offscreen.
    if (!m_list->isVisible() || !visible.intersects(m_list->visualRect(m_index))) {
        state.invisible = true;
        state.offscreen = true;
    }
    if (m_list->selectionModel() && m_list->selectionModel()->isSelected(m_index))
        state.selected = true;
    // The current row is always active, but it is focused only while the list itself has keyboard
    // focus.
    if (m_list->currentIndex() == m_index) {
        state.active = true;
        state.focused = m_list->hasFocus();
    }
    return state;
}
