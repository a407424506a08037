/*
 * Exercises the offline screenshot store end to end. Before each test, init gives a fresh
 * temporary folder, and the test points an OfflineStorage at a data/storage.bin inside it that
 * does not exist yet. Tests add records, then check both the raw file bytes and what ReadItems,
 * GetItemsCount and IsFull return. The byte checks pin the format: a 14-byte magic and a six-digit
 * count, then for each record a 546-byte head of fixed-width fields followed by the PNG. Damage
 * tests rewrite the file directly between calls and check recovery and the damaged copies kept
 * beside it. Async tests go through the event loop and hold the worker with the global
 * before-write hook, which each test resets on every exit path.
 */
#include "offlinestorage.h"
#include "smalldisk.h"
#include "storagetestdata.h"
#include "storeformat.h"
#include "testmain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Magic that opens every store; its 14 bytes put the six-digit record count at offsets 14 to 19
// and the first record at 20, the offsets the tests read with mid().
const QByteArray Header = "OFFLINESTORAGE";
// Bytes before each record's image: mark 6 + team room id 6 + memo 255 + date and time 12 + window
// title 255 + keyboard 6 + mouse 6 = 546.
constexpr int RecordHead = 546;

using storagetest::Png;

// The memo is the given text with the seed appended, so Shot(1) has memo "memo1"; the remaining
// fields come from storagetest::Shot with the same seed, so equal seeds give records that compare
// equal.
SCREENSHOT_INFO Shot(int seed, const QString &memo = QStringLiteral("memo"))
{
    return storagetest::Shot(memo + QString::number(seed), seed);
}

// A file that cannot be opened reads as an empty array, so a missing store compares equal to an
// empty before-value in the full-disk and folder cases.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates first, so a shorter buffer such as a cut store leaves none of the old tail behind.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Pads to the 255-byte width of the memo and title fields with spaces, the way the store fills
// them; leftJustified does not shorten longer text, so callers pass only short text.
QByteArray Padded(const QByteArray &text)
{
    return text.leftJustified(255, ' ');
}

// The stored fields of a record that come back from the file.
void CompareStored(const SCREENSHOT_INFO &actual, const SCREENSHOT_INFO &expected)
{
    QCOMPARE(actual.memo, expected.memo);
    QCOMPARE(actual.activeWindowTitle, expected.activeWindowTitle);
    QCOMPARE(actual.date, expected.date);
    // The file keeps hours and minutes only, so seconds are dropped from the expected time:
    // 08:05:59 is stored as 0805 and read back as 08:05.
    QCOMPARE(actual.time, QTime(expected.time.hour(), expected.time.minute()));
    QCOMPARE(actual.teamRoomId, expected.teamRoomId);
    QCOMPARE(actual.keyboardTotal, expected.keyboardTotal);
    QCOMPARE(actual.mouseTotal, expected.mouseTotal);
    QCOMPARE(actual.pngBytes, expected.pngBytes);
}

// A PNG of noise that does not compress: many IDAT chunks, spread over several read windows.
QByteArray NoisePng(int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    // A seeded generator makes the image repeatable, so a data row built from NoisePng(300, 1)
    // holds the same bytes on every run.
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = random.generate();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Copies of a damaged store beside it, oldest first.
QStringList DamagedCopies(const QString &path)
{
    // Only copies named after this store match; sorting by name gives age order because the suffix
    // is a timestamp to the millisecond, as the damaged-copy row in
    // rewriteLeftoverRemovedOnOpen_data shows.
    return QDir(QFileInfo(path).path())
        .entryList(
            { QFileInfo(path).fileName() + QStringLiteral(".damaged-*") }, QDir::Files, QDir::Name);
}

} // namespace

// One private slot per behaviour; Qt Test calls init before each one, and each *_data slot
// supplies the rows for the slot of the same name.
class TestOfflineStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstRecordLayout();
    void secondRecordKeepsFirst();
    void fields_data();
    void fields();
    void imageSpellingMarkReadsWhole();
    void fullAtTwelve();
    void cutLastRecord();
    void damagedFile_data();
    void damagedFile();
    void interruptedWriteIsCutInPlace_data();
    void interruptedWriteIsCutInPlace();
    void damagedCopiesAreBounded();
    void fullDisk_data();
    void fullDisk();
    void notAPngIsRefused();
    void trailingBytesAfterPngAreCut();
    void legacyImageWithoutPngRunsToNextRecord();
    void fileScanMatchesMemoryScan_data();
    void fileScanMatchesMemoryScan();
    void clearDeletesFile();
    void privateFolderAndFile();
    void rewriteLeftoverRemovedOnOpen_data();
    void rewriteLeftoverRemovedOnOpen();
    void addItemAsync_data();
    void addItemAsync();
    void asyncWritesKeepTheirOrder();
    void countAfterAChange_data();
    void countAfterAChange();
    void exitWaitsForAWriteInFlight();

private:
    // Store path inside the current temporary folder; its data subfolder does not exist until the
    // store creates it or a test calls mkpath.
    QString m_path;
    // Owns the temporary folder; replacing it in init deletes the previous test's folder and every
    // file that test left there.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestOfflineStorage::init()
{
    m_dir.reset(new QTemporaryDir);
    // The data level is left uncreated, so every test that adds through the store also checks that
    // the store makes the folder itself.
    m_path = m_dir->path() + QStringLiteral("/data/storage.bin");
}

