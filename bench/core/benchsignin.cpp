/*
 * Sets up a benchmark process the way the client's main() does and signs a roster window in
 * through its own dialog. Start must come before anything that needs the QApplication;
 * StartService then starts the reference service and points the settings at it; SignIn fills the
 * dialog and waits, running the event loop, until the roster is usable; SignInAndTrack also turns
 * tracking on with a memo.
 */
#include "benchsignin.h"

#include "kwresources.h"
#include "rosterwindow.h"
#include "settingsprovider.h"
#include "ui_rosterwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

QString BenchClientProcess::Start(int &argc, char **argv, const QString &screen)
{
    if (!m_xvfb.start({ "-screen", "0", screen }))
        return QStringLiteral("no Xvfb");
    // Set before the QApplication is built, since the xcb platform plugin reads DISPLAY and
    // QT_QPA_PLATFORM when it connects.
    qputenv("DISPLAY", m_xvfb.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_XCB_GL_INTEGRATION", "none"); // as the client's main() does
    if (qEnvironmentVariableIsEmpty("KW_BUILD_DIR"))
        qputenv("KW_BUILD_DIR", QDir::currentPath().toUtf8());
    m_xdg = std::make_unique<kwtest::TempXdg>();
    m_app = std::make_unique<QApplication>(argc, argv);
    m_app->setApplicationName("Kestrelworkshop Client");
    m_app->setOrganizationName("kestrelworkshop");
    m_app->setQuitOnLastWindowClosed(false);
    KwInitResources();
    return QString();
}

QString BenchClientProcess::StartService(
    kwtest::ReferenceService &service, const QStringList &extraArgs)
{
    if (!service.start(QString(), extraArgs))
        return QStringLiteral("the reference service did not start (run from the build folder)");
    SettingsProvider::Instance()->GetSettings();
    service.configureClient();
    return QString();
}

QString BenchSignIn::SignIn(
    RosterWindow &window, const QString &login, const QString &password, int timeoutMs)
{
    AuthDialog &auth = window.Misc().SignInDialog();
    auth.findChild<QLineEdit *>("txtLoginName")->setText(login);
    auth.findChild<QLineEdit *>("txtLoginPassword")->setText(password);
    auth.on_btnLogIn_clicked();
    Ui::RosterWindow *ui = window.Form();
    QElapsedTimer timer;
    timer.start();
    // Polls every 20 ms, with qWait running the event loop so the sign-in replies get handled;
    // done once tracking can start and the roster has at least one row.
    while (!(ui->btnTimeControl->isEnabled() && ui->lstRoster->count() > 0)) {
        if (timer.elapsed() > timeoutMs)
            return QStringLiteral("sign-in as %1 failed").arg(login);
        QTest::qWait(20);
    }
    return QString();
}

QString BenchSignIn::SignInAndTrack(
    RosterWindow &window, const QString &login, const QString &password, int timeoutMs)
{
    const QString error = SignIn(window, login, password, timeoutMs);
    if (!error.isEmpty())
        return error;
    // The same button release turns tracking off again, as the idle client does before quitting.
    window.on_btnTimeControl_released();
    window.SetMemo(QStringLiteral("Benchmark"), 0);
    window.Misc().MemoDialog().hide();
    return QString();
}
