/*
 * Shows the finished snap as a preview with a title, date and description, and turns each button
 * into one outcome: copy to the clipboard, write a PNG to the desktop or to a chosen file, pass
 * the PNG bytes and details on through ScreenIsReady, go back to drawing, or discard. Every
 * outcome except copying sets m_finished, emits its signal and hides the dialog. closeEvent
 * reports ScreenDiscarded only when no outcome came first, so a window closed without a choice
 * still counts as discarded. The password comes from the separate PasswordSet dialog through
 * OnSetPassword.
 */
#include "screensnapsavedialog.h"

#include "passwordset.h"
#include "popupwindow.h"
#include "screenplacement.h"
#include "settingsprovider.h"
#include "stylesheet.h"
#include "ui_screensnapsavedialog.h"

#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QStandardPaths>

Q_DECLARE_LOGGING_CATEGORY(lcSnapEditor)

ScreenSnapSaveDialog::ScreenSnapSaveDialog(const QPixmap &picture, QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::ScreenSnapSaveDialog)
    , m_picture(picture)
{
    m_popup = std::make_unique<popupWindow>();
    m_passwordDialog = std::make_unique<PasswordSet>();
    m_ui->setupUi(this);
    setFixedSize(381, 440);
    connect(m_passwordDialog.get(), &PasswordSet::SetPasswordSignal, this,
        &ScreenSnapSaveDialog::OnSetPassword);
    ApplyStyleSheet(m_popup.get(), QStringLiteral(":/design/mac.qss"));
}

ScreenSnapSaveDialog::~ScreenSnapSaveDialog() = default;

void ScreenSnapSaveDialog::SetUserName(const QString &name)
{
    m_userName = name;
    m_ui->txtUserName->setText(name);
}

void ScreenSnapSaveDialog::SetTeamName(const QString &name)
{
    m_teamName = name;
    m_ui->txtTeamName->setText(name);
}

QString ScreenSnapSaveDialog::DesktopFileName(
    const QString &desktop, const QString &title, const QString &created)
{
    // Example: title "a/b:c" and created "10:30" give desktop + "/abc(10.30).png".
    QString t = title;
    t.remove(QLatin1Char(':')).remove(QLatin1Char('/')).remove(QLatin1Char('\\'));
    QString c = created;
    c.replace(QLatin1Char(':'), QLatin1Char('.'));
    return desktop + QLatin1Char('/') + t + QLatin1Char('(') + c + QStringLiteral(").png");
}

void ScreenSnapSaveDialog::showEvent(QShowEvent *event)
{
    const QDateTime now = QDateTime::currentDateTime();
    // This text is also the created part of the desktop file name, which is why DesktopFileName
    // swaps its colons.
    m_ui->txtCurrentDate->setText(now.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" - ")
        + now.toString(QStringLiteral("hh:mm")));
    m_ui->radioTeam->setChecked(true);
    m_ui->radioPublic->setChecked(false);
    m_ui->radioPassword->setChecked(false);
    m_ui->txtPassword->setEnabled(false);
    m_ui->txtDescription->clear();
    // Reset on every showing, so closing this showing without a choice is reported as discarded
    // even after an earlier showing ended with one.
    m_finished = false;
    QDialog::showEvent(event);
    ShowPreview();
    ScreenPlacement::CenterOnPrimary(this);
    activateWindow();
    raise();
}

void ScreenSnapSaveDialog::ShowPreview()
{
    // After a draw request the picture is cleared, so a later showing leaves the label as it was.
    if (m_picture.isNull())
        return;
    // The whole picture, shrunk to the preview without changing its proportions.
    const qreal dpr = devicePixelRatioF();
    // The room is sized in device pixels so the preview stays sharp. For example, a 300x200 label
    // at ratio 2 allows 600x400 pixels. Setting the ratio back makes the label draw the preview at
    // its logical size.
    const QSize room = m_ui->lblPicture->contentsRect().size() * dpr;
    QPixmap preview = m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    preview.setDevicePixelRatio(dpr);
    m_ui->lblPicture->setPixmap(preview);
}