void TestOfflineStorage::firstRecordLayout()
{
    OfflineStorage store;
    store.SetStorageFile(m_path);
    SCREENSHOT_INFO shot = Shot(1);
    shot.date = QDate(2026, 3, 7);
    shot.time = QTime(8, 5, 59);
    shot.teamRoomId = 42;
    shot.keyboardTotal = 123;
    shot.mouseTotal = 45;
    QVERIFY(store.AddItem(shot));

    // Header, count 000001, mark, team room id 000042, memo padded to 255, date as day month year
    // then hours and minutes (07 03 2026 08 05, seconds dropped), title padded to 255, keyboard
    // 000123, mouse 000045, then the PNG with no length field before it.
    const QByteArray expected = Header + "000001" + "IMGHDR" + "000042" + Padded("memo1")
        + "070320260805" + Padded("Editor - file1.txt") + "000123000045" + shot.pngBytes;
    QCOMPARE(ReadFile(m_path), expected);
}

void TestOfflineStorage::secondRecordKeepsFirst()
{
    OfflineStorage store;
    store.SetStorageFile(m_path);
    QVERIFY(store.AddItem(Shot(1)));
    const QByteArray one = ReadFile(m_path);
    const SCREENSHOT_INFO second = Shot(2);
    QVERIFY(store.AddItem(second));
    const QByteArray two = ReadFile(m_path);

    // Only the count changes in the header; the first record's bytes from offset 20 on are
    // untouched, so appending never rewrites earlier records.
    QCOMPARE(two.mid(14, 6), QByteArray("000002"));
    QCOMPARE(two.mid(20, one.size() - 20), one.mid(20));
    // The second record's mark starts exactly where the old file ended.
    QCOMPARE(two.mid(one.size(), 6), QByteArray("IMGHDR"));
    // The last image runs to the end of the file.
    QVERIFY(two.endsWith(second.pngBytes));
    // The file grows by exactly one head plus the image: no separator or length field sits between
    // records.
    QCOMPARE(two.size(), one.size() + RecordHead + second.pngBytes.size());

    const QList<OfflineStorage::ITEM> items = store.ReadItems();
    QCOMPARE(items.size(), 2);
    CompareStored(items.at(0).info, Shot(1));
    CompareStored(items.at(1).info, second);
    // A freshly added record reads back as neither uploaded nor failed.
    QVERIFY(!items.at(1).uploaded);
    QVERIFY(!items.at(1).failed);
}

void TestOfflineStorage::fields_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("teamRoomId");
    QTest::addColumn<int>("keyboard");
    QTest::addColumn<int>("mouse");
    QTest::addColumn<QByteArray>("memoField");
    QTest::addColumn<QString>("memoBack");
    QTest::addColumn<QString>("titleBack");
    QTest::addColumn<QByteArray>("numbers"); // team room id, keyboard, mouse

    // Ten characters fill the first ten bytes of the memo field, and spaces fill the other 245.
    const QString ten = QStringLiteral("0123456789");
    QTest::newRow("ten characters")
        << ten << QStringLiteral("t") << 1 << 2 << 3 << ten.toLatin1() + QByteArray(245, ' ') << ten
        << QStringLiteral("t") << QByteArray("000001000002000003");
    const QString latin = QStringLiteral("caf\u00e9 na\u00efve");
    QTest::newRow("latin-1") << latin << latin << 0 << 0 << 0 << Padded(latin.toLatin1()) << latin
                             << latin << QByteArray("000000000000000000");
    // Characters outside Latin-1 are written as '?' and read back that way, so the euro sign and
    // the CJK title do not survive a round trip.
    QTest::newRow("outside latin-1")
        << QStringLiteral("a\u20acb") << QStringLiteral("\u4e2d") << 7 << 0 << 0 << Padded("a?b")
        << QStringLiteral("a?b") << QStringLiteral("?") << QByteArray("000007000000000000");
    // 300 characters are cut to the first 255 (all 200 x's and 55 y's), both in the field and when
    // read back.
    const QString longText = QString(200, QLatin1Char('x')) + QString(100, QLatin1Char('y'));
    const QString cut = longText.left(255);
    QTest::newRow("over 255 characters") << longText << longText << 1 << 1 << 1 << cut.toLatin1()
                                         << cut << cut << QByteArray("000001000001000001");
    // Each number field holds six digits, so values above 999999 (1234567 and 1000000 here) are
    // written as 999999, and 999999 itself is kept.
    QTest::newRow("numbers clamped")
        << QStringLiteral("m") << QStringLiteral("t") << 1234567 << 999999 << 1000000 << Padded("m")
        << QStringLiteral("m") << QStringLiteral("t") << QByteArray("999999999999999999");
    // Negative numbers are written as 000000 rather than with a sign.
    QTest::newRow("negative numbers")
        << QStringLiteral("m") << QStringLiteral("t") << -5 << -1 << -999999 << Padded("m")
        << QStringLiteral("m") << QStringLiteral("t") << QByteArray("000000000000000000");
    // Spaces are stored as given, but reading trims them, both the leading ones and the padding.
    QTest::newRow("spaces around")
        << QStringLiteral("  memo  ") << QStringLiteral(" t ") << 0 << 0 << 0 << Padded("  memo  ")
        << QStringLiteral("memo") << QStringLiteral("t") << QByteArray("000000000000000000");
    // An empty memo is 255 spaces on disk and reads back empty.
    QTest::newRow("empty texts") << QString() << QString() << 0 << 0 << 0 << Padded("") << QString()
                                 << QString() << QByteArray("000000000000000000");
}

