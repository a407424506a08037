/*
 * Declares the accessible interface of a single roster row. It has no children and no QObject of
 * its own, and text passed to setText is ignored.
 */
#pragma once

#include <QAccessibleInterface>
#include <QPersistentModelIndex>
#include <QPointer>

class QListWidget;

// One row of the roster list for assistive tools; see RosterAccessible.
class RosterAccessibleRow : public QAccessibleInterface
{
public:
    RosterAccessibleRow(QListWidget *list, const QModelIndex &index);

    // The row's position at this moment, or -1 once its persistent index has become invalid.
    int Row() const { return m_index.row(); }
    const QListWidget *List() const { return m_list; }

    bool isValid() const override;
    // No QObject stands behind a row; it is known by the id under which RosterAccessible
    // registered it.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

private:
    QPointer<QListWidget> m_list;
    QPersistentModelIndex m_index;
};
