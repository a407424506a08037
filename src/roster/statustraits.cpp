/*
 * Builds one table of every known status's label, tool-tip word, chat text, colour, tray picture
 * and checked menu entry on first use, and answers lookups from it. A status missing from the
 * table gets a fallback entry with empty texts, black and the busy tray picture, and a style sheet
 * with no colour.
 */
#include "statustraits.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Looks the text up under the "StatusTraits" translation context, so these strings are translated
// as one group.
QString Tr(const char *text)
{
    return QCoreApplication::translate("StatusTraits", text);
}

const QColor Green(115, 174, 34);
const QColor Brown(170, 116, 52);
const QColor Black(0, 0, 0);

// The tracking and plain variants of a status share one translated label and differ only in word
// and tray picture. The cached status has no word, chat text or picture, so the tray keeps its
// picture and no chat status is sent.
QHash<int, StatusTraits> BuildTable()
{
    using S = RosterManager;
    const QString online = Tr("ONLINE");
    const QString idle = Tr("ONLINE - IDLE");
    const QString dnd = Tr("DO NOT DISTURB");
    QHash<int, StatusTraits> t;
    t[S::STATUS_ONLINE_TRACKING] = { online, Tr("Working"), "online", Green,
        ":/tray/trackTimeNormal.ico", StatusTraits::AvailableEntry };
    t[S::STATUS_DND_TRACKING] = { dnd, Tr("Do not disturb"), "do not disturb", Brown,
        ":/tray/trackTimeBusy.ico", StatusTraits::BusyEntry };
    // Idle has no picture of its own: the tracking / not tracking one.
    t[S::STATUS_IDLE_TRACKING] = { idle, Tr("Idle"), QString(), Green, ":/tray/trackTimeNormal.ico",
        StatusTraits::AvailableEntry };
    t[S::STATUS_ONLINE] = { online, Tr("Online"), "online", Green, ":/tray/normal.ico",
        StatusTraits::AvailableEntry };
    t[S::STATUS_IDLE]
        = { idle, Tr("Idle"), QString(), Green, ":/tray/normal.ico", StatusTraits::AvailableEntry };
    t[S::STATUS_DND] = { dnd, Tr("Do not distrub"), "do not disturb", Brown, ":/tray/busy.ico",
        StatusTraits::BusyEntry };
    t[S::STATUS_OFFLINE] = { Tr("OFFLINE"), Tr("Do not distrub"), "offline", Black,
        ":/tray/busy.ico", StatusTraits::BusyEntry };
    t[S::STATUS_CACHED]
        = { Tr("ONLINE - CACHED"), QString(), QString(), Green, QString(), StatusTraits::NoEntry };
    return t;
}

const QHash<int, StatusTraits> &Table()
{
    // Translations are read once, after the application has installed them.
    static const QHash<int, StatusTraits> table = BuildTable();
    return table;
}

} // namespace

const StatusTraits &StatusTraits::Of(RosterManager::STATUS status)
{
    // The fallback for a status the table lacks. Because it is static, the returned reference
    // stays valid after the call.
    static const StatusTraits unknown { QString(), QString(), QString(), Black, ":/tray/busy.ico",
        NoEntry };
    const auto it = Table().constFind(int(status));
    return it == Table().constEnd() ? unknown : *it;
}

QString StatusTraits::StyleSheet(RosterManager::STATUS status)
{
    // An unknown status gets only the font, so the label keeps whatever colour it inherits.
    if (!Table().contains(int(status)))
        return QStringLiteral("font: \"Myriad Pro\";");
    const QColor c = Of(status).color;
    // Each channel is written as a decimal from 0 to 255, so black becomes rgb(0,0,0).
    return QStringLiteral("font: \"Myriad Pro\"; color: rgb(%1,%2,%3);")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue());
}
