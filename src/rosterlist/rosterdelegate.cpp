/*
 * Paints roster rows and turns left clicks into button signals, reading everything from the item's
 * roles, so each row carries its own fonts, colours, pictures and heights. Team rows are a filled
 * bar with text and an expand arrow at the right edge. Member rows are laid out by LayoutMember,
 * which is used both for painting and for the click test in ButtonRect, so buttons are hit in the
 * rectangles they are drawn in. A working member's row grows to the tall height, and no editor is
 * ever created.
 */
#include "rosterdelegate.h"

#include "picturesizes.h"
#include "rosterappearance.h"
#include "rosterpicture.h"
#include "rosterroles.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>

namespace {

// Reads four consecutive roles starting at firstRole: family, point size, bold and italic. The
// role ids of each font must keep that order.
QFont RoleFont(const QModelIndex &index, int firstRole)
{
    return RosterAppearance::MakeFont(index.data(firstRole).toString(),
        index.data(firstRole + 1).toInt(), index.data(firstRole + 2).toBool(),
        index.data(firstRole + 3).toBool());
}

// Member pictures are decoded through the picture cache; the others are plain pixmaps.
QPixmap RolePixmap(const QModelIndex &index, int role)
{
    return index.data(role).value<QPixmap>();
}

// Whether a row has a picture for role, without decoding it.
bool HasRolePicture(const QModelIndex &index, int role)
{
    const QVariant value = index.data(role);
    // A RosterPicture is judged by its own width. Any other value is converted to a pixmap; for a
    // missing role that pixmap is null, with width 0.
    if (value.userType() == qMetaTypeId<RosterPicture>())
        return value.value<RosterPicture>().width() >= 1;
    return value.value<QPixmap>().width() >= 1;
}

// The size a picture covers on screen: a 2x picture covers half its pixel size.
QSize LogicalSize(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return QSize(0, 0);
    // For example, a 40x40 pixmap with ratio 2 covers 20x20.
    return (QSizeF(pixmap.size()) / pixmap.devicePixelRatioF()).toSize();
}

QColor RoleColor(const QModelIndex &index, int role)
{
    return index.data(role).value<QColor>();
}

// Height of a member row: the tall height while the member works.
int RowHeight(const QModelIndex &index)
{
    // The tall height applies to any working member, even one without an activity picture; paint
    // uses it for the outline only when the picture is present.
    if (index.data(RosterRole::IsWorking).toBool())
        return index.data(RosterRole::TallRowHeight).toInt();
    return index.data(RosterRole::RowHeight).toInt();
}

// Word-wrapped plain text in the rectangle; the last line that fits is elided.
void DrawWrapped(QPainter *painter, const QRect &rect, const QString &text)
{
    // Nothing is drawn into an empty rectangle or for empty text.
    if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty())
        return;
    const QFontMetrics metrics(painter->font());
    QTextLayout layout(text, painter->font(), painter->device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int y = 0;
    QStringList lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        // A line is kept whole only if one more line would still fit below it; otherwise it takes
        // all the remaining text, elided. With spacing 16 and height 50, the lines at 0 and 16
        // stay whole, and at y = 32 the check 48 + 16 > 50 makes the third line the elided rest.
        const int next = y + metrics.lineSpacing();
        if (next + metrics.lineSpacing() > rect.height()) {
            // Last line that fits: the rest of the text, elided.
            lines << metrics.elidedText(
                text.mid(line.textStart()).simplified(), Qt::ElideRight, rect.width());
            break;
        }
        // Each whole line is cut from the original text by its start and length, then trimmed of
        // the spaces where it wrapped.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        y = next;
    }
    layout.endLayout();
    // Lines are drawn one line spacing apart from the top, each in a box one line high.
    for (int i = 0; i < lines.size(); ++i) {
        const QRect lineRect(
            rect.left(), rect.top() + i * metrics.lineSpacing(), rect.width(), metrics.height());
        painter->drawText(lineRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines.at(i));
    }
}

} // namespace

