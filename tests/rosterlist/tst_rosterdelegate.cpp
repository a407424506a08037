// The roster row painter: size hints, hit rectangles and clicks, and what lands on the pixels.

#include "kwresources.h"
#include "listwidgetmanager.h"
#include "picturecache.h"
#include "rosterdelegate.h"
#include "rosterroles.h"
#include "rostersample.h"
#include "testmain.h"

#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

using namespace rostersample;

namespace {

// Width of every row rectangle and rendered image; button positions are checked against its right
// edge.
const int RowWidth = 300;
const int RowTop = 100; // rows are laid out below the top, so offsets from the top count

// Allocates size × ratio physical pixels and sets the ratio, so the logical size stays size: for
// example 18×16 at 2.0 is 36×32 pixels but 18×16 logically.
QPixmap Solid(const QColor &color, const QSize &size, qreal ratio = 1.0)
{
    QPixmap pixmap(size * ratio);
    pixmap.fill(color);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// Row kinds of the tables below.
enum Kind { GroupRow, WithAvatar, WithoutAvatar, Offline, Tall, WorkingNoPicture, HiDpi };

} // namespace

// Drives the delegate directly with hand-built style options and reads the result from button
// rectangles, emitted signals and rendered pixels.
class TestRosterDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeHint_data();
    void sizeHint();
    void buttonRects_data();
    void buttonRects();
    void clicks_data();
    void clicks();
    void paintedButtonsMatchHitRects_data();
    void paintedButtonsMatchHitRects();
    void textIndent_data();
    void textIndent();
    void groupRow();
    void selectionOfWorkingRowWithoutPicture();
    void missingPicturesDoNotCrash();
    void compactPicturesPaintLikePixmaps_data();
    void compactPicturesPaintLikePixmaps();
    void replacedPictureIsNotDrawnStale();

private:
    // Rebuilds m_list with one group (id 7) holding one member (id 70) of the given kind, and
    // returns the index of row 0.
    QModelIndex Row(Kind kind);
    // Gives a row rectangle at RowTop, RowWidth wide, whose height comes from the delegate's
    // sizeHint.
    QStyleOptionViewItem Option(const QModelIndex &index) const;
    // Paints one row onto a white image; pass selected to add the selected state and ratio for a
    // high-density image.
    QImage Render(const QModelIndex &index, bool selected = false, qreal ratio = 1.0) const;

    // The appearance with the solid test pictures; Row goes back to its member part after each
    // HiDpi build.
    RosterAppearance m_appearance;
    QListWidget m_list;
    ListWidgetManager m_manager;
    // Not set on m_list; the tests call its sizeHint, paint, editorEvent and ButtonRect directly.
    RosterDelegate m_delegate;
};

void TestRosterDelegate::initTestCase()
{
    KwInitResources();
    m_appearance = RosterAppearance::FromSettings(SettingsProvider::Instance()->GetSettings());
    // Pictures of known colours and sizes, so the tests can find them on the pixels.
    m_appearance.member.chatPicture = Solid(Qt::red, QSize(18, 16));
    m_appearance.member.workDiaryPicture = Solid(Qt::blue, QSize(18, 16));
    m_appearance.member.contextMenuPicture = Solid(Qt::magenta, QSize(14, 14));
    m_appearance.group.expandedPicture = Solid(Qt::yellow, QSize(30, 30));
    // Must be set before Row first calls Redraw, so the rows carry these coloured pictures.
    m_manager.SetAppearance(m_appearance);
}

