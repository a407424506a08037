#include "benchsignin.h"

#include "rosterwindow.h"
#include "ui_rosterwindow.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

QString BenchSignIn::SignInAndTrack(
    RosterWindow &window, const QString &login, const QString &password, int timeoutMs)
{
    AuthDialog &auth = window.Misc().SignInDialog();
    auth.findChild<QLineEdit *>("txtLoginName")->setText(login);
    auth.findChild<QLineEdit *>("txtLoginPassword")->setText(password);
    auth.on_btnLogIn_clicked();
    Ui::RosterWindow *ui = window.Form();
    QElapsedTimer timer;
    timer.start();
    while (!(ui->btnTimeControl->isEnabled() && ui->lstRoster->count() > 0)) {
        if (timer.elapsed() > timeoutMs)
            return QStringLiteral("sign-in as %1 failed").arg(login);
        QTest::qWait(20);
    }
    window.on_btnTimeControl_released();
    window.SetMemo(QStringLiteral("Benchmark"), 0);
    window.Misc().MemoDialog().hide();
    return QString();
}
