#pragma once

#include "settingsprovider.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

// How roster rows look: fonts, colours, heights and pictures of team rows and member rows, plus
// the tray pictures. Built from the settings by the main window at start-up and whenever the
// preferences are applied, then handed to ListWidgetManager, which copies it into the rows.
class RosterAppearance
{
public:
    // One font as the rows carry it: family, point size, bold, italic.
    struct FONT
    {
        QString family;
        int pointSize = 0;
        bool bold = false;
        bool italic = false;
    };

    struct GROUP_APPEARANCE
    {
        QColor textColor;
        FONT font;
        QColor background;
        QColor border; // selection outline
        int rowHeight = 30;
        QPixmap expandedPicture; // ":/design/groupExpand.png"
        QPixmap collapsedPicture; // ":/design/groupNotExpand.png"
    };

    struct MEMBER_APPEARANCE
    {
        // Members that are not offline.
        QColor nameColor;
        FONT nameFont;
        FONT statusFont;
        QColor memoColor;
        FONT timeFont; // time text and memo
        QColor selectionBackground;
        QColor selectionBorder;
        QPixmap contextMenuPicture;
        QPixmap chatPicture;
        QPixmap workDiaryPicture;
        // Offline members (status font as above).
        QColor offlineNameColor;
        FONT offlineNameFont;
        QColor offlineStatusColor;
        int rowHeight = 50;
        int tallRowHeight = 130; // row showing an activity picture
    };

    GROUP_APPEARANCE group;
    MEMBER_APPEARANCE member;

    // The appearance from the "/appreance/..." settings and the compiled-in pictures.
    static RosterAppearance FromSettings(const SettingsProvider::SETTINGS &settings);

    // A compiled-in picture; on a high-DPI screen its "@2x" twin, drawn at the same size.
    static QPixmap Picture(const QString &path);

    // A font with the named family first and the desktop's sans-serif behind it; weight 75 when
    // bold, 50 otherwise. A size below 1 keeps the default size.
    static QFont MakeFont(const QString &family, int pointSize, bool bold, bool italic);
    static QFont MakeFont(const FONT &font);
    static FONT FromFontSettings(const SettingsProvider::FONT_SETTINGS &font);

    // Member row heights from the active name font and the active memo (status) font.
    static int RowHeight(const QFont &nameFont, const QFont &memoFont);
    static int TallRowHeight(const QFont &nameFont, const QFont &memoFont);
};
