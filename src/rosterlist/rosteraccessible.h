#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QMetaObject>
#include <QVector>

class QListWidget;

// The roster list as assistive tools see it: one list item per row, read by its text
// (RosterRole::AccessibleName) instead of the ids the rows keep in Qt's accessible roles.
class RosterAccessible : public QAccessibleWidget
{
public:
    explicit RosterAccessible(QListWidget *list);
    ~RosterAccessible() override;

    // Lets this interface serve the list; every other widget keeps the one Qt gives it.
    static void Install(QListWidget *list);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    QListWidget *List() const;
    // Drops the row interfaces once rows come, go or move.
    void ForgetRows();

    mutable QHash<int, QAccessible::Id> m_rows;
    QVector<QMetaObject::Connection> m_connections;
};
