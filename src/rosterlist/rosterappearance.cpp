/*
 * Builds the roster's appearance from the settings. Colours are copied from the font and cursor
 * settings, fonts become FONT records, and pictures are loaded from resources, taking a 2x variant
 * on high-DPI screens. Member row heights are measured by turning the active name and memo FONT
 * records back into QFonts with MakeFont.
 */
#include "rosterappearance.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>

RosterAppearance RosterAppearance::FromSettings(const SettingsProvider::SETTINGS &settings)
{
    RosterAppearance a;

    a.group.textColor = settings.groupFont.color;
    a.group.font = FromFontSettings(settings.groupFont);
    a.group.background = settings.groupCursorBackground;
    a.group.border = settings.groupCursorBorder;
    // The team row height is fixed at 30 and does not depend on the group font.
    a.group.rowHeight = 30;
    a.group.expandedPicture = Picture(QStringLiteral(":/design/groupExpand.png"));
    a.group.collapsedPicture = Picture(QStringLiteral(":/design/groupNotExpand.png"));

    MEMBER_APPEARANCE &m = a.member;
    m.nameColor = settings.userNameActiveFont.color;
    m.nameFont = FromFontSettings(settings.userNameActiveFont);
    m.statusFont = FromFontSettings(settings.memoActiveFont);
    m.memoColor = settings.memoActiveFont.color;
    // The time font comes from the inactive memo settings, not from the active ones.
    m.timeFont = FromFontSettings(settings.memoInActiveFont);
    m.selectionBackground = settings.userCursorBackground;
    m.selectionBorder = settings.userCursorBorder;
    m.contextMenuPicture = Picture(QStringLiteral(":/design/contextMenuIcon.png"));
    m.chatPicture = Picture(QStringLiteral(":/design/ChatButton.png"));
    m.workDiaryPicture = Picture(QStringLiteral(":/design/WorkDiary.png"));
    m.offlineNameColor = settings.userNameInActiveFont.color;
    m.offlineNameFont = FromFontSettings(settings.userNameInActiveFont);
    m.offlineStatusColor = settings.memoInActiveFont.color;
    // Heights are measured with the active fonts only, so the offline name font never makes a row
    // taller.
    const QFont nameFont = MakeFont(m.nameFont);
    const QFont memoFont = MakeFont(m.statusFont);
    m.rowHeight = RowHeight(nameFont, memoFont);
    m.tallRowHeight = TallRowHeight(nameFont, memoFont);
    return a;
}

QPixmap RosterAppearance::Picture(const QString &path)
{
    // Without a QApplication instance the ratio is taken as 1, and the plain picture is loaded.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    if (ratio > 1.0) {
        const int dot = path.lastIndexOf('.');
        const QString large = path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
        QPixmap pixmap;
        // A path without a dot (dot -1) or starting with one (dot 0) skips the twin, and a missing
        // or unreadable twin falls back to the plain file. The twin is marked 2.0 whatever the
        // screen ratio, so at 1.5 it is still drawn at half its pixel size.
        if (dot > 0 && QFile::exists(large) && pixmap.load(large)) {
            pixmap.setDevicePixelRatio(2.0);
            return pixmap;
        }
    }
    return QPixmap(path);
}

QFont RosterAppearance::MakeFont(const QString &family, int pointSize, bool bold, bool italic)
{
    QFont font;
    // The named family is tried first, then the two fallbacks, then any sans-serif font through
    // the style hint.
    font.setFamilies({ family, QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans") });
    font.setStyleHint(QFont::SansSerif);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    // 75 and 50 are Qt 5's integer weights for bold and normal.
    font.setWeight(bold ? 75 : 50);
    font.setItalic(italic);
    return font;
}

QFont RosterAppearance::MakeFont(const FONT &font)
{
    return MakeFont(font.family, font.pointSize, font.bold, font.italic);
}

RosterAppearance::FONT RosterAppearance::FromFontSettings(
    const SettingsProvider::FONT_SETTINGS &font)
{
    return FONT { font.name, font.size, font.bold, font.italic };
}

int RosterAppearance::RowHeight(const QFont &nameFont, const QFont &memoFont)
{
    // One line's height in each font. For example, 17 and 15 give 17 + 15 + 6 = 38, which is below
    // the floor, so the row is 50.
    const int hN = QFontMetrics(nameFont).size(0, QStringLiteral("A")).height();
    const int hM = QFontMetrics(memoFont).size(0, QStringLiteral("A")).height();
    return std::max(50, hN + hM + 6);
}

int RosterAppearance::TallRowHeight(const QFont &nameFont, const QFont &memoFont)
{
    const int hN = QFontMetrics(nameFont).size(0, QStringLiteral("A")).height();
    const int hM = QFontMetrics(memoFont).size(0, QStringLiteral("A")).height();
    // A name line, two memo lines and 8 pixels. With 17 and 15 that is 55, so the floor of 130
    // applies.
    return std::max(130, hN + 2 * hM + 8);
}
