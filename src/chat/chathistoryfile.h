#pragma once

#include "chatmessage.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// The per-contact history file: a 26-byte magic, then fixed-width Latin-1 records appended in
// time order. Reading costs what the mode needs: the first records, or the newest ones read
// backwards from the end until they are older than the mode's cut-off.
class ChatHistoryFile
{
public:
    enum MODE {
        ModeLastConversation = 0,
        ModeLast50Messages = 1,
        ModeToday = 2,
        ModeLastWeek = 3,
        ModeLast30Days = 4
    };

    static constexpr int MagicSize = 26;
    static constexpr int RecordSize = 2338;
    static constexpr int NameWidth = 255;
    static constexpr int TextWidth = 2048;
    static constexpr int FirstRecords = 50;
    static const char Magic[];

    // <data folder>/history/<user name>_<member id>.history, the user name made safe as a file
    // name.
    static QString FilePath(const QString &userName, int memberId);
    static QString SafeFileName(const QString &userName);

    // Appends one record, creating the folder (0700) and the file with its magic when missing.
    // An existing file is only ever appended to.
    static bool Append(const QString &path, const CHAT_MESSAGE &message);
    // The records the mode shows, in file order; today is the reference day of the date modes.
    static QList<CHAT_MESSAGE> Load(const QString &path, int mode, const QDate &today);
    static QList<CHAT_MESSAGE> Load(const QString &path, int mode)
    {
        return Load(path, mode, QDate::currentDate());
    }

    // One record (RecordSize bytes, end marker included), name and text cut to their widths.
    static QByteArray EncodeRecord(const CHAT_MESSAGE &message);
    // Reads the first RecordSize - 1 bytes of data as one record.
    static CHAT_MESSAGE DecodeRecord(const char *data);
};