void TestOfflineStorage::fields()
{
    QFETCH(QString, memo);
    QFETCH(QString, title);
    QFETCH(int, teamRoomId);
    QFETCH(int, keyboard);
    QFETCH(int, mouse);
    QFETCH(QByteArray, memoField);
    QFETCH(QString, memoBack);
    QFETCH(QString, titleBack);
    QFETCH(QByteArray, numbers);

    OfflineStorage store;
    store.SetStorageFile(m_path);
    SCREENSHOT_INFO shot = Shot(3);
    shot.memo = memo;
    shot.activeWindowTitle = title;
    shot.teamRoomId = teamRoomId;
    shot.keyboardTotal = keyboard;
    shot.mouseTotal = mouse;
    QVERIFY(store.AddItem(shot));

    const QByteArray bytes = ReadFile(m_path);
    // One header, one head and the image: the length of the text never changes the record size.
    QCOMPARE(bytes.size(), 20 + RecordHead + shot.pngBytes.size());
    // The memo field spans offsets 32 to 286: 20 header bytes, 6 for the mark and 6 for the team
    // room id come before it.
    QCOMPARE(bytes.mid(32, 255), memoField);
    // Team room id at 26; keyboard and mouse together at 554, which is 32 + 255 memo + 12 date and
    // time + 255 title.
    QCOMPARE(bytes.mid(26, 6) + bytes.mid(554, 12), numbers);

    const QList<OfflineStorage::ITEM> items = store.ReadItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.at(0).info.memo, memoBack);
    QCOMPARE(items.at(0).info.activeWindowTitle, titleBack);
    QCOMPARE(items.at(0).info.pngBytes, shot.pngBytes);
}

void TestOfflineStorage::imageSpellingMarkReadsWhole()
{
    OfflineStorage store;
    store.SetStorageFile(m_path);
    SCREENSHOT_INFO first = Shot(1);
    // The image built here carries the mark text inside its own data, so reading must step over
    // the PNG by its structure rather than stop at the first mark it sees.
    first.pngBytes = Png(1, QStringLiteral("IMGHDR IMGHDR"));
    QVERIFY(first.pngBytes.contains("IMGHDR"));
    const SCREENSHOT_INFO second = Shot(2);
    QVERIFY(store.AddItem(first));
    QVERIFY(store.AddItem(second));
    // The same record again, so an image holding the mark sits both first and last, and the last
    // one ends at end of file.
    QVERIFY(store.AddItem(first));

    const QList<OfflineStorage::ITEM> items = store.ReadItems();
    QCOMPARE(items.size(), 3);
    CompareStored(items.at(0).info, first);
    CompareStored(items.at(1).info, second);
    CompareStored(items.at(2).info, first);
}

void TestOfflineStorage::fullAtTwelve()
{
    OfflineStorage store;
    store.SetStorageFile(m_path);
    QCOMPARE(store.GetItemsCount(), 0);
    QVERIFY(!store.IsFull());
    // Eleven records are not yet full; the twelfth makes IsFull true and is written to the header
    // as 000012.
    for (int i = 0; i < 11; ++i)
        QVERIFY(store.AddItem(Shot(i)));
    QCOMPARE(store.GetItemsCount(), 11);
    QVERIFY(!store.IsFull());
    QVERIFY(store.AddItem(Shot(11)));
    QCOMPARE(store.GetItemsCount(), 12);
    QVERIFY(store.IsFull());
    QCOMPARE(ReadFile(m_path).mid(14, 6), QByteArray("000012"));
}

void TestOfflineStorage::cutLastRecord()
{
    OfflineStorage store;
    store.SetStorageFile(m_path);
    const QList<SCREENSHOT_INFO> shots { Shot(1), Shot(2), Shot(3) };
    for (const SCREENSHOT_INFO &shot : shots)
        QVERIFY(store.AddItem(shot));
    const QByteArray whole = ReadFile(m_path);
    // The third record's start is found by stepping back from the end by one head and its image,
    // because the last image runs to end of file.
    const int lastStart = whole.size() - RecordHead - shots.at(2).pngBytes.size();
    QCOMPARE(whole.mid(lastStart, 6), QByteArray("IMGHDR"));
    const SCREENSHOT_INFO added = Shot(9);
    // Every cut file is reported as damaged; keep the output readable.
    QLoggingCategory::setFilterRules(QStringLiteral("kw.storage.warning=false"));
    // Resets the filter rules on every exit, including a failed QVERIFY, so later tests log
    // normally.
    auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });

    // Every length from the start of the third record to one byte short of the whole file, so the
    // cut lands in the mark, in each field and in the image; at the first length, two whole
    // records remain while the header still says 3.
    for (int cut = lastStart; cut < whole.size(); ++cut) {
        const QString context = QStringLiteral("cut at %1 of %2").arg(cut).arg(whole.size());
        // Each pass starts again from the truncated original, so the add made in one pass does not
        // carry into the next.
        WriteFile(m_path, whole.left(cut));
        QList<OfflineStorage::ITEM> items = store.ReadItems();
        QVERIFY2(items.size() == 2, qPrintable(context));
        CompareStored(items.at(0).info, shots.at(0));
        CompareStored(items.at(1).info, shots.at(1));

        // The next add replaces the cut record and keeps the complete ones.
        QVERIFY2(store.AddItem(added), qPrintable(context));
        items = store.ReadItems();
        QVERIFY2(items.size() == 3, qPrintable(context));
        CompareStored(items.at(1).info, shots.at(1));
        CompareStored(items.at(2).info, added);
        // The count is 000003, not 000004: the cut record is dropped, not kept beside the new one.
        QCOMPARE(ReadFile(m_path).mid(14, 6), QByteArray("000003"));
    }
}

void TestOfflineStorage::damagedFile_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // readable is how many of the three records still read and are counted after the damage.
    QTest::addColumn<int>("readable");

    // A lower-case magic makes the file unrecognised, and nothing reads.
    QTest::newRow("header missing")
        << QByteArray("OFFLINESTORAGE") << QByteArray("offlinestorage") << 0;
    // A non-digit in the count also makes the whole file unreadable, even though the records
    // behind it are intact.
    QTest::newRow("count not a number")
        << QByteArray("OFFLINESTORAGE000003") << QByteArray("OFFLINESTORAGE00x003") << 0;
    // A count of 7 over three records: the three that exist still read.
    QTest::newRow("count above the records")
        << QByteArray("OFFLINESTORAGE000003") << QByteArray("OFFLINESTORAGE000007") << 3;
    // With the second record's mark broken, only the first record reads; the third, behind the
    // broken mark, is lost as well.
    QTest::newRow("second mark damaged")
        << QByteArray("IMGHDR000102") << QByteArray("IMGHXX000102") << 1;
}