QModelIndex TestRosterDelegate::Row(Kind kind)
{
    Group group = MakeGroup(7, "Team", "Desc");
    Member m = MakeMember(7, 70, "Ann Carver", RosterManager::STATUS_ONLINE, "memo", "09:12");
    m.avatar = Avatar(Qt::darkBlue, "AC");
    // GroupRow, WithAvatar and HiDpi keep the online member with an avatar; Tall and
    // WorkingNoPicture make the member working with an activity picture, which makes the row 130
    // high.
    switch (kind) {
    case GroupRow:
        break;
    case WithAvatar:
        break;
    case WithoutAvatar:
        m.avatar = QPixmap();
        break;
    case Offline:
        m.status = RosterManager::STATUS_OFFLINE;
        break;
    case Tall:
    case WorkingNoPicture:
        m.status = RosterManager::STATUS_ONLINE_TRACKING;
        m.isWorking = true;
        m.activityPicture = ActivityPicture(Qt::darkGreen);
        break;
    case HiDpi:
        break;
    }
    group.members = { m };
    // The 2× pictures keep the logical sizes of the 1× ones, so button rectangles must not change.
    if (kind == HiDpi) {
        RosterAppearance::MEMBER_APPEARANCE member = m_appearance.member;
        member.chatPicture = Solid(Qt::red, QSize(18, 16), 2.0);
        member.workDiaryPicture = Solid(Qt::blue, QSize(18, 16), 2.0);
        member.contextMenuPicture = Solid(Qt::magenta, QSize(14, 14), 2.0);
        m_manager.SetMemberAppearance(member);
    }
    // Row 0 becomes the group header only when this argument is true, which is what groupRow and
    // the group-row click case rely on.
    m_manager.Redraw(&m_list, { group }, kind == GroupRow, true);
    // Restores the 1× pictures so the next Row call is unaffected by a HiDpi build.
    m_manager.SetMemberAppearance(m_appearance.member);
    // Clears the activity picture after the rows are built, as if it had not arrived yet;
    // sizeHint_data still expects 130 for this row.
    if (kind == WorkingNoPicture)
        m_list.item(0)->setData(RosterRole::ActivityPicture, QVariant());
    return m_list.model()->index(0, 0);
}

QStyleOptionViewItem TestRosterDelegate::Option(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled;
    // White palette and base, so any non-white pixel in a render came from the delegate's own
    // drawing.
    option.palette = QPalette(Qt::white);
    option.palette.setColor(QPalette::Base, Qt::white);
    option.rect = QRect(0, RowTop, RowWidth, 10);
    // The 10-pixel starting height is only a seed; the height used is the delegate's hint for this
    // row.
    option.rect.setHeight(m_delegate.sizeHint(option, index).height());
    return option;
}

QImage TestRosterDelegate::Render(const QModelIndex &index, bool selected, qreal ratio) const
{
    QStyleOptionViewItem option = Option(index);
    if (selected)
        option.state |= QStyle::State_Selected;
    // The image spans RowTop plus the row height, in logical units scaled by ratio, so the row
    // band starts at y = 100.
    QImage image(QSize(RowWidth, RowTop + option.rect.height()) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    m_delegate.paint(&painter, option, index);
    return image;
}

// Group rows are 30 high and member rows 50, with or without an avatar and whether online or
// offline; a working member adds 80 below the 50-pixel band, giving 130.
void TestRosterDelegate::sizeHint_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("height");
    QTest::newRow("group") << int(GroupRow) << 30;
    QTest::newRow("member with avatar") << int(WithAvatar) << 50;
    QTest::newRow("member without avatar") << int(WithoutAvatar) << 50;
    QTest::newRow("offline member") << int(Offline) << 50;
    QTest::newRow("tall row") << int(Tall) << 130;
    QTest::newRow("working, picture not yet loaded") << int(WorkingNoPicture) << 130;
}

// The width in the result echoes the option's 234, and the option's height of 5 plays no part.
void TestRosterDelegate::sizeHint()
{
    QFETCH(int, kind);
    QFETCH(int, height);
    const QModelIndex index = Row(Kind(kind));
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 234, 5);
    QCOMPARE(m_delegate.sizeHint(option, index), QSize(234, height));
}

void TestRosterDelegate::buttonRects_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("chat");
    QTest::addColumn<bool>("menu");
    QTest::newRow("member with avatar") << int(WithAvatar) << true << true;
    QTest::newRow("member without avatar") << int(WithoutAvatar) << true << true;
    QTest::newRow("offline member") << int(Offline) << false << false;
    QTest::newRow("tall row") << int(Tall) << true << true;
    QTest::newRow("2x pictures") << int(HiDpi) << true << true;
}

