// Adding the 12th record to a store of 11 records of about 3 MB each, and reading such a store.
// Prints the median of several runs of each, beside a plain write of one record's bytes.

#include "offlinestorage.h"
#include "storeformat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

QByteArray NoisePng(int seed)
{
    // Noise does not compress: 1000 x 1000 RGB pixels give a PNG of about 3 MB.
    QImage image(1000, 1000, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed + 1));
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return bytes;
}

SCREENSHOT_INFO Shot(int seed, const QByteArray &png)
{
    SCREENSHOT_INFO info;
    info.memo = QStringLiteral("Benchmark memo %1").arg(seed);
    info.activeWindowTitle = QStringLiteral("Editor");
    info.date = QDate(2026, 12, 13);
    info.time = QTime(10, seed);
    info.teamRoomId = 7;
    info.pngBytes = png;
    return info;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs prepare (untimed) and then work (timed) several times; the median in milliseconds.
double Measure(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kw.storage.debug=false"));
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 9;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/data/storage.bin");
    const QString base = dir.path() + QStringLiteral("/eleven.bin");

    std::vector<QByteArray> pngs;
    for (int i = 0; i < 12; ++i)
        pngs.push_back(NoisePng(i));

    OfflineStorage store;
    store.SetStorageFile(path);
    for (int i = 0; i < 11; ++i)
        store.AddItem(Shot(i, pngs[size_t(i)]));
    QFile::copy(path, base);
    const qint64 elevenSize = QFileInfo(base).size();
    const SCREENSHOT_INFO twelfth = Shot(11, pngs[11]);

    const auto restore = [&] {
        QFile::remove(path);
        QFile::copy(base, path);
        // The copy reaches the disk before the clock starts.
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        ::fsync(file.handle());
    };
    const double add = Measure(runs, restore, [&] { store.AddItem(twelfth); });

    // For scale: writing one record's bytes to a new file and syncing them.
    const QByteArray record = StoreFormat::EncodeRecordHead(twelfth) + twelfth.pngBytes;
    const QString plain = dir.path() + QStringLiteral("/plain.bin");
    const double write = Measure(
        runs, [&] { QFile::remove(plain); },
        [&] {
            QFile file(plain);
            file.open(QIODevice::WriteOnly);
            file.write(record);
            file.flush();
            ::fsync(file.handle());
        });

    // For scale: rewriting the whole file, as a store without in-place appends would.
    const double rewrite = Measure(runs, restore, [&] {
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        QByteArray all = file.readAll();
        all += record;
        file.seek(0);
        file.write(all);
        file.flush();
        ::fsync(file.handle());
    });

    restore();
    store.AddItem(twelfth);
    int items = 0;
    const double read = Measure(
        runs, [] {}, [&] { items = store.ReadItems().size(); });
    int count = 0;
    const double countTime = Measure(
        runs, [] {}, [&] { count = store.GetItemsCount(); });

    std::printf("store of 11 records: %.1f MB; record: %.2f MB; %d runs, medians\n",
        elevenSize / 1e6, record.size() / 1e6, runs);
    std::printf("AddItem (12th record):            %8.2f ms\n", add);
    std::printf("plain write + fsync of one record: %7.2f ms\n", write);
    std::printf("full rewrite + fsync of the file:  %7.2f ms\n", rewrite);
    std::printf("ReadItems (12 records, %d read):  %8.2f ms\n", items, read);
    std::printf("GetItemsCount (%d):               %8.2f ms\n", count, countTime);
    return items == 12 && count == 12 ? 0 : 1;
}
