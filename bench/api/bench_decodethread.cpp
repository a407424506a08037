// What a batch of picture decodes costs when its thread is started again for it (a pool thread
// that expired while the roster waited for its next refresh) against a thread kept waiting:
// process CPU time and page faults per batch, the free heap given back before each batch as the
// client does after each answer.
// Run: bench_decodethread [batches] [pictures per batch]
#include "benchclock.h"
#include "freememory.h"
#include "picturedecoder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray Avatar(int seed)
{
    QImage image(96, 96, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba((x * seed) % 256, (y * 3 + seed) % 256, (x + y) % 256, 255));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Figures
{
    double medianMs;
    long medianFaults;
};

Figures Run(int expiryMs, int batches, const QList<QByteArray> &pictures)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(expiryMs);
    std::vector<double> ms;
    std::vector<long> faults;
    for (int batch = 0; batch < batches; ++batch) {
        // The thread of the batch before is gone (expiry 0) or waiting.
        QThread::msleep(30);
        ReturnFreeMemory();
        const double cpu = BenchClock::ProcessCpuMs();
        const long faultsBefore = BenchClock::MinorFaults(RUSAGE_SELF);
        QSemaphore done;
        pool.start([&pictures, &done] {
            for (const QByteArray &bytes : pictures)
                PictureDecoder::Decode(bytes, QSize(48, 48), 1.0);
            done.release();
        });
        done.acquire();
        if (expiryMs == 0) {
            // Counts the thread's end as part of its batch.
            pool.waitForDone();
        }
        ms.push_back(BenchClock::ProcessCpuMs() - cpu);
        faults.push_back(BenchClock::MinorFaults(RUSAGE_SELF) - faultsBefore);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(faults.begin(), faults.end());
    return { ms[ms.size() / 2], faults[faults.size() / 2] };
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int batches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    QList<QByteArray> pictures;
    for (int i = 0; i < count; ++i)
        pictures.append(Avatar(i + 1));
    std::printf("%d batches of %d pictures; medians per batch\n", batches, count);
    std::printf("| decoding thread | process CPU ms | page faults |\n|---|---|---|\n");
    const Figures started = Run(0, batches, pictures);
    std::printf("| started for each batch | %.3f | %ld |\n", started.medianMs, started.medianFaults);
    const Figures kept = Run(-1, batches, pictures);
    std::printf("| kept | %.3f | %ld |\n", kept.medianMs, kept.medianFaults);
    return 0;
}