// Where each button sits in a 300-wide row at y = 100, which buttons exist for each kind, and that
// the 2× pictures give the same rectangles.
void TestRosterDelegate::buttonRects()
{
    QFETCH(int, kind);
    QFETCH(bool, chat);
    QFETCH(bool, menu);
    const QModelIndex index = Row(Kind(kind));
    const QStyleOptionViewItem option = Option(index);
    const QRect r = option.rect;
    const QRect chatRect = RosterDelegate::ButtonRect(option, index, RosterDelegate::BUTTON_CHAT);
    const QRect diaryRect
        = RosterDelegate::ButtonRect(option, index, RosterDelegate::BUTTON_WORK_DIARY);
    const QRect menuRect = RosterDelegate::ButtonRect(option, index, RosterDelegate::BUTTON_MENU);

    // Pictures cover their logical size, whatever their pixel ratio.
    QCOMPARE(diaryRect.size(), QSize(18, 16));
    QCOMPARE(chatRect.isEmpty(), !chat);
    QCOMPARE(menuRect.isEmpty(), !menu);
    // A member row never has a group button.
    QCOMPARE(RosterDelegate::ButtonRect(option, index, RosterDelegate::BUTTON_GROUP), QRect());
    if (chat) {
        QCOMPARE(chatRect.size(), QSize(18, 16));
        // Chat rightmost, 9 pixels from the right edge; the work diary 10 pixels left of it.
        QCOMPARE(chatRect.right(), r.right() - 10);
        QCOMPARE(diaryRect.right(), chatRect.left() - 11);
    } else {
        // Without buttons the work diary takes the chat button's place.
        QCOMPARE(diaryRect.right(), r.right() - 10);
    }
    if (menu) {
        QCOMPARE(menuRect.size(), QSize(14, 14));
        // With the diary starting at x 244, the menu must end before x 224.
        QVERIFY(menuRect.right() < diaryRect.left() - 20);
    }
    // Everything on the name line of the 50-pixel band, above the status line.
    for (const QRect &rect : { chatRect, diaryRect, menuRect }) {
        if (rect.isEmpty())
            continue;
        // The allowed band is y 101..142 when the row starts at 100; on failure the message shows
        // the top and bottom found.
        QVERIFY2(rect.top() > r.top() && rect.bottom() < r.top() + 43,
            qPrintable(QString("%1,%2").arg(rect.top()).arg(rect.bottom())));
    }
}

// Each row names the button to press, the mouse button used, and the button id the delegate is
// expected to report.
void TestRosterDelegate::clicks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("target"); // -1: a point outside every button
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<int>("expected"); // -1: nothing emitted

    const int left = Qt::LeftButton;
    QTest::newRow("chat") << int(WithAvatar) << int(RosterDelegate::BUTTON_CHAT) << left
                          << int(RosterDelegate::BUTTON_CHAT);
    QTest::newRow("work diary") << int(WithAvatar) << int(RosterDelegate::BUTTON_WORK_DIARY) << left
                                << int(RosterDelegate::BUTTON_WORK_DIARY);
    QTest::newRow("menu") << int(WithAvatar) << int(RosterDelegate::BUTTON_MENU) << left
                          << int(RosterDelegate::BUTTON_MENU);
    QTest::newRow("menu of a tall row") << int(Tall) << int(RosterDelegate::BUTTON_MENU) << left
                                        << int(RosterDelegate::BUTTON_MENU);
    // An offline member has no chat or menu button, but its work diary still reports clicks.
    QTest::newRow("offline work diary") << int(Offline) << int(RosterDelegate::BUTTON_WORK_DIARY)
                                        << left << int(RosterDelegate::BUTTON_WORK_DIARY);
    // Only the left button emits anything.
    QTest::newRow("right button on chat")
        << int(WithAvatar) << int(RosterDelegate::BUTTON_CHAT) << int(Qt::RightButton) << -1;
    QTest::newRow("outside the buttons") << int(WithAvatar) << -1 << left << -1;
    // The group header reports BUTTON_GROUP for a click anywhere on it, here at the outside point.
    QTest::newRow("group row") << int(GroupRow) << -1 << left << int(RosterDelegate::BUTTON_GROUP);
}