// Positions worked out for one member row in the item's coordinates; painting and the click test
// share them.
struct RosterDelegate::MemberLayout
{
    QFont nameFont, statusFont, timeFont;
    // Text starts 10 pixels in, or 54 when an avatar takes the left edge.
    int indent = 10;
    QRect avatar; // empty without an avatar
    QRect status;
    QRect name;
    QString elidedName;
    QRect chat; // empty when the buttons are not shown
    QRect workDiary;
    QRect time;
    QRect menu; // empty without the context-menu picture
    QRect activityPicture; // empty unless the row is tall
    QRect memo;
};

RosterDelegate::RosterDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    // Lets the click signal travel through queued connections and signal spies.
    qRegisterMetaType<RosterDelegate::BUTTON_TYPES>("RosterDelegate::BUTTON_TYPES");
}

RosterDelegate::MemberLayout RosterDelegate::LayoutMember(
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    MemberLayout l;
    const QRect r = option.rect;
    const int L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
    l.nameFont = RoleFont(index, RosterRole::FontFamily);
    l.statusFont = RoleFont(index, RosterRole::StatusFontFamily);
    l.timeFont = RoleFont(index, RosterRole::TimeFontFamily);

    if (HasRolePicture(index, RosterRole::Picture)) {
        l.avatar = QRect(QPoint(L + 2, T + 3), PictureSizes::Avatar);
        l.indent = 54;
    }
    const int D = l.indent;

    // Status line, with its bottom on the avatar's bottom; the name line above it.
    const QFontMetrics statusMetrics(l.statusFont);
    const int y = T + 43 - statusMetrics.height();
    const QString statusText = index.data(RosterRole::StatusText).toString();
    // The status box is 3 pixels wider and 3 pixels taller than its text measures.
    l.status = QRect(QPoint(L + D, y),
        QPoint(L + D + 3 + statusMetrics.horizontalAdvance(statusText),
            y + 3 + statusMetrics.height()));
    const QFontMetrics nameMetrics(l.nameFont);
    const QString name = index.data(RosterRole::Text).toString();
    const int nameWidth = nameMetrics.horizontalAdvance(name);
    const int nameHeight = nameMetrics.height();
    // Y is the top of the name line, one name-font height above the status line; the buttons, time
    // and menu share it.
    const int Y = y - nameHeight;

    // Buttons right-aligned on the name line: chat rightmost, then the work diary.
    const QSize chatSize = LogicalSize(RolePixmap(index, RosterRole::ChatPicture));
    const QSize diarySize = LogicalSize(RolePixmap(index, RosterRole::WorkDiaryPicture));
    // X is the chat button's left edge, 9 pixels in from the right. E is the left edge of the
    // buttons that are shown and anchors the time text.
    const int X = R - 9 - chatSize.width();
    int E = X;
    if (index.data(RosterRole::ButtonsShown).toBool()) {
        l.chat = QRect(QPoint(X, Y), chatSize);
        l.workDiary = QRect(QPoint(X - 10 - diarySize.width(), Y - 1), diarySize);
        E = X - 10 - diarySize.width();
    } else {
        l.workDiary = QRect(QPoint(X, Y), diarySize);
    }

    // Time text left of the buttons, the context-menu icon left of the time.
    const QFontMetrics timeMetrics(l.timeFont);
    const QString time = index.data(RosterRole::TimeText).toString();
    const int timeWidth = timeMetrics.horizontalAdvance(time);
    // For example, E = 300 and a 40-pixel time give a time box from 250 to 290, and a 16-pixel
    // menu icon then starts at 300 - 40 - 20 - 16 = 224.
    l.time = QRect(E - timeWidth - 10, Y, timeWidth, timeMetrics.height());
    const QSize menuSize = LogicalSize(RolePixmap(index, RosterRole::MenuPicture));
    if (!menuSize.isEmpty())
        l.menu = QRect(QPoint(E - timeWidth - 20 - menuSize.width(), Y), menuSize);

    // The name is never cut while it fits beside the icons; a longer one is elided before them.
    const int nameRight = (l.menu.isEmpty() ? l.time.left() : l.menu.left()) - 6;
    // room is never negative, so on a crowded row the name box shrinks to zero width; otherwise
    // the box is 4 pixels wider than the name.
    const int room = std::max(0, nameRight - (L + D));
    l.name = QRect(L + D, Y, std::min(nameWidth + 4, room), nameHeight + 4);
    l.elidedName = nameMetrics.elidedText(name, Qt::ElideRight, l.name.width());

    // The activity picture and memo are laid out only for a working member with a picture; the
    // memo fills the row to the right of the picture and down to the bottom.
    if (index.data(RosterRole::IsWorking).toBool()
        && HasRolePicture(index, RosterRole::ActivityPicture)) {
        l.activityPicture = QRect(QPoint(L + 47, T + 50), PictureSizes::Activity);
        l.memo = QRect(QPoint(L + 54 + PictureSizes::Activity.width(), T + 52), QPoint(R, B));
    }
    return l;
}