void TestOfflineStorage::damagedFile()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, readable);

    OfflineStorage store;
    store.SetStorageFile(m_path);
    const QList<SCREENSHOT_INFO> shots { Shot(1), Shot(2), Shot(3) };
    for (const SCREENSHOT_INFO &shot : shots)
        QVERIFY(store.AddItem(shot));
    QByteArray damaged = ReadFile(m_path);
    // Only the first occurrence of the pattern is replaced.
    const int at = damaged.indexOf(from);
    QVERIFY(at >= 0);
    damaged.replace(at, from.size(), to);
    WriteFile(m_path, damaged);

    QCOMPARE(store.ReadItems().size(), readable);
    // The count reported follows what reads, not the number in the header.
    QCOMPARE(store.GetItemsCount(), readable);

    const SCREENSHOT_INFO added = Shot(8);
    // The add after the damage succeeds and places the new record right after the readable ones.
    QVERIFY(store.AddItem(added));
    const QList<OfflineStorage::ITEM> items = store.ReadItems();
    QCOMPARE(items.size(), readable + 1);
    for (int i = 0; i < readable; ++i)
        CompareStored(items.at(i).info, shots.at(i));
    CompareStored(items.last().info, added);

    // The damaged file is kept as it was.
    const QStringList copies
        = QDir(QFileInfo(m_path).path()).entryList({ QStringLiteral("storage.bin.damaged-*") });
    // A copy is checked only when records were lost; when all three still read, the copies are not
    // checked either way.
    if (readable < 3) {
        QCOMPARE(copies.size(), 1);
        QCOMPARE(ReadFile(QFileInfo(m_path).path() + QLatin1Char('/') + copies.first()), damaged);
    }
}

void TestOfflineStorage::interruptedWriteIsCutInPlace_data()
{
    // What a write stopped at some byte leaves: the complete records (0 or 2), the header's
    // count still saying so, and the first `tail` bytes of the record being appended (-1: of
    // the header of a new store).
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("tail");
    // tail -1 keeps nine bytes of the magic and nothing more.
    QTest::newRow("header cut short") << 0 << -1;
    // tail -2 stops two bytes short of DataStart, so the count field is begun but not finished.
    QTest::newRow("count cut short") << 0 << -2;
    // An empty store followed by three bytes of a record mark.
    QTest::newRow("empty store, record mark cut") << 0 << 3;
    QTest::newRow("record mark cut") << 2 << 3;
    // 300 bytes into the record ends inside the window title, which spans record bytes 279 to 533.
    QTest::newRow("fields cut") << 2 << 300;
    // The head is whole and 40 bytes of the image follow.
    QTest::newRow("image cut") << 2 << RecordHead + 40;
    // tail 0 appends the record in full while the header still counts two; it is still discarded,
    // so the count stays 2 and the added record becomes the third.
    QTest::newRow("whole record, count not written") << 2 << 0;
}

void TestOfflineStorage::interruptedWriteIsCutInPlace()
{
    QFETCH(int, records);
    QFETCH(int, tail);
    QList<SCREENSHOT_INFO> shots;
    for (int i = 0; i < records; ++i)
        shots << Shot(i + 1);
    const SCREENSHOT_INFO cut = Shot(7);
    QByteArray file;
    if (tail < 0) {
        // The header comes from StoreFormat rather than the literal above, so the cut falls inside
        // the same bytes the store itself writes.
        file = StoreFormat::HeaderBytes(0).left(tail == -1 ? 9 : StoreFormat::DataStart - 2);
    } else {
        file = StoreFormat::HeaderBytes(records);
        for (const SCREENSHOT_INFO &shot : qAsConst(shots))
            file += StoreFormat::EncodeRecordHead(shot) + shot.pngBytes;
        const QByteArray next = StoreFormat::EncodeRecordHead(cut) + cut.pngBytes;
        file += tail == 0 ? next : next.left(tail);
    }
    // The test writes the file itself, so it must create the data folder the store would otherwise
    // make.
    QDir().mkpath(QFileInfo(m_path).path());
    WriteFile(m_path, file);

    OfflineStorage store;
    store.SetStorageFile(m_path);
    // Opening reports only the records the header acknowledges.
    QCOMPARE(store.GetItemsCount(), records);
    const SCREENSHOT_INFO added = Shot(9);
    QVERIFY(store.AddItem(added));
    const QList<OfflineStorage::ITEM> items = store.ReadItems();
    QCOMPARE(items.size(), records + 1);
    for (int i = 0; i < records; ++i)
        CompareStored(items.at(i).info, shots.at(i));
    CompareStored(items.last().info, added);
    // Nothing acknowledged was damaged: no copy is made.
    QCOMPARE(DamagedCopies(m_path), QStringList());
}

void TestOfflineStorage::damagedCopiesAreBounded()
{
    OfflineStorage store;
    store.SetStorageFile(m_path);
    QVERIFY(store.AddItem(Shot(1)));
    QLoggingCategory::setFilterRules(QStringLiteral("kw.storage.warning=false"));
    auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QByteArray damaged;
    // Three rounds more than the cap, so old copies must have been removed at least three times.
    for (int i = 0; i < OfflineStorage::MaxDamagedCopies + 3; ++i) {
        // The count claims more records than the file holds.
        damaged = ReadFile(m_path);
        // Overwrites the six count digits right after the magic.
        damaged.replace(StoreFormat::HeaderSize, StoreFormat::CountWidth, "000099");
        WriteFile(m_path, damaged);
        // Copies are named to the millisecond, so waiting 3 ms between rounds keeps their names
        // distinct.
        QTest::qWait(3); // copies are named by the millisecond
        QVERIFY(store.AddItem(Shot(i + 2)));
        // The cap holds after every add, not only at the end.
        QVERIFY(DamagedCopies(m_path).size() <= OfflineStorage::MaxDamagedCopies);
    }
    const QStringList copies = DamagedCopies(m_path);
    QCOMPARE(copies.size(), OfflineStorage::MaxDamagedCopies);
    // The newest copy, last by name, holds the file exactly as it was damaged in the final round.
    QCOMPARE(ReadFile(QFileInfo(m_path).path() + QLatin1Char('/') + copies.last()), damaged);
    // One initial record plus MaxDamagedCopies + 3 adds: every record is kept although each count
    // claimed 99, so an over-stated count loses no data.
    QCOMPARE(store.GetItemsCount(), OfflineStorage::MaxDamagedCopies + 4);
}

