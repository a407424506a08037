#include "actionlog.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// logchild <log path> <return|exit|segv|abort|term>
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    ActionLog log(QString::fromLocal8Bit(argv[1]), 0);
    log.Write("first line");
    log.Write("last line");
    const char *end = argv[2];
    if (!strcmp(end, "exit"))
        std::exit(0);
    if (!strcmp(end, "segv")) {
        volatile std::uintptr_t address = 0;
        *reinterpret_cast<volatile int *>(address) = 1;
    }
    if (!strcmp(end, "abort"))
        std::abort();
    if (!strcmp(end, "term"))
        raise(SIGTERM);
    return 0;
}
