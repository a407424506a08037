// Appends captures to a store for the crash test until it is killed: "<seed>" on a line of its
// own once the capture with that seed is on disk.
#include "offlinestorage.h"
#include "storecrashdata.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    OfflineStorage store;
    store.SetStorageFile(QString::fromLocal8Bit(argv[1]));
    for (int seed = atoi(argv[2]);; ++seed) {
        if (!store.AddItem(storagetest::CrashShot(seed)))
            return 1;
        std::printf("%d\n", seed);
        std::fflush(stdout);
    }
}
