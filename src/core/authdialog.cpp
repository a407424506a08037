#include "authdialog.h"

#include "apilogwriter.h"
#include "settingsprovider.h"
#include "stylesheet.h"
#include "ui_authdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

AuthDialog::AuthDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::AuthDialog>())
    , m_api(QString(), QString())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    connect(&m_api, &RestAPI::ApiDataError, this, &AuthDialog::ApiDataError);
    connect(&m_api, &RestAPI::ApiDataOk, this, &AuthDialog::ApiDataOk);
    connect(&m_api, &RestAPI::NetworkManagerLogSignal, this, &AuthDialog::ApiLog);
    const QList<QWidget *> filtered { ui->txtLoginName, ui->txtLoginPassword, ui->btnLogIn,
        ui->lblRegister, ui->lblAboutUs };
    for (QWidget *w : filtered)
        w->installEventFilter(this);
}

AuthDialog::~AuthDialog() = default;

void AuthDialog::EnableInput(bool enable)
{
    ui->txtLoginName->setEnabled(enable);
    ui->txtLoginPassword->setEnabled(enable);
    ui->btnLogIn->setEnabled(enable);
}

void AuthDialog::on_btnLogIn_clicked()
{
    if (ui->txtLoginName->text().isEmpty() || ui->txtLoginPassword->text().isEmpty()) {
        QMessageBox::information(
            this, QString(), tr("Please check your user name and password"), QMessageBox::Ok);
        return;
    }
    EnableInput(false);
    m_api.SetLoginData(ui->txtLoginName->text(), ui->txtLoginPassword->text());
    m_api.Login();
}

void AuthDialog::OpenLink(const QString &link)
{
    QDesktopServices::openUrl(
        QUrl(SettingsProvider::Instance()->GetServiceSettings().webUrl + link));
}

void AuthDialog::on_lblAboutUs_linkActivated(const QString &link)
{
    OpenLink(link);
}
void AuthDialog::on_lblRegister_linkActivated(const QString &link)
{
    OpenLink(link);
}

void AuthDialog::ApiDataOk(RestAPI::ApiState state, QVariant)
{
    if (state != RestAPI::LoginState)
        return;
    SettingsProvider::Instance()->SaveCredentials(
        ui->txtLoginName->text(), ui->txtLoginPassword->text());
    hide();
    EnableInput(true);
    const RestAPI::SecurityUserInfo info = m_api.GetSecurityUserInfo();
    emit OnAuthComplete(info.login, info);
}

void AuthDialog::ApiDataError(RestAPI::ApiState state, QVariant arg)
{
    if (state == RestAPI::NetworkErrorState) {
        EnableInput(true);
        if (isHidden())
            show();
        QMessageBox::critical(
            this, QString(), tr("Network is not accessible now!"), QMessageBox::Ok);
        return;
    }
    if (state == RestAPI::LoginState) {
        QString text = arg.toString();
        if (text.size() < 4) {
            text = tr("Some errors on login\r\nPlease check your network");
            // The cause of a refused certificate on a line of its own.
            if (!m_api.LastCertificateProblem().isEmpty())
                text += "\r\n" + m_api.LastCertificateProblem();
        }
        EnableInput(true);
        ui->txtLoginPassword->clear();
        ui->txtLoginPassword->setFocus();
        if (isHidden())
            show();
        QMessageBox::critical(this, QString(), text, QMessageBox::Ok);
        return;
    }
    if (isHidden())
        show();
}

void AuthDialog::ApiLog(QString text)
{
    ApiLogWriter::Write(text);
}

void AuthDialog::showEvent(QShowEvent *event)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    ApplyStyleSheet(this, ":/design/mac.qss");

    // Lower labels: register and about-us links under the button, then the comment.
    const int x = ui->lblRegister->x();
    ui->lblRegister->move(x, ui->btnLogIn->geometry().bottom() + 1 + 30);
    ui->lblAboutUs->move(x, ui->lblRegister->geometry().bottom() + 1 + 16);
    ui->lblLoginWindowComment->move(
        ui->lblLoginWindowComment->x(), ui->lblAboutUs->geometry().bottom() + 1 + 16);
    for (QLabel *label : { ui->lblRegister, ui->lblAboutUs }) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setHtml(label->text());
        label->resize(int(doc.idealWidth()) + 4, label->height());
    }
    ui->lblLoginWindowStatusBar->setGeometry(0, height() - ui->lblLoginWindowStatusBar->height(),
        width(), ui->lblLoginWindowStatusBar->height());

    const QStringList credentials = SettingsProvider::Instance()->GetCredentials();
    ui->txtLoginName->setText(credentials.first());
    ui->txtLoginPassword->setText(credentials.last());
    QDialog::showEvent(event);

    if (SettingsProvider::Instance()->GetSettings().signInAtRun
        && !ui->txtLoginName->text().isEmpty() && !ui->txtLoginPassword->text().isEmpty()
        && autoSignIn)
        on_btnLogIn_clicked();
}

void AuthDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    // Hidden for the session. The next show fills the fields and applies the style sheet again,
    // so their layouts, the parsed sheet, the window and its pixels are given back until then.
    ui->txtLoginName->clear();
    ui->txtLoginPassword->clear();
    setStyleSheet(QString());
    QTimer::singleShot(0, this, [this] {
        if (isHidden())
            destroy();
    });
}

void AuthDialog::closeEvent(QCloseEvent *event)
{
    event->accept();
    QApplication::quit();
}

bool AuthDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return) {
            if (ui->btnLogIn->isEnabled())
                on_btnLogIn_clicked();
            return false;
        }
        if (key->key() == Qt::Key_Escape) {
            event->ignore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AuthDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