void TestRosterDelegate::clicks()
{
    QFETCH(int, kind);
    QFETCH(int, target);
    QFETCH(int, mouseButton);
    QFETCH(int, expected);
    const QModelIndex index = Row(Kind(kind));
    const QStyleOptionViewItem option = Option(index);
    // The outside point is (60, 145) for a row at y 100: lower than the name line the buttons sit
    // on and left of them.
    const QPoint pos = target < 0
        ? option.rect.topLeft() + QPoint(60, 45)
        : RosterDelegate::ButtonRect(option, index, RosterDelegate::BUTTON_TYPES(target)).center();

    QSignalSpy spy(&m_delegate, &RosterDelegate::OnItemClickAction);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, Qt::MouseButton(mouseButton), Qt::NoButton,
        Qt::NoModifier);
    // The list must still see the click, so the event is never eaten.
    QCOMPARE(m_delegate.editorEvent(&release, m_list.model(), option, index), false);
    if (expected < 0) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    const QList<QVariant> args = spy.takeFirst();
    // The signal carries the group id, the member id (-1 for a group header), the button and the
    // release position.
    QCOMPARE(args.at(0).toInt(), 7);
    QCOMPARE(args.at(1).toInt(), expected == RosterDelegate::BUTTON_GROUP ? -1 : 70);
    QCOMPARE(
        args.at(2).value<RosterDelegate::BUTTON_TYPES>(), RosterDelegate::BUTTON_TYPES(expected));
    QCOMPARE(args.at(3).toPoint(), pos);
}

void TestRosterDelegate::paintedButtonsMatchHitRects_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("member") << int(WithAvatar);
    QTest::newRow("offline member") << int(Offline);
    QTest::newRow("tall row") << int(Tall);
}

// The hit rectangles and the painted pictures must agree: each corner of a rectangle shows the
// button's own colour, and a button with no rectangle shows nowhere in the row.
void TestRosterDelegate::paintedButtonsMatchHitRects()
{
    QFETCH(int, kind);
    const QModelIndex index = Row(Kind(kind));
    const QStyleOptionViewItem option = Option(index);
    const QImage image = Render(index);
    const struct
    {
        RosterDelegate::BUTTON_TYPES button;
        QColor color;
    } buttons[] = { { RosterDelegate::BUTTON_CHAT, Qt::red },
        { RosterDelegate::BUTTON_WORK_DIARY, Qt::blue },
        { RosterDelegate::BUTTON_MENU, Qt::magenta } };
    for (const auto &b : buttons) {
        const QRect rect = RosterDelegate::ButtonRect(option, index, b.button);
        if (rect.isEmpty()) {
            // A button that is not there is not drawn either.
            for (int y = option.rect.top(); y < option.rect.bottom(); ++y)
                for (int x = 0; x < RowWidth; ++x)
                    QVERIFY(image.pixelColor(x, y) != b.color);
            continue;
        }
        // Every corner of the hit rectangle lies on the drawn picture.
        for (const QPoint &p :
            { rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight() })
            QCOMPARE(image.pixelColor(p), b.color);
    }
}

void TestRosterDelegate::textIndent_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("indent");
    // With the 40-pixel avatar the text starts at x 54; without it, at 10.
    QTest::newRow("with avatar") << int(WithAvatar) << 54;
    QTest::newRow("without avatar") << int(WithoutAvatar) << 10;
}

