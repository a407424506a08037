/*
 * Tests the fixed-width history file format through ChatHistoryFile: a 26-byte header, then
 * records of 2338 bytes that each end in a 0x02 marker. Records are built with EncodeRecord and
 * written by Append, which creates folders and the header, and read back by Load according to a
 * mode number. Every test writes into one temporary directory that lives as long as the test
 * object. The tests also cover overlong fields, files from other programs, truncated files and the
 * mapping of user names to file names.
 */
#include "chathistoryfile.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>

// History files: the record layout, cut fields, foreign files and what each mode reads.
class TestChatHistoryFile : public QObject
{
    Q_OBJECT

private slots:
    void exampleRecord();
    void lineBreakRoundTrip();
    void longFieldsCut();
    void foreignFileShownEmptyAndAppended_data();
    void foreignFileShownEmptyAndAppended();
    void modes_data();
    void modes();
    void cutOffLastRecordIgnored();
    void safeFileName_data();
    void safeFileName();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestChatHistoryFile::exampleRecord()
{
    // Fields in order: team id, member id, time, name, text.
    const CHAT_MESSAGE m { 3, 7, QDateTime(QDate(2011, 3, 2), QTime(9, 5, 1)), "Ann", "hi" };
    // Layout: two right-aligned 10-character ids, a 14-digit timestamp of day, month, year, hour,
    // minute and second, a 255-character right-aligned name, 2048 characters of right-aligned text
    // and the 0x02 end marker. That makes 10 + 10 + 14 + 255 + 2048 + 1 = 2338.
    const QByteArray expected = QByteArray(9, ' ') + "3" + QByteArray(9, ' ') + "7"
        + "02032011090501" + QByteArray(252, ' ') + "Ann" + QByteArray(2046, ' ') + "hi" + '\x02';
    QCOMPARE(expected.size(), 2338);
    QCOMPARE(ChatHistoryFile::EncodeRecord(m), expected);

    const QString file = path("example.history");
    QVERIFY(ChatHistoryFile::Append(file, m));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A new file starts with the 26-byte header and then the record.
    QCOMPARE(f.readAll(), QByteArray("KESTRELWORKSHOPHISTORYFILE") + expected);
    // Group and others get no read permission on the written file.
    QCOMPARE(f.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

void TestChatHistoryFile::lineBreakRoundTrip()
{
    // The nested folders do not exist yet; Append must create them.
    const QString file = path("folder/created/linebreak.history");
    const QDateTime now = QDateTime::currentDateTime();
    QVERIFY(ChatHistoryFile::Append(file, { -1, 1, now, "Dana", "first line\nsecond line" }));
    QVERIFY(ChatHistoryFile::Append(file, { 10, 2, now, "Omar", "caf\u00e9 \u263a" }));
    const QList<CHAT_MESSAGE> read
        = ChatHistoryFile::Load(file, ChatHistoryFile::ModeLast50Messages);
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[0].text, QString("first line\nsecond line"));
    QCOMPARE(read[0].teamId, -1);
    // Compared as ISO strings, so only whole seconds must survive the round trip.
    QCOMPARE(read[0].dateTime.toString(Qt::ISODate), now.toString(Qt::ISODate));
    // Text is stored as Latin-1: é survives, but the smiley, which is outside Latin-1, comes back
    // as '?'.
    QCOMPARE(read[1].text, QString("caf\u00e9 ?")); // stored as Latin-1
    QCOMPARE(read[1].name, QString("Omar"));
}

void TestChatHistoryFile::longFieldsCut()
{
    const QString file = path("long.history");
    const QString name = QString(250, 'n') + QString(50, 'N');
    const QString text = QString(2040, 't') + QString(1000, 'T');
    QVERIFY(ChatHistoryFile::Append(file, { 1, 2, QDateTime::currentDateTime(), name, text }));
    QVERIFY(ChatHistoryFile::Append(file, { 1, 3, QDateTime::currentDateTime(), "next", "ok" }));
    // Overlong fields are cut on write, so each record is still 2338 bytes: 26 + 4676 = 4702.
    QCOMPARE(QFileInfo(file).size(), 26 + 2 * 2338);
    const QList<CHAT_MESSAGE> read
        = ChatHistoryFile::Load(file, ChatHistoryFile::ModeLast50Messages);
    QCOMPARE(read.size(), 2);
    // The leading 255 of the 300 name characters and the leading 2048 of the 3040 text characters
    // are kept.
    QCOMPARE(read[0].name, name.left(255));
    QCOMPARE(read[0].text, text.left(2048));
    QCOMPARE(read[1].memberId, 3);
    QCOMPARE(read[1].text, QString("ok"));
}

void TestChatHistoryFile::foreignFileShownEmptyAndAppended_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("magicWritten");
    QTest::newRow("foreign") << QByteArray("some other program's file, not ours at all\n") << false;
    // A prefix of the header is still foreign, because the full header is required.
    QTest::newRow("short") << QByteArray("KESTREL") << false;
    // An empty file is treated like a new one and gets the header.
    QTest::newRow("empty") << QByteArray() << true;
}

void TestChatHistoryFile::foreignFileShownEmptyAndAppended()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, magicWritten);
    const QString file = path(QString("foreign-%1.history").arg(QTest::currentDataTag()));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // Every defined mode, 0 to 4, shows a foreign file as empty.
    for (int mode = 0; mode <= 4; ++mode)
        QVERIFY(ChatHistoryFile::Load(file, mode).isEmpty());

    const CHAT_MESSAGE m { 1, 2, QDateTime::currentDateTime(), "Omar", "hello" };
    QVERIFY(ChatHistoryFile::Append(file, m));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    // Append never rewrites existing bytes; a foreign file only grows.
    QVERIFY(after.startsWith(content));
    QCOMPARE(after.mid(content.size()),
        (magicWritten ? QByteArray("KESTRELWORKSHOPHISTORYFILE") : QByteArray())
            + ChatHistoryFile::EncodeRecord(m));
    // A foreign file stays unreadable after the append, so even the new record does not load.
    QCOMPARE(ChatHistoryFile::Load(file, ChatHistoryFile::ModeToday).size(), magicWritten ? 1 : 0);
}

