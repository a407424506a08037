#pragma once

#include <QPoint>
#include <QRect>
#include <QStyledItemDelegate>

// Paints the rows of the roster list and reports left-button clicks on a row's buttons. Every
// colour, font, height and picture comes from the row's data roles (rosterroles.h); the
// delegate keeps no state of its own.
class RosterDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum BUTTON_TYPES { BUTTON_GROUP = 0, BUTTON_MENU = 1, BUTTON_WORK_DIARY = 2, BUTTON_CHAT = 3 };
    Q_ENUM(BUTTON_TYPES)

    explicit RosterDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

    // Where a button of a member row lies within option.rect; empty when the row does not show
    // it. BUTTON_GROUP gives the whole row of a group row.
    static QRect ButtonRect(
        const QStyleOptionViewItem &option, const QModelIndex &index, BUTTON_TYPES button);

signals:
    // groupID, userID (-1 for a group row), the button and the click position in the
    // coordinates of the list's viewport.
    void OnItemClickAction(
        int groupID, int userID, RosterDelegate::BUTTON_TYPES action, QPoint mouseArea);

private:
    struct MemberLayout;
    static MemberLayout LayoutMember(const QStyleOptionViewItem &option, const QModelIndex &index);
    static void PaintGroup(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);
    static void PaintMember(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);
};