// Scans each pixel line of the text band from x 44, past the avatar square, and keeps the leftmost
// pixel darker than gray 200; the scan of each line stops at its first dark pixel.
void TestRosterDelegate::textIndent()
{
    QFETCH(int, kind);
    QFETCH(int, indent);
    const QModelIndex index = Row(Kind(kind));
    const QImage image = Render(index);
    // The leftmost inked pixel of the text band (name and status) right of the avatar square.
    int leftmost = RowWidth;
    for (int y = RowTop + 5; y < RowTop + 44; ++y) {
        for (int x = 44; x < 150; ++x) {
            if (qGray(image.pixel(x, y)) < 200) {
                leftmost = std::min(leftmost, x);
                break;
            }
        }
    }
    // Without an avatar, the avatar square must be empty and the first ink is searched from x 0. A
    // few pixels of slack (10..13) allow for the glyphs' side bearing.
    if (indent == 10) {
        // Nothing in the avatar square, and the text starts right at the indent.
        for (int y = RowTop + 3; y < RowTop + 43; ++y)
            for (int x = 2; x < 9; ++x)
                QCOMPARE(image.pixelColor(x, y), QColor(Qt::white));
        int first = RowWidth;
        for (int y = RowTop + 5; y < RowTop + 44; ++y)
            for (int x = 0; x < 60; ++x)
                if (qGray(image.pixel(x, y)) < 200) {
                    first = std::min(first, x);
                    break;
                }
        QVERIFY2(first >= 10 && first <= 13, qPrintable(QString::number(first)));
    } else {
        QVERIFY2(leftmost >= 54 && leftmost <= 57, qPrintable(QString::number(leftmost)));
    }
}

// Group header: a dark 0x32 strip, the yellow 30×30 expanded arrow at the right end, and white
// title text from x 12.
void TestRosterDelegate::groupRow()
{
    QModelIndex index = Row(GroupRow);
    QImage image = Render(index);
    // Dark strip with the arrow at the right end.
    QCOMPARE(image.pixelColor(5, RowTop + 15), QColor(0x32, 0x32, 0x32));
    QCOMPARE(image.pixelColor(RowWidth - 15, RowTop + 15), QColor(Qt::yellow));
    // White text starting 12 pixels in.
    bool white = false;
    for (int x = 12; x < 40 && !white; ++x)
        for (int y = RowTop + 5; y < RowTop + 25 && !white; ++y)
            white = qGray(image.pixel(x, y)) > 200;
    QVERIFY(white);

    // A title wider than the row stops before the arrow.
    m_list.item(0)->setData(RosterRole::Text, QString(200, QChar('W')) + " (x)");
    image = Render(index);
    for (int x = RowWidth - 30; x < RowWidth; ++x)
        for (int y = RowTop; y < RowTop + 30; ++y)
            QCOMPARE(image.pixelColor(x, y), QColor(Qt::yellow));
}

// A selected working row whose picture is missing still fills the full 130 pixels with the
// background colour, while the black outline stays on the 50-pixel band (at y 148, and on the left
// edge at y 130 but not at y 200).
void TestRosterDelegate::selectionOfWorkingRowWithoutPicture()
{
    const QModelIndex index = Row(WorkingNoPicture);
    RosterAppearance::MEMBER_APPEARANCE member = m_appearance.member;
    m_list.item(0)->setData(RosterRole::BackgroundColor, QColor(200, 220, 255));
    m_list.item(0)->setData(RosterRole::BorderColor, QColor(Qt::black));
    const QImage image = Render(index, true);
    // The fill covers the tall height; the outline keeps the normal height.
    QCOMPARE(image.pixelColor(100, RowTop + 120), QColor(200, 220, 255));
    QCOMPARE(image.pixelColor(100, RowTop + 48), QColor(Qt::black));
    QCOMPARE(image.pixelColor(0, RowTop + 30), QColor(Qt::black));
    QCOMPARE(image.pixelColor(0, RowTop + 100), QColor(200, 220, 255));
}

