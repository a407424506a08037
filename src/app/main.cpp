#include "kwresources.h"
#include "rosterwindow.h"
#include "singleinstance.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSslSocket>

int main(int argc, char *argv[])
{
    // The client draws nothing with OpenGL; without this the X11 back end loads the GL driver
    // stack (tens of megabytes resident) for nothing.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    const QString id = QStringLiteral("Kestrelworkshop Client");
    QApplication app(argc, argv);
    KwInitResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/title/icon.png")));
    QCoreApplication::setApplicationName(id);
    QCoreApplication::setOrganizationName(QStringLiteral("kestrelworkshop"));
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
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
        window.ShowSignIn();
        result = app.exec();
    }
    return result;
}
