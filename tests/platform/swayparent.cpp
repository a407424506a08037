// Starts a headless sway, prints its process id and waits to be killed.
#include "headlesssway.h"

#include <QCoreApplication>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    kwtest::HeadlessSway sway;
    if (!sway.start()) {
        QTextStream(stderr) << sway.error() << "\n";
        return 1;
    }
    QTextStream(stdout) << sway.pid() << Qt::endl;
    for (;;)
        pause();
}