void ScreenSnapSaveDialog::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // A button that already ended this showing has emitted its own signal, so the close adds none.
    if (!m_finished) {
        m_finished = true;
        emit ScreenDiscarded();
    }
}

void ScreenSnapSaveDialog::on_radioPublic_clicked()
{
    m_ui->txtPassword->setEnabled(false);
}

void ScreenSnapSaveDialog::on_radioTeam_clicked()
{
    m_ui->txtPassword->setEnabled(false);
}

void ScreenSnapSaveDialog::on_radioPassword_clicked()
{
    m_ui->txtPassword->setEnabled(true);
}

void ScreenSnapSaveDialog::on_btnSetPassword_clicked()
{
    m_passwordDialog->exec();
}

void ScreenSnapSaveDialog::OnSetPassword(QString password)
{
    m_ui->txtPassword->setText(password);
}

void ScreenSnapSaveDialog::on_btnPreferences_clicked()
{
    emit PreferencesRequest();
}

void ScreenSnapSaveDialog::on_btnCopyToClipboard_clicked()
{
    QGuiApplication::clipboard()->setImage(m_picture.toImage());
    // The setting is read as seconds and passed on as milliseconds.
    const int timeout = SettingsProvider::Instance()->GetSettings().popupTimeout;
    m_popup->ShowMessage(m_userName, m_teamName, tr("Image has been copied to clipboard"),
        timeout * 1000, 15, false);
}

bool ScreenSnapSaveDialog::WritePicture(const QString &fileName)
{
    // On failure a non-modal warning opens and deletes itself when closed. Callers return without
    // signalling, so the dialog stays open for another try.
    if (m_picture.save(fileName, "PNG"))
        return true;
    qCWarning(lcSnapEditor) << "Could not write the snap to" << fileName;
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Save screensnap"),
        tr("The picture could not be saved to %1.").arg(QDir::toNativeSeparators(fileName)),
        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("saveFailedBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return false;
}

void ScreenSnapSaveDialog::on_btnSaveToDesktop_clicked()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Creates the desktop folder when it does not exist yet, so the save can go ahead.
    QDir().mkpath(desktop);
    const QString fileName
        = DesktopFileName(desktop, m_ui->txtTitle->text(), m_ui->txtCurrentDate->text());
    qCDebug(lcSnapEditor).noquote() << "Current fileName :" << fileName;
    if (!WritePicture(fileName))
        return;
    m_finished = true;
    emit ScreenSaved();
    hide();
}

void ScreenSnapSaveDialog::on_btnSave_clicked()
{
    const QString fileName = saveFileDialog
        ? saveFileDialog(this)
        : QFileDialog::getSaveFileName(
            this, tr("Save screensnap to..."), QString(), tr("Png images(*.png)"));
    // An empty name means the file dialog was cancelled: nothing is written and the dialog stays
    // open.
    if (fileName.isEmpty() || !WritePicture(fileName))
        return;
    m_finished = true;
    emit ScreenSaved();
    hide();
}

void ScreenSnapSaveDialog::on_btnUpload_clicked()
{
    QByteArray raw;
    QBuffer buffer(&raw);
    buffer.open(QIODevice::WriteOnly);
    m_picture.save(&buffer, "PNG");
    // Permission is 0 for public and 1 for team; the password choice overrides both with 2.
    int permission = m_ui->radioTeam->isChecked() ? 1 : 0;
    if (m_ui->radioPassword->isChecked())
        permission = 2;
    m_finished = true;
    emit ScreenIsReady(m_ui->txtTitle->text(), m_ui->txtDescription->toPlainText(), permission,
        m_ui->txtPassword->text(), raw);
    // ScreenSaved follows so the owner closes the surface as it does after a save to disk.
    emit ScreenSaved();
    hide();
}

void ScreenSnapSaveDialog::on_btnDraw_clicked()
{
    // The picture is cleared because the editor renders a new one when the surface is closed
    // again.
    m_picture = QPixmap();
    m_finished = true;
    emit ScreenDrawRequest();
    hide();
}

void ScreenSnapSaveDialog::on_btnDiscard_clicked()
{
    m_picture = QPixmap();
    m_finished = true;
    emit ScreenDiscarded();
    hide();
}
