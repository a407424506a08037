#include "commandline.h"
#include "instancechannel.h"
#include "kwresources.h"
#include "networkwatcher.h"
#include "rosterwindow.h"
#include "singleinstance.h"
#include "translationloader.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSettings>
#include <QSslSocket>
#include <QTextStream>

#include <malloc.h>

// Hands a request (--memo, --snap) to the running instance. Returns the exit code.
static int SendRequest(const QString &id, const QString &request)
{
    const QString name = QStringLiteral("kestrelworkshop-client");
    switch (InstanceChannel::Send(SingleInstance::SocketPath(id), request)) {
    case InstanceChannel::Answer::Done:
        return 0;
    case InstanceChannel::Answer::Refused:
        QTextStream(stderr)
            << name << ": "
            << CommandLine::tr("The running client does not accept --%1.").arg(request) << "\n";
        return 1;
    case InstanceChannel::Answer::NotRunning:
        break;
    }
    QTextStream(stderr) << name << ": "
                        << CommandLine::tr("The client is not running: start it first, then "
                                           "--%1 asks it.")
                               .arg(request)
                        << "\n";
    return 1;
}

// Reads the command line before the GUI exists, so that --help, --version, a malformed option
// and a request for the running instance answer on a terminal without a display. Returns the
// exit code, or -1 to run on.
static int HandleCommandLine(int argc, char *argv[], const QString &id)
{
    QCoreApplication early(argc, argv);
    TranslationLoader::Install(QLocale());
    CommandLine commandLine;
    const CommandLine::Outcome outcome = commandLine.Parse(early.arguments());
    switch (outcome) {
    case CommandLine::Outcome::Help:
    case CommandLine::Outcome::Version:
        QTextStream(stdout) << commandLine.Output();
        return 0;
    case CommandLine::Outcome::Error:
        QTextStream(stderr) << "kestrelworkshop-client: " << commandLine.Output() << "\n"
                            << CommandLine::tr("Try \"%1 --help\" for the options.")
                                   .arg(QStringLiteral("kestrelworkshop-client"))
                            << "\n";
        return 1;
    case CommandLine::Outcome::Run:
        break;
    }
    if (!commandLine.Request().isEmpty())
        return SendRequest(id, commandLine.Request());
    QSettings store;
    commandLine.Apply(store);
    return -1;
}

int main(int argc, char *argv[])
{
    // One malloc arena for all threads, not eight per core: the few worker threads allocate
    // little, and a second arena kept its own freed memory resident (about 1 MB with a large
    // roster). Blocks from 256 KiB up (capture bands, the PNG being written, large
    // answers) are mapped on their own and go back when freed, instead of the threshold
    // climbing after the first capture and later ones staying in the heap.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    // The client draws nothing with OpenGL; without this the X11 back end loads the GL driver
    // stack (tens of megabytes resident) for nothing.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The network's state comes from NetworkWatcher; the network managers' own view would cost
    // an interface scan every 10 s.
    NetworkWatcher::StopBearerPolling();
    // Developer detail and progress notes stay off the terminal unless QT_LOGGING_RULES asks.
    QLoggingCategory::setFilterRules(QStringLiteral("kw.*.debug=false\nkw.*.info=false"));
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    const QString id = QStringLiteral("Kestrelworkshop Client");
    QCoreApplication::setApplicationName(id);
    QCoreApplication::setOrganizationName(QStringLiteral("kestrelworkshop"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    const int early = HandleCommandLine(argc, argv, id);
    if (early >= 0)
        return early;

    QApplication app(argc, argv);
    KwInitResources();
    TranslationLoader::Install(QLocale());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/title/icon.png")));
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());

    if (!QSslSocket::supportsSsl()) {
        QMessageBox::critical(nullptr, QStringLiteral("KestrelWorkshop Client"),
            QStringLiteral("Can not find OpenSsl library!"), QMessageBox::Ok);
        return -2;
    }

    SingleInstance instance(id);
    int result = 0;
    {
        RosterWindow window;
        if (instance.IsRunning()) {
            QMessageBox::information(nullptr, QStringLiteral("KestrelWorkshop Client"),
                QStringLiteral("Kestrelworkshop Client already running!"), QMessageBox::Ok);
            return -1;
        }
        // Later starts with --memo or --snap reach the hot keys' actions.
        InstanceChannel channel(CommandLine::Requests());
        QObject::connect(
            &channel, &InstanceChannel::VerbReceived, &window.Misc(), &MiscFunctions::RunRequest);
        channel.Listen(SingleInstance::SocketPath(id));
        window.ShowSignIn();
        result = app.exec();
    }
    return result;
}