void TestOfflineStorage::fullDisk_data()
{
    QTest::addColumn<int>("records");
    QTest::newRow("first add to a new store") << 0;
    QTest::newRow("add to a store with records") << 2;
}

void TestOfflineStorage::fullDisk()
{
    QFETCH(int, records);
    kwtest::SmallDisk disk(256);
    // The test needs its own small tmpfs and is skipped where that cannot be mounted.
    if (!disk.isMounted())
        QSKIP("mounting a small tmpfs needs root");
    const QString path = disk.path() + QStringLiteral("/data/storage.bin");
    OfflineStorage store;
    store.SetStorageFile(path);
    for (int i = 0; i < records; ++i)
        QVERIFY(store.AddItem(Shot(i + 1)));
    const QByteArray before = ReadFile(path);
    // Uses up the remaining space, so the next add cannot complete.
    QVERIFY(disk.fill());

    QLoggingCategory::setFilterRules(QStringLiteral("kw.storage.warning=false"));
    auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    SCREENSHOT_INFO big = Shot(5);
    QString noise; // a text chunk that does not compress: the image is bigger than a page
    for (int i = 0; i < 12000; ++i)
        noise += QChar('a' + QRandomGenerator::global()->bounded(26));
    big.pngBytes = Png(5, noise);
    // The add reports failure instead of storing part of the image.
    QVERIFY(!store.AddItem(big));
    // Nothing partial is left: no file for a new store, the old bytes for an old one.
    QCOMPARE(QFile::exists(path), records > 0);
    QCOMPARE(ReadFile(path), before);
    // Hidden files are counted too: only the store itself remains, so the failed write leaves no
    // temporary file behind.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).size(),
        records > 0 ? 1 : 0);

    disk.release();
    // Once space is back, the same image goes in and the count grows by one.
    QVERIFY(store.AddItem(big));
    QCOMPARE(store.GetItemsCount(), records + 1);
}

void TestOfflineStorage::notAPngIsRefused()
{
    OfflineStorage store;
    store.SetStorageFile(m_path);
    QVERIFY(store.AddItem(Shot(1)));
    const QByteArray before = ReadFile(m_path);
    // Empty bytes, plain text and the first 40 bytes of a real PNG are all refused, so a truncated
    // PNG counts as no PNG.
    for (const QByteArray &image : { QByteArray(), QByteArray("not a png"), Png(2).left(40) }) {
        SCREENSHOT_INFO shot = Shot(2);
        shot.pngBytes = image;
        QVERIFY(!store.AddItem(shot));
        // Each refusal leaves the file byte for byte as it was.
        QCOMPARE(ReadFile(m_path), before);
    }
}

void TestOfflineStorage::trailingBytesAfterPngAreCut()
{
    OfflineStorage store;
    store.SetStorageFile(m_path);
    SCREENSHOT_INFO shot = Shot(1);
    const QByteArray png = shot.pngBytes;
    // Bytes after the PNG's end, including the mark text, are dropped on write; they neither stay
    // in the image nor start a phantom record.
    shot.pngBytes += "IMGHDR trailing";
    QVERIFY(store.AddItem(shot));
    QVERIFY(store.AddItem(Shot(2)));
    const QList<OfflineStorage::ITEM> items = store.ReadItems();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).info.pngBytes, png);
    CompareStored(items.at(1).info, Shot(2));
}

void TestOfflineStorage::legacyImageWithoutPngRunsToNextRecord()
{
    // Files whose images are not PNG data still read: each image ends at the next record.
    SCREENSHOT_INFO a = Shot(1);
    SCREENSHOT_INFO b = Shot(2);
    // Built by hand with raw bytes where images go; AddItem refuses such images (see
    // notAPngIsRefused), so only a file written this way can hold them.
    const QByteArray file = Header + "000002" + StoreFormat::EncodeRecordHead(a) + "raw image a"
        + StoreFormat::EncodeRecordHead(b) + "raw image b";
    QDir().mkpath(QFileInfo(m_path).path());
    WriteFile(m_path, file);
    OfflineStorage store;
    store.SetStorageFile(m_path);
    const QList<OfflineStorage::ITEM> items = store.ReadItems();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).info.pngBytes, QByteArray("raw image a"));
    // The last raw image runs to end of file.
    QCOMPARE(items.at(1).info.pngBytes, QByteArray("raw image b"));
    QCOMPARE(items.at(1).info.memo, b.memo);
}