QRect RosterDelegate::ButtonRect(
    const QStyleOptionViewItem &option, const QModelIndex &index, BUTTON_TYPES button)
{
    // A team row has one target, the whole row; member rows never answer BUTTON_GROUP, and team
    // rows answer no other button.
    const bool group = index.data(RosterRole::IsGroup).toBool();
    if (button == BUTTON_GROUP)
        return group ? option.rect : QRect();
    if (group)
        return QRect();
    // The layout is worked out again on every query, so the rectangles follow the current role
    // data.
    const MemberLayout l = LayoutMember(option, index);
    switch (button) {
    case BUTTON_MENU:
        return l.menu;
    case BUTTON_WORK_DIARY:
        return l.workDiary;
    case BUTTON_CHAT:
        return l.chat;
    case BUTTON_GROUP:
        break;
    }
    return QRect();
}

QSize RosterDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(option.rect.width(), RowHeight(index));
}

QWidget *RosterDelegate::createEditor(
    QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return nullptr;
}

bool RosterDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Only left-button releases on a valid index emit signals. pos is in viewport coordinates, the
    // same as option.rect.
    if (event->type() == QEvent::MouseButtonRelease && index.isValid()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QPoint pos = mouse->pos();
            const int roomId = index.data(RosterRole::RoomId).toInt();
            if (index.data(RosterRole::IsGroup).toBool()) {
                emit OnItemClickAction(roomId, -1, BUTTON_GROUP, pos);
            } else {
                const int memberId = index.data(RosterRole::MemberId).toInt();
                // Every button whose rectangle holds the point emits its own signal; a click
                // outside all of them emits nothing for a member row.
                for (BUTTON_TYPES button : { BUTTON_WORK_DIARY, BUTTON_CHAT, BUTTON_MENU }) {
                    if (ButtonRect(option, index, button).contains(pos))
                        emit OnItemClickAction(roomId, memberId, button, pos);
                }
            }
        }
    }
    // The base class still sees the event, and returning false lets the view carry on handling the
    // click, for example by selecting the row.
    QStyledItemDelegate::editorEvent(event, model, option, index);
    return false;
}

void RosterDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect r = option.rect;
    const QPalette::ColorGroup colorGroup
        = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // The whole item is cleared to the palette's base colour, using the disabled colours in a
    // disabled view, and given a grey separator along its top edge.
    painter->fillRect(r, option.palette.brush(colorGroup, QPalette::Base));
    painter->setPen(Qt::gray);
    painter->drawLine(r.left(), r.top(), r.right(), r.top());

    const bool group = index.data(RosterRole::IsGroup).toBool();
    const bool selected = option.state & QStyle::State_Selected;
    // Team rows use their stored height; member rows use the tall height while the member works.
    const int height = group ? index.data(RosterRole::RowHeight).toInt() : RowHeight(index);
    if (selected) {
        // The member fill starts one pixel lower so the separator line stays visible.
        const int top = group ? r.top() : r.top() + 1;
        painter->fillRect(QRect(QPoint(r.left(), top), QPoint(r.right(), r.top() + height - 1)),
            RoleColor(index, RosterRole::BackgroundColor));
    }

    if (group)
        PaintGroup(painter, option, index);
    else
        PaintMember(painter, option, index);

    if (selected) {
        // The outline keeps the normal height unless the activity picture is drawn.
        int outline = index.data(RosterRole::RowHeight).toInt();
        if (!group && index.data(RosterRole::IsWorking).toBool()
            && HasRolePicture(index, RosterRole::ActivityPicture))
            outline = index.data(RosterRole::TallRowHeight).toInt();
        const int top = group ? r.top() : r.top() + 1;
        QPen pen(RoleColor(index, RosterRole::BorderColor), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // A 2-pixel pen is centred on the path: inset by one so the whole line lies in the box.
        const QRect box(QPoint(r.left(), top), QPoint(r.right(), r.top() + outline - 1));
        painter->drawRect(QRectF(box).adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

void RosterDelegate::PaintGroup(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QRect r = option.rect;
    // The team bar is filled in its background colour whether or not the row is selected.
    const int height = index.data(RosterRole::RowHeight).toInt();
    painter->fillRect(QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.top() + height - 1)),
        RoleColor(index, RosterRole::BackgroundColor));

    const QPixmap arrow = RolePixmap(index, RosterRole::Picture);
    const QSize arrowSize = LogicalSize(arrow);
    if (!arrow.isNull())
        painter->drawPixmap(
            QRect(QPoint(r.right() + 1 - arrowSize.width(), r.top()), arrowSize), arrow);

    const QFont font = RoleFont(index, RosterRole::FontFamily);
    const QFontMetrics metrics(font);
    const QString text = index.data(RosterRole::Text).toString();
    const int textHeight = metrics.height();
    // Cut with "..." where it would run under the arrow.
    const int room = r.right() - arrowSize.width() - 4 - (r.left() + 12);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, room));
    painter->setFont(font);
    painter->setPen(RoleColor(index, RosterRole::TextColor));
    // The text is centred vertically in the stored height; for example, a height of 30 and a text
    // height of 16 put its top 7 pixels down.
    painter->drawText(
        QRect(r.left() + 12, r.top() + height / 2 - textHeight / 2, room + 1, textHeight + 4),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

void RosterDelegate::PaintMember(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const MemberLayout l = LayoutMember(option, index);

    if (!l.avatar.isEmpty()) {
        painter->drawPixmap(l.avatar, RolePixmap(index, RosterRole::Picture));
        // A dimmed avatar is washed over with translucent white.
        if (index.data(RosterRole::Dimmed).toBool())
            painter->fillRect(l.avatar, QColor(255, 255, 255, 100));
    }

    painter->setFont(l.statusFont);
    painter->setPen(RoleColor(index, RosterRole::StatusColor));
    painter->drawText(l.status, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
        index.data(RosterRole::StatusText).toString());

    const QPixmap chat = RolePixmap(index, RosterRole::ChatPicture);
    const QPixmap diary = RolePixmap(index, RosterRole::WorkDiaryPicture);
    // Chat is drawn only when its slot is laid out, but the work-diary picture is drawn whenever
    // it exists, in whichever slot the layout gave it.
    if (!l.chat.isEmpty() && !chat.isNull())
        painter->drawPixmap(l.chat, chat);
    if (!diary.isNull())
        painter->drawPixmap(l.workDiary, diary);

    painter->setFont(l.timeFont);
    painter->setPen(Qt::gray);
    painter->setBrush(Qt::gray);
    painter->drawText(l.time, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
        index.data(RosterRole::TimeText).toString());

    if (!l.menu.isEmpty())
        painter->drawPixmap(l.menu, RolePixmap(index, RosterRole::MenuPicture));

    if (!l.activityPicture.isEmpty()) {
        const QPixmap picture = RolePixmap(index, RosterRole::ActivityPicture);
        // The activity picture is scaled to its box at the device's pixel ratio on every paint,
        // ignoring its aspect ratio, and tagged with that ratio so it covers exactly the box.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap scaled = picture.scaled(
            l.activityPicture.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        scaled.setDevicePixelRatio(ratio);
        painter->drawPixmap(l.activityPicture.topLeft(), scaled);
        const QColor memoColor = RoleColor(index, RosterRole::MemoColor);
        painter->setPen(memoColor);
        painter->setBrush(memoColor);
        DrawWrapped(painter, l.memo, index.data(RosterRole::Memo).toString());
    }

    // The name is drawn last, on top of anything that overlaps its area.
    painter->setFont(l.nameFont);
    painter->setPen(RoleColor(index, RosterRole::TextColor));
    painter->drawText(l.name, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, l.elidedName);
}