namespace {

// The reference day passed to Load, so the mode results do not depend on the real clock.
const QDate Today(2026, 6, 15);

// 55 records of long ago (ids 1..55), then the recent ones, in time order; ids by age.
QString ModesFixture(const QString &file)
{
    // Starts from nothing, so the record count does not depend on earlier runs.
    QFile::remove(file);
    for (int i = 1; i <= 55; ++i)
        ChatHistoryFile::Append(file,
            { 10, i, QDateTime(Today.addDays(-400 + i), QTime(8, 0)), "Old",
                QString("old %1").arg(i) });
    // Pairs of id and day offset from Today: boundary cases at -31/-30 and -8/-7, two for today
    // and one three days ahead.
    const QList<QPair<int, int>> recent { { 100, -31 }, { 101, -30 }, { 102, -20 }, { 103, -8 },
        { 104, -7 }, { 105, -1 }, { 106, 0 }, { 107, 0 }, { 108, 3 } };
    for (const auto &r : recent)
        ChatHistoryFile::Append(file,
            { 10, r.first, QDateTime(Today.addDays(r.second), QTime(12, 0)), "Omar", "recent" });
    return file;
}

// Uses the member id, which the fixture uses as a record id.
QList<int> Ids(const QList<CHAT_MESSAGE> &records)
{
    QList<int> ids;
    for (const CHAT_MESSAGE &m : records)
        ids << m.memberId;
    return ids;
}

} // namespace

void TestChatHistoryFile::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("ids");
    QList<int> first50;
    for (int i = 1; i <= 50; ++i)
        first50 << i;
    // Mode 0 yields nothing for this file.
    QTest::newRow("0 last conversation") << 0 << QList<int>();
    QTest::newRow("1 first 50 in file order") << 1 << first50;
    QTest::newRow("2 today, not the future") << 2 << QList<int> { 106, 107 };
    // Day -7 is included and -8 is not; future records count in modes 3 and 4 but not in mode 2.
    QTest::newRow("3 last week and the future") << 3 << QList<int> { 104, 105, 106, 107, 108 };
    // Day -30 is included and -31 is not.
    QTest::newRow("4 last 30 days and the future")
        << 4 << QList<int> { 101, 102, 103, 104, 105, 106, 107, 108 };
    QTest::newRow("unknown mode") << 9 << QList<int>();
}

void TestChatHistoryFile::modes()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, ids);
    // Static, so the 64 records are written once and shared by every data row.
    static const QString file = ModesFixture(path("modes.history"));
    QCOMPARE(Ids(ChatHistoryFile::Load(file, mode, Today)), ids);
}

void TestChatHistoryFile::cutOffLastRecordIgnored()
{
    const QString file = path("cut.history");
    const QDateTime now = QDateTime::currentDateTime();
    QVERIFY(ChatHistoryFile::Append(file, { 1, 2, now, "Omar", "whole" }));
    QVERIFY(ChatHistoryFile::Append(file, { 1, 3, now, "Omar", "cut" }));
    // 26 + 2338 + 1000 bytes leave the second record incomplete, so only id 2 loads.
    QVERIFY(QFile::resize(file, 26 + 2338 + 1000));
    QCOMPARE(Ids(ChatHistoryFile::Load(file, ChatHistoryFile::ModeToday)), QList<int> { 2 });
    QCOMPARE(
        Ids(ChatHistoryFile::Load(file, ChatHistoryFile::ModeLast50Messages)), QList<int> { 2 });
    // the last record without its end marker still counts
    QVERIFY(QFile::resize(file, 26 + 2 * 2338 - 1));
    QCOMPARE(Ids(ChatHistoryFile::Load(file, ChatHistoryFile::ModeToday)), (QList<int> { 2, 3 }));
}

void TestChatHistoryFile::safeFileName_data()
{
    // Separators and control characters become underscores, and so do dots at the start of the
    // name; later dots are kept, as in "../../x" giving "___.._x".
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "dana.smith"
                           << "dana.smith";
    QTest::newRow("parent folder") << "../../x"
                                   << "___.._x";
    QTest::newRow("only dots") << ".."
                               << "__";
    QTest::newRow("separators") << "a/b\\c"
                                << "a_b_c";
    QTest::newRow("hidden") << ".profile"
                            << "_profile";
    QTest::newRow("control") << QString("a\nb") << "a_b";
}

void TestChatHistoryFile::safeFileName()
{
    QFETCH(QString, userName);
    QFETCH(QString, fileName);
    QCOMPARE(ChatHistoryFile::SafeFileName(userName), fileName);
    // The full path is the app data folder, then history, then the safe name followed by an
    // underscore, the team id and ".history".
    const QString full = ChatHistoryFile::FilePath(userName, 42);
    QCOMPARE(full,
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/history/" + fileName
            + "_42.history");
}

KW_TEST_MAIN(TestChatHistoryFile)
#include "tst_chathistoryfile.moc"