// Empty pixmaps in every picture role must still paint and give no menu rectangle, and a click at
// the row's centre must emit nothing.
void TestRosterDelegate::missingPicturesDoNotCrash()
{
    const QModelIndex index = Row(Tall);
    for (int role : { RosterRole::Picture, RosterRole::ActivityPicture, RosterRole::MenuPicture,
             RosterRole::ChatPicture, RosterRole::WorkDiaryPicture })
        m_list.item(0)->setData(role, QPixmap());
    Render(index, true);
    const QStyleOptionViewItem option = Option(index);
    QCOMPARE(RosterDelegate::ButtonRect(option, index, RosterDelegate::BUTTON_MENU), QRect());
    QSignalSpy spy(&m_delegate, &RosterDelegate::OnItemClickAction);
    QMouseEvent release(QEvent::MouseButtonRelease, option.rect.center(), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    m_delegate.editorEvent(&release, m_list.model(), option, index);
    QCOMPARE(spy.count(), 0);
}

void TestRosterDelegate::compactPicturesPaintLikePixmaps_data()
{
    QTest::addColumn<qreal>("ratio");
    // Whether the picture cache is cleared between the first and second paint.
    QTest::addColumn<bool>("evicted");
    QTest::newRow("1x") << 1.0 << false;
    QTest::newRow("1x, evicted between paints") << 1.0 << true;
    QTest::newRow("2x") << 2.0 << false;
    QTest::newRow("2x, evicted between paints") << 2.0 << true;
}

// Rows keep their pictures compact; they paint exactly as the decoded pixmaps did.
void TestRosterDelegate::compactPicturesPaintLikePixmaps()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, evicted);
    const QModelIndex index = Row(Tall);
    QListWidgetItem *item = m_list.item(0);
    // At 2× the avatar is replaced by one with 80 physical pixels at ratio 2, which is 40 logical
    // pixels like the 1× avatar.
    if (ratio != 1.0) {
        QPixmap avatar = Avatar(Qt::darkBlue, "AC", int(40 * ratio));
        avatar.setDevicePixelRatio(ratio);
        item->setData(RosterRole::Picture, QVariant::fromValue(RosterPicture(avatar)));
    }
    const int roles[] = { RosterRole::Picture, RosterRole::ActivityPicture };
    // Row stores both pictures as RosterPicture rather than as a QPixmap.
    for (int role : roles)
        QCOMPARE(item->data(role).userType(), qMetaTypeId<RosterPicture>());

    const QImage compact = Render(index, false, ratio);
    if (evicted)
        PictureCache::Instance().Clear();
    const QImage again = Render(index, false, ratio);
    // Replaces each picture with its pixmap so the third render is the reference both earlier
    // renders must equal.
    for (int role : roles)
        item->setData(role, item->data(role).value<QPixmap>());
    const QImage plain = Render(index, false, ratio);
    QCOMPARE(compact, plain);
    QCOMPARE(again, plain);
}

// Replacing a row's activity picture must change what is painted: the point (127, 210) lies inside
// the picture, with green leading before and red leading after.
void TestRosterDelegate::replacedPictureIsNotDrawnStale()
{
    const QModelIndex index = Row(Tall);
    QListWidgetItem *item = m_list.item(0);
    const QImage before = Render(index);
    // The same member's next picture, red where the previous one was green.
    item->setData(RosterRole::ActivityPicture,
        QVariant::fromValue(RosterPicture(ActivityPicture(Qt::red))));
    const QImage replaced = Render(index);
    const QPoint inPicture(47 + 80, RowTop + 50 + 60);
    QVERIFY(before.pixelColor(inPicture).green() > before.pixelColor(inPicture).red());
    QVERIFY(replaced.pixelColor(inPicture).red() > replaced.pixelColor(inPicture).green());
    item->setData(RosterRole::ActivityPicture, ActivityPicture(Qt::red));
    // The same red picture stored as a plain pixmap must paint identically, so nothing of the
    // green one is still drawn.
    QCOMPARE(replaced, Render(index));
}

KW_TEST_MAIN(TestRosterDelegate)
#include "tst_rosterdelegate.moc"
