// The client signed in and tracking with no input, against a running reference service on the
// current display, until SIGTERM or SIGINT (or for --seconds). bench/idle_side_by_side.sh
// starts it in a throw-away profile and measures it from outside.
//
//   bench_idleclient --api-url URL --chat-port N --ca FILE --login L --password P [--seconds N]
//
// Prints "log folder: PATH" and then "ready" once tracking; exits 0 after a clean stop.

#include "benchsignin.h"
#include "clientallocator.h"
#include "kwresources.h"
#include "networkwatcher.h"
#include "rosterwindow.h"
#include "settingsprovider.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_stopPipe[2] = { -1, -1 };

void RequestStop(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_stopPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    ConfigureClientAllocator();
    qputenv("QT_XCB_GL_INTEGRATION", "none"); // as the client's main() does
    NetworkWatcher::StopBearerPolling(); // as main() does too
    QApplication app(argc, argv);
    app.setApplicationName("Kestrelworkshop Client");
    app.setOrganizationName("kestrelworkshop");
    app.setQuitOnLastWindowClosed(false);
    KwInitResources();

    QCommandLineParser parser;
    const QCommandLineOption apiOption("api-url", "Service URL.", "URL");
    const QCommandLineOption chatPortOption("chat-port", "XMPP port.", "N");
    const QCommandLineOption caOption("ca", "CA certificate of the service.", "FILE");
    const QCommandLineOption loginOption("login", "Login.", "LOGIN");
    const QCommandLineOption passwordOption("password", "Password.", "PASSWORD");
    const QCommandLineOption secondsOption("seconds", "Stop after N seconds.", "N", "0");
    parser.addOptions(
        { apiOption, chatPortOption, caOption, loginOption, passwordOption, secondsOption });
    parser.process(app);
    for (const QCommandLineOption &o : { apiOption, chatPortOption, caOption, loginOption }) {
        if (!parser.isSet(o)) {
            fprintf(stderr, "bench_idleclient: --%s is missing\n", qPrintable(o.names().first()));
            return 2;
        }
    }

    if (pipe2(g_stopPipe, O_CLOEXEC) != 0) {
        perror("bench_idleclient: pipe");
        return 1;
    }
    QSocketNotifier stopNotifier(g_stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    signal(SIGTERM, RequestStop);
    signal(SIGINT, RequestStop);

    SettingsProvider *settings = SettingsProvider::Instance();
    settings->GetSettings();
    settings->SetValue("/service/ApiUrl", parser.value(apiOption));
    settings->SetValue("/service/WebUrl", parser.value(apiOption));
    settings->SetValue("/service/ChatHost", "localhost");
    settings->SetValue("/service/ChatPort", parser.value(chatPortOption).toInt());
    settings->SetValue("/service/CaCertificates", parser.value(caOption));
    settings->SetValue("POPUP_TIMEOUT", 1);

    int rc = 0;
    {
        RosterWindow window;
        window.ShowSignIn();
        const QString error = BenchSignIn::SignInAndTrack(
            window, parser.value(loginOption), parser.value(passwordOption));
        if (!error.isEmpty()) {
            fprintf(stderr, "bench_idleclient: %s\n", qPrintable(error));
            return 1;
        }
        printf("log folder: %s\nready\n", qPrintable(settings->LogLocation()));
        fflush(stdout);
        const int seconds = parser.value(secondsOption).toInt();
        if (seconds > 0)
            QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
        rc = app.exec();
        window.on_btnTimeControl_released(); // stop tracking as a user would before quitting
        QTimer::singleShot(500, &app, &QCoreApplication::quit);
        app.exec();
    }
    return rc;
}