void TestOfflineStorage::fileScanMatchesMemoryScan_data()
{
    // A file is scanned a window at a time, the PNG data skipped chunk by chunk; it must find
    // what a scan of the whole file in memory finds.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("records");
    QTest::addColumn<qint64>("firstImage"); // size of the first record's image
    // The reader's window size decides where the rows below place records relative to window
    // edges.
    const qint64 window = StoreFormat::FileReader::WindowSize;
    const QByteArray a = StoreFormat::EncodeRecordHead(Shot(1));
    const QByteArray b = StoreFormat::EncodeRecordHead(Shot(2));
    const QByteArray big = NoisePng(300, 1);
    const QByteArray second = NoisePng(150, 2);
    // The big image spans more than three windows, so skipping it takes several reads.
    QVERIFY(big.size() > 3 * window);
    const QByteArray bigPair = Header + "000002" + a + big + b + second;
    const qint64 bigSize = big.size();

    // A firstImage of -1 marks rows with no record to check.
    QTest::newRow("empty") << QByteArray() << 0 << qint64(-1);
    // Ten bytes of the magic.
    QTest::newRow("header cut") << QByteArray("OFFLINESTO") << 0 << qint64(-1);
    QTest::newRow("no records") << Header + "000000" << 0 << qint64(-1);
    QTest::newRow("not a store") << QByteArray("something else entirely") << 0 << qint64(-1);
    QTest::newRow("small records")
        << Header + "000002" + a + Png(1) + b + Png(2) << 2 << qint64(Png(1).size());
    QTest::newRow("large records over many windows") << bigPair << 2 << bigSize;
    // Half of the second PNG is cut away, so only the first record is whole.
    QTest::newRow("last record cut in its PNG")
        << bigPair.left(bigPair.size() - second.size() / 2) << 1 << bigSize;
    // The cut falls 100 bytes into the second head, short of its 546.
    QTest::newRow("last record cut in its head")
        << bigPair.left(20 + a.size() + big.size() + 100) << 1 << bigSize;
    // A count of 3 over two records: both are found.
    QTest::newRow("count above the records")
        << Header + "000003" + a + big + b + Png(2) << 2 << bigSize;
    // Four bytes after the last PNG do not form a record.
    QTest::newRow("bytes after the records") << bigPair + "tail" << 2 << bigSize;
    QTest::newRow("uploaded record first")
        << Header + "000002" + "IMGSNT" + a.mid(6) + big + b + Png(2) << 1 << qint64(Png(2).size());
    QTest::newRow("damaged chunk length")
        << Header + "000001" + a + big.left(33) + QByteArray(4, '\xff') + big.mid(37) << 0
        << qint64(-1);
    // Images that are no PNG run to the next record mark, found across window ends too.
    for (const qint64 at : { qint64(10), window - 3, window - 6, 3 * window }) {
        QByteArray raw(int(at), 'r');
        QTest::addRow("raw image, next record at %lld", at)
            << Header + "000002" + a + raw + b + "raw image b" << 2 << at;
    }
}

void TestOfflineStorage::fileScanMatchesMemoryScan()
{
    QFETCH(QByteArray, file);
    QFETCH(int, records);
    QFETCH(qint64, firstImage);
    QDir().mkpath(QFileInfo(m_path).path());
    WriteFile(m_path, file);
    QFile opened(m_path);
    // Unbuffered, so every read goes through FileReader's own windows rather than QFile's buffer.
    QVERIFY(opened.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    StoreFormat::FileReader reader(opened);
    const StoreFormat::SCAN fromFile = StoreFormat::Scan(reader);
    // The same bytes scanned in one piece serve as the reference.
    const StoreFormat::SCAN inMemory = StoreFormat::Scan(file.constData(), file.size());

    // size is the whole file length, including bytes past the last record.
    QCOMPARE(fromFile.size, qint64(file.size()));
    QCOMPARE(fromFile.headerValid, inMemory.headerValid);
    QCOMPARE(fromFile.countValid, inMemory.countValid);
    QCOMPARE(fromFile.count, inMemory.count);
    QCOMPARE(fromFile.sent, inMemory.sent);
    QCOMPARE(fromFile.headerCut, inMemory.headerCut);
    QCOMPARE(fromFile.validEnd, inMemory.validEnd);
    QCOMPARE(fromFile.records.size(), inMemory.records.size());
    QCOMPARE(int(fromFile.records.size()), records);
    // firstImage is checked only when a record was found.
    if (records > 0)
        QCOMPARE(fromFile.records.first().imageSize, firstImage);
    for (int i = 0; i < inMemory.records.size(); ++i) {
        QCOMPARE(fromFile.records.at(i).offset, inMemory.records.at(i).offset);
        QCOMPARE(fromFile.records.at(i).imageOffset, inMemory.records.at(i).imageOffset);
        QCOMPARE(fromFile.records.at(i).imageSize, inMemory.records.at(i).imageSize);
        // A record's bytes copied from the file are the ones in memory.
        const StoreFormat::RECORD &record = inMemory.records.at(i);
        // Copy reads through the reader at the in-memory scan's offsets, so it must return the
        // same slice of the file.
        QCOMPARE(reader.Copy(record.imageOffset, record.imageSize),
            file.mid(int(record.imageOffset), int(record.imageSize)));
    }
}

void TestOfflineStorage::clearDeletesFile()
{
    OfflineStorage store;
    store.SetStorageFile(m_path);
    QVERIFY(store.AddItem(Shot(1)));
    QVERIFY(QFile::exists(m_path));
    // Clear removes the file rather than emptying it; reads and counts then give zero.
    store.Clear();
    QVERIFY(!QFile::exists(m_path));
    QCOMPARE(store.ReadItems().size(), 0);
    QCOMPARE(store.GetItemsCount(), 0);
}

void TestOfflineStorage::privateFolderAndFile()
{
    const QString path = OfflineStorage::DefaultStorageFile();
    QVERIFY(path.startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + QLatin1Char('/')));
    QVERIFY(path.endsWith(QStringLiteral("/data/storage.bin")));
    // The data folder must not exist yet, so the permission checks below see only folders the
    // store created.
    QVERIFY(!QFileInfo::exists(QFileInfo(path).path()));

    OfflineStorage store;
    store.SetStorageFile(path);
    QVERIFY(store.AddItem(Shot(1)));
    // Folders need all three owner bits; files need only owner read and write.
    const auto folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Every folder the store created is private.
    for (QString dir = QFileInfo(path).path(); dir != qEnvironmentVariable("XDG_CACHE_HOME");
         dir = QFileInfo(dir).path()) {
        const QFileDevice::Permissions p = QFileInfo(dir).permissions();
        QVERIFY2((p & folder) == folder && !(p & others), qPrintable(dir));
    }
    const QFileDevice::Permissions file = QFileInfo(path).permissions();
    QVERIFY(!(file & others));
    QVERIFY(file & QFileDevice::ReadOwner && file & QFileDevice::WriteOwner);

    // A file left readable by others is made private on the next add.
    QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QVERIFY(store.AddItem(Shot(2)));
    // The group and other bits are gone after the add.
    QVERIFY(!(QFileInfo(path).permissions() & others));
}

