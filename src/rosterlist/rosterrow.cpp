/*
 * Each row answers a role from its own data first, then from the role table it shares with its
 * copies.
 */
#include "rosterrow.h"

RosterRow::RosterRow(std::shared_ptr<const Shared> shared)
    : QListWidgetItem(nullptr, Type)
    , m_shared(std::move(shared))
{ }

RosterRow::RosterRow(const RosterRow &other)
    : QListWidgetItem(other)
    , m_shared(other.m_shared)
{ }

QVariant RosterRow::data(int role) const
{
    QVariant own = QListWidgetItem::data(role);
    if (own.isValid() || !m_shared)
        return own;
    return m_shared->value(role);
}

QListWidgetItem *RosterRow::clone() const
{
    return new RosterRow(*this);
}
