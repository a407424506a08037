// Opening a conversation on a history file of 100,000 records (234 MB): "Last 50 messages" and
// "Today" read only what they show, against a read and parse of the whole file. Also the
// window's memory after opening on a small and on the large file.
//
// bench_chathistory [records]   (default 100000)

#include "chathistoryfile.h"
#include "chatwindowdialog.h"
#include "settingsprovider.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Records in time order over the last two years, the last 20 of them today.
bool WriteHistory(const QString &path, int records)
{
    // Writes the magic header and then the encoded records. It returns false only when the file
    // cannot be opened.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(ChatHistoryFile::Magic, ChatHistoryFile::MagicSize);
    const QDateTime now = QDateTime::currentDateTime();
    // Two years in seconds, 63,072,000. The records before the last 20 spread evenly over that
    // span and end more than a day before now, so none of them falls on today.
    const qint64 span = 2LL * 365 * 24 * 3600;
    QByteArray block;
    for (int i = 0; i < records; ++i) {
        const bool today = i >= records - 20;
        // Today's 20 records take one second each from midnight: i = records - 20 gets 00:00:00
        // and the last gets 00:00:19. The oldest, i = 0, gets now minus two years and a day.
        const QDateTime at = today ? QDateTime(now.date(), QTime(0, 0)).addSecs(i - records + 20)
                                   : now.addSecs(-span + span * i / records - 86400);
        block += ChatHistoryFile::EncodeRecord({ 10, 2 + i % 2, at, "Omar Haddad",
            QString("message number %1 with some ordinary text").arg(i) });
        // Writing out the block once it passes 4 << 20 bytes (4,194,304) bounds the memory used
        // while writing, for any number of records.
        if (block.size() > 4 << 20) {
            file.write(block);
            block.clear();
        }
    }
    // Writes the remainder, which may be empty.
    file.write(block);
    return true;
}

// Sorts the run times and returns the middle one, index 2 of the default 5. Nanoseconds keep loads
// shorter than a millisecond measurable.
double MedianMs(const std::function<void()> &fn, int runs = 5)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        fn();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

long RssKb()
{
    // Takes the number from the VmRSS line: "VmRSS:   51234 kB" gives 51234. Returns -1 when the
    // file or the line is missing.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The old way: the whole file read and every record parsed.
int WholeFile(const QString &path)
{
    // Holds the whole file in memory and walks its fixed-size records after the header. The count
    // of today's records is returned and printed.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray data = file.readAll();
    int count = 0;
    for (qint64 at = ChatHistoryFile::MagicSize;
         at + ChatHistoryFile::RecordSize - 1 <= data.size(); at += ChatHistoryFile::RecordSize) {
        const CHAT_MESSAGE m = ChatHistoryFile::DecodeRecord(data.constData() + at);
        count += m.dateTime.date() == QDate::currentDate();
    }
    return count;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    // Set before the application object exists, so files kept under the XDG data and config
    // folders go into the temporary folder.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    // Offscreen is used only when no platform has been chosen, so a display can still be named.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName("Kestrelworkshop Client");
    app.setOrganizationName("kestrelworkshop");
    // At least 100 records; an argument that is not a number also gives 100.
    const int records = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;

    RosterManager::ROSTER_ITEM own, small, large;
    own.memberId = 1;
    own.roomId = -1;
    own.fullName = "Dana Morgan";
    small.memberId = 2;
    small.userName = "small";
    large.memberId = 3;
    large.userName = "large";
    const QString smallPath = ChatWindowDialog::HistoryFilePath(small);
    const QString largePath = ChatWindowDialog::HistoryFilePath(large);
    QElapsedTimer made;
    made.start();
    QDir().mkpath(QFileInfo(smallPath).path());
    if (!WriteHistory(smallPath, 1000) || !WriteHistory(largePath, records)) {
        std::printf("cannot write the history files in %s\n", qPrintable(dir.path()));
        return 1;
    }
    std::printf("history file: %d records, %.1f MB, written in %lld ms\n", records,
        QFileInfo(largePath).size() / 1e6, made.elapsed());

    for (int mode : { ChatHistoryFile::ModeLast50Messages, ChatHistoryFile::ModeToday }) {
        int shown = 0;
        const double ms = MedianMs([&] { shown = ChatHistoryFile::Load(largePath, mode).size(); });
        std::printf("load mode %d (%s): %.2f ms, %d records\n", mode,
            mode == 1 ? "last 50 messages" : "today", ms, shown);
    }
    int today = 0;
    // Three runs rather than five for the full read and parse.
    const double whole = MedianMs([&] { today = WholeFile(largePath); }, 3);
    std::printf("whole file read and parsed: %.1f ms (%d of today)\n", whole, today);

    // opening the window on each file (today), then switching to the last 50: time and memory
    for (int round = 0; round < 2; ++round) {
        for (const auto &contact : { small, large }) {
            // Memory is read before the window is made and again after the switch, while the
            // window still exists. The difference is what the window holds for that file.
            const long before = RssKb();
            QElapsedTimer timer;
            timer.start();
            auto *window = new ChatWindowDialog;
            window->SetupConversation(nullptr, own, contact, QString());
            const double openMs = timer.nsecsElapsed() / 1e6;
            timer.restart();
            window->on_historyModeSwitcher_linkActivated("url:last50messages");
            const double switchMs = timer.nsecsElapsed() / 1e6;
            std::printf(
                "%s window on %s file: open (today) %.1f ms, last 50 %.1f ms, memory +%ld kB\n",
                round == 0 ? "first" : "again", qPrintable(contact.userName), openMs, switchMs,
                RssKb() - before);
            delete window;
        }
    }
    return 0;
}