void TestOfflineStorage::rewriteLeftoverRemovedOnOpen_data()
{
    QTest::addColumn<QString>("name"); // a file beside the store
    QTest::addColumn<bool>("removed");
    // A rewrite's file is named after the store with six random letters.
    QTest::newRow("temporary file of a rewrite") << "storage.bin.fRdTsF" << true;
    // Damaged copies are kept when the store is opened.
    QTest::newRow("damaged copy") << "storage.bin.damaged-20260307-080559123" << false;
    QTest::newRow("other suffix") << "storage.bin.notes1" << false;
    // Six digits do not count as a temporary name: the suffix must be letters.
    QTest::newRow("digits are no temporary name") << "storage.bin.123456" << false;
    // Only leftovers named after this store are touched.
    QTest::newRow("another store's temporary file") << "archive.bin.AbCdEf" << false;
}

void TestOfflineStorage::rewriteLeftoverRemovedOnOpen()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    OfflineStorage store;
    store.SetStorageFile(m_path);
    QVERIFY(store.AddItem(Shot(1)));
    QVERIFY(store.AddItem(Shot(2)));
    const QByteArray before = ReadFile(m_path);
    const QDir dir = QFileInfo(m_path).dir();

    // Half of the store's bytes, as a rewrite stopped partway would leave, written under the
    // candidate name.
    WriteFile(dir.filePath(name), before.left(before.size() / 2));

    OfflineStorage reopened;
    reopened.SetStorageFile(m_path);
    QCOMPARE(QFile::exists(dir.filePath(name)), !removed);
    // The store itself is neither replaced by the leftover nor merged with it.
    QCOMPARE(ReadFile(m_path), before);
    QCOMPARE(reopened.GetItemsCount(), 2);
}

void TestOfflineStorage::addItemAsync_data()
{
    QTest::addColumn<int>("records"); // already in the store
    QTest::addColumn<bool>("checkFull");
    QTest::addColumn<QString>("fault"); // "folder": the store's path is a folder
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("after");

    // Results travel through the table as ints, converted from the enum here and compared as ints
    // below.
    const int stored = int(OfflineStorage::AddResult::Stored);
    const int full = int(OfflineStorage::AddResult::Full);
    const int failed = int(OfflineStorage::AddResult::Failed);
    QTest::newRow("new store") << 0 << true << "" << stored << 1;
    QTest::newRow("one below full") << 11 << true << "" << stored << 12;
    // Twelve records with the full check on: the add is refused as Full and nothing changes.
    QTest::newRow("full store refuses") << 12 << true << "" << full << 12;
    // With checkFull false, the same store takes a thirteenth record.
    QTest::newRow("full store, unchecked") << 12 << false << "" << stored << 13;
    // The path becomes a folder after SetStorageFile, so the write fails and nothing is stored.
    QTest::newRow("unwritable store") << 0 << true << "folder" << failed << 0;
    QTest::newRow("full disk") << 2 << true << "full disk" << failed << 2;
}

void TestOfflineStorage::addItemAsync()
{
    QFETCH(int, records);
    QFETCH(bool, checkFull);
    QFETCH(QString, fault);
    QFETCH(int, result);
    QFETCH(int, after);

    std::unique_ptr<kwtest::SmallDisk> disk;
    QString path = m_path;
    SCREENSHOT_INFO shot = Shot(99);
    if (fault == "full disk") {
        disk = std::make_unique<kwtest::SmallDisk>(256);
        if (!disk->isMounted())
            QSKIP("mounting a small tmpfs needs root");
        path = disk->path() + QStringLiteral("/data/storage.bin");
        QString noise; // bigger than the page the store's tail may still have room in
        for (int i = 0; i < 12000; ++i)
            noise += QChar('a' + QRandomGenerator::global()->bounded(26));
        shot.pngBytes = Png(99, noise);
    }
    OfflineStorage store;
    store.SetStorageFile(path);
    if (fault == "folder")
        QVERIFY(QDir().mkpath(path));
    for (int i = 0; i < records; ++i)
        QVERIFY(store.AddItem(Shot(i)));
    const QByteArray before = ReadFile(path);
    if (disk)
        QVERIFY(disk->fill());
    if (!fault.isEmpty())
        QLoggingCategory::setFilterRules(QStringLiteral("kw.storage.warning=false"));
    auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });

    QList<int> answers;
    bool onOwnThread = false;
    store.AddItemAsync(shot, checkFull, this, [&](OfflineStorage::AddResult answer) {
        answers << int(answer);
        onOwnThread = QThread::currentThread() == thread();
    });
    // The callback never runs inside the call, even when the answer is Full or Failed.
    QVERIFY(answers.isEmpty()); // answered from the event loop
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers.first(), result);
    // The answer arrives on the thread of this, the context object passed in.
    QVERIFY(onOwnThread);
    QCOMPARE(store.GetItemsCount(), after);
    // If nothing was stored, the file is byte for byte as before; otherwise the new record is the
    // last one.
    if (after == records)
        QCOMPARE(ReadFile(path), before); // nothing stored is touched
    else
        CompareStored(store.ReadItems().last().info, shot);
}

