#pragma once

#include "rostermanager.h"

#include <QColor>
#include <QString>

// What the program shows and sends for each status, in one table.
struct StatusTraits
{
    enum MenuEntry { NoEntry, AvailableEntry, BusyEntry };

    // The label under a name ("ONLINE", "DO NOT DISTURB", ...), translated.
    QString label;
    // The word in the tray's tool tip, translated; the cached status shows the cache's own text.
    QString word;
    // The chat status sent to the service; empty: none is sent.
    QString chatText;
    QColor color;
    // The tray picture; empty: the tray keeps the one it shows.
    QString trayPicture;
    // The chat status entry shown checked in the menus.
    MenuEntry checkedEntry = NoEntry;

    static const StatusTraits &Of(RosterManager::STATUS status);
    // "color: rgb(r,g,b);" in the style sheet font the status label uses.
    static QString StyleSheet(RosterManager::STATUS status);
};
