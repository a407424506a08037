#pragma once

#include <QHash>
#include <QListWidgetItem>
#include <QVariant>

#include <memory>

// A roster list row. Values that every row of its kind shows (fonts, colours, heights and
// buttons of the look) are kept once, in a table the rows share; a row holds only what is its
// own, and a value it sets itself wins over the table's.
class RosterRow : public QListWidgetItem
{
public:
    using Shared = QHash<int, QVariant>; // role -> value
    static constexpr int Type = QListWidgetItem::UserType + 1;

    explicit RosterRow(std::shared_ptr<const Shared> shared);
    RosterRow(const RosterRow &other);
    RosterRow &operator=(const RosterRow &) = delete;

    QVariant data(int role) const override;
    QListWidgetItem *clone() const override;

private:
    std::shared_ptr<const Shared> m_shared;
};