void TestOfflineStorage::asyncWritesKeepTheirOrder()
{
    // Writes, counts and reads queued one after the other see each other in that order, also
    // while the first write is held on the worker.
    QSemaphore gate;
    // The hook runs before each write on the worker and takes one permit, so each write waits
    // until the test releases one.
    OfflineStorage::SetBeforeWriteHook([&gate] { gate.acquire(); });
    OfflineStorage store;
    store.SetStorageFile(m_path);
    // Declared after store, so it runs first on exit: permits are released before WaitForWorker,
    // which would otherwise block on a held write, and the hook is cleared for later tests.
    auto restore = qScopeGuard([&] {
        gate.release(100);
        store.WaitForWorker();
        OfflineStorage::SetBeforeWriteHook({});
    });
    QList<int> counts;
    QObject context;
    const auto count = [&](int n) { counts << n; };
    store.GetItemsCountAsync(&context, count);
    store.AddItemAsync(Shot(1), true, &context, [](OfflineStorage::AddResult) {});
    store.GetItemsCountAsync(&context, count);
    store.AddItemAsync(Shot(2), true, &context, [](OfflineStorage::AddResult) {});
    store.GetItemsCountAsync(&context, count);
    // After 100 ms with all three counts queued, only the count before the first write has
    // answered, because later counts wait behind the writes.
    QTest::qWait(100);
    QCOMPARE(counts, QList<int> { 0 }); // the first write is held
    // Two permits, one for each queued write.
    gate.release(2);
    QTRY_COMPARE(counts, (QList<int> { 0, 1, 2 }));
    const QList<OfflineStorage::ITEM> items = store.ReadItems();
    QCOMPARE(items.size(), 2);
    CompareStored(items.at(0).info, Shot(1));
    CompareStored(items.at(1).info, Shot(2));
}

void TestOfflineStorage::countAfterAChange_data()
{
    // What happens between two counts, and the second count.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("expected");
    // With nothing in between, the repeated count may come from the last one and is still 1.
    QTest::newRow("nothing") << "nothing" << 1;
    QTest::newRow("write on the worker") << "async" << 2;
    QTest::newRow("write on this thread") << "sync" << 2;
    QTest::newRow("cleared") << "clear" << 0;
    // Switching to a file in a folder that does not exist gives a count of 0.
    QTest::newRow("other file") << "file" << 0;
}

void TestOfflineStorage::countAfterAChange()
{
    // A count repeated with nothing asked of the store since may answer from the last one;
    // any write or a new file in between is counted afresh.
    QFETCH(QString, change);
    QFETCH(int, expected);
    OfflineStorage store;
    store.SetStorageFile(m_path);
    QVERIFY(store.AddItem(Shot(1)));
    QObject context;
    QList<int> counts;
    const auto count = [&](int n) { counts << n; };
    store.GetItemsCountAsync(&context, count);
    QTRY_COMPARE(counts, QList<int> { 1 });
    if (change == "async")
        store.AddItemAsync(Shot(2), true, &context, [](OfflineStorage::AddResult) {});
    else if (change == "sync")
        QVERIFY(store.AddItem(Shot(2)));
    else if (change == "clear")
        store.Clear();
    else if (change == "file")
        store.SetStorageFile(m_dir->path() + QStringLiteral("/other/storage.bin"));
    store.GetItemsCountAsync(&context, count);
    QCOMPARE(counts.size(), 1); // answered later, never inside the call
    QTRY_COMPARE(counts, (QList<int> { 1, expected }));
    // The answer comes to nobody once its receiver is gone.
    auto gone = std::make_unique<QObject>();
    // The receiver is deleted before the event loop runs, so the third answer is dropped and
    // counts stays at two.
    store.GetItemsCountAsync(gone.get(), count);
    gone.reset();
    QTest::qWait(50);
    QCOMPARE(counts.size(), 2);
}

void TestOfflineStorage::exitWaitsForAWriteInFlight()
{
    // The store goes (the program ends) while its write is still on the worker: the write is
    // finished first, and its answer, whose receiver is gone, is not delivered.
    OfflineStorage::SetBeforeWriteHook([] { QThread::msleep(300); });
    auto restore = qScopeGuard([] { OfflineStorage::SetBeforeWriteHook({}); });
    bool answered = false;
    // The destructor logs how many operations it waits for; if this message is never printed, the
    // test fails.
    QTest::ignoreMessage(QtInfoMsg, "waiting for 1 store operation(s) to finish before exit");
    {
        OfflineStorage store;
        store.SetStorageFile(m_path);
        store.AddItemAsync(
            Shot(1), true, this, [&answered](OfflineStorage::AddResult) { answered = true; });
    }
    QTest::qWait(50);
    // The context, this, still exists, yet no answer arrives: a destroyed store's answers are not
    // delivered.
    QVERIFY(!answered);
    OfflineStorage reopened;
    reopened.SetStorageFile(m_path);
    // The write finished before the store was gone, so a new store on the same path reads it.
    const QList<OfflineStorage::ITEM> items = reopened.ReadItems();
    QCOMPARE(items.size(), 1);
    CompareStored(items.first().info, Shot(1));

    // An answer whose context is gone is dropped, the write is not.
    OfflineStorage::SetBeforeWriteHook({});
    auto context = std::make_unique<QObject>();
    reopened.AddItemAsync(
        Shot(2), true, context.get(), [&answered](OfflineStorage::AddResult) { answered = true; });
    context.reset();
    // Waits for the write itself, then gives the event loop time to deliver anything left over.
    reopened.WaitForWorker();
    QTest::qWait(50);
    QVERIFY(!answered);
    // Both writes are on disk, including the one whose answer was dropped.
    QCOMPARE(reopened.GetItemsCount(), 2);
}

// The .moc include below builds the meta-object for this Q_OBJECT class, which Qt Test needs to
// find the slots.
KW_TEST_MAIN(TestOfflineStorage)
#include "tst_offlinestorage.moc"
