/*
 * Gives assistive tools a view of any QListWidget that carries the roster-list property, with one
 * RosterAccessibleRow for each list row. Install marks the list, registers the factory and drops
 * any interface Qt made for the list earlier, so the next query goes through Factory and builds a
 * RosterAccessible. child() creates row interfaces when they are first asked for, registers them
 * with QAccessible and caches their ids by row number. Any insertion, removal, move, reset or
 * layout change in the list's model deletes every cached row interface, because the row numbers
 * may no longer match.
 */
#include "rosteraccessible.h"

#include "rosteraccessiblerow.h"

#include <QListWidget>

namespace {

// Dynamic property that Install sets on a list; Factory serves only lists that carry it.
const char RosterListProperty[] = "kwRosterList";

// The class name is ignored and the object decides: a QListWidget with the property set to true
// gets a RosterAccessible, and anything else gets nullptr, so Qt uses another factory or its
// default.
QAccessibleInterface *Factory(const QString &, QObject *object)
{
    auto *list = qobject_cast<QListWidget *>(object);
    if (list && list->property(RosterListProperty).toBool())
        return new RosterAccessible(list);
    return nullptr;
}

} // namespace

RosterAccessible::RosterAccessible(QListWidget *list)
    : QAccessibleWidget(list, QAccessible::List)
{
    const QAbstractItemModel *model = list->model();
    // The list is the context object of each connection, so the connections end when the list is
    // destroyed; the destructor also disconnects them itself.
    const auto forget = [this] { ForgetRows(); };
    m_connections << QObject::connect(model, &QAbstractItemModel::rowsInserted, list, forget)
                  << QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, forget)
                  << QObject::connect(model, &QAbstractItemModel::rowsMoved, list, forget)
                  << QObject::connect(model, &QAbstractItemModel::modelReset, list, forget)
                  << QObject::connect(model, &QAbstractItemModel::layoutChanged, list, forget);
}

RosterAccessible::~RosterAccessible()
{
    // Disconnects before forgetting the rows, so no later model signal calls back into this
    // object.
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        QObject::disconnect(connection);
    ForgetRows();
}

void RosterAccessible::Install(QListWidget *list)
{
    if (!list)
        return;
    list->setProperty(RosterListProperty, true);
    QAccessible::installFactory(Factory);
    // An interface Qt made for the list before keeps serving it until it is dropped.
    QAccessibleInterface *current = QAccessible::queryAccessibleInterface(list);
    // Only an interface of another type is deleted; an existing RosterAccessible is kept, so
    // calling Install a second time leaves the list's interface in place.
    if (current && !dynamic_cast<RosterAccessible *>(current))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

QListWidget *RosterAccessible::List() const
{
    return static_cast<QListWidget *>(widget());
}

int RosterAccessible::childCount() const
{
    return List()->count();
}

QAccessibleInterface *RosterAccessible::child(int index) const
{
    // The count is the list's live row count; an index outside it gives nullptr.
    if (index < 0 || index >= childCount())
        return nullptr;
    const auto found = m_rows.constFind(index);
    if (found != m_rows.constEnd())
        return QAccessible::accessibleInterface(found.value());
    // Registering hands the row to QAccessible, which deletes it when ForgetRows asks. The cached
    // id makes the same row return the same interface until the next model change.
    auto *row = new RosterAccessibleRow(List(), List()->model()->index(index, 0));
    m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int RosterAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *row = dynamic_cast<const RosterAccessibleRow *>(child);
    // Only valid rows of this same list are accepted. The number comes from the persistent index,
    // so it follows the row for as long as the row exists.
    return row && row->isValid() && row->List() == List() ? row->Row() : -1;
}

QAccessibleInterface *RosterAccessible::childAt(int x, int y) const
{
    // x and y are global screen coordinates; they are mapped into the viewport, which is where
    // indexAt works.
    const QPoint point = List()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = List()->indexAt(point);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *RosterAccessible::focusChild() const
{
    // currentRow is -1 when no row is current, and then there is no focus child.
    const int current = List()->currentRow();
    return current >= 0 ? child(current) : nullptr;
}

void RosterAccessible::ForgetRows()
{
    for (QAccessible::Id id : qAsConst(m_rows))
        QAccessible::deleteAccessibleInterface(id);
    m_rows.clear();
}
