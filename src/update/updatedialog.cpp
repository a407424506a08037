/*
 * Offers a newer version and, once the user agrees, downloads the package through its own RestAPI
 * and writes it into the private update folder. It then checks the package's name and version with
 * PackageCheck, opens it with the DesktopOpener and calls m_quit. m_downloading marks a download
 * under way; API results are ignored while it is false, and a package check that ends then only
 * removes the file. Every refusal goes through Fail, which deletes the written file, shows an
 * error box, emits DownloadUpdateError and closes the dialog.
 */
#include "updatedialog.h"
#include "ui_updatedialog.h"

#include "apilogwriter.h"
#include "desktopopener.h"
#include "settingsprovider.h"
#include "updatefile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>

namespace {
Q_LOGGING_CATEGORY(lcUpdate, "kw.update")
constexpr int LabelMargin = 2;
} // namespace

updateDialog::updateDialog(std::unique_ptr<DesktopOpener> opener)
    : QWidget(nullptr)
    , ui(new Ui::updateDialog)
    , m_api(QString(), QString())
    , m_opener(opener ? std::move(opener) : DesktopOpener::Create())
    , m_quit([] { QCoreApplication::quit(); })
{
    ui->setupUi(this);
    connect(&m_api, &RestAPI::ApiDataOk, this, &updateDialog::ApiDataOk);
    connect(&m_api, &RestAPI::ApiDataError, this, &updateDialog::ApiDataError);
    connect(&m_api, &RestAPI::DownloadProgress, this, &updateDialog::DownloadProgress);
    connect(&m_api, &RestAPI::NetworkManagerLogSignal, this, &updateDialog::ApiLog);
    connect(&m_check, &PackageCheck::Finished, this, &updateDialog::OnPackageChecked);
    // The label's design-time text is kept as the template whose two arguments OfferUpdate fills
    // with the current and the offered version.
    m_labelTemplate = ui->label->text();
    ui->downloadProgress->hide();
}

updateDialog::~updateDialog()
{
    delete ui;
}

void updateDialog::OfferUpdate(RestAPI::SecurityUserInfo userInfo, RestAPI::UpdateInfo info,
    QString currentVersion, QString offeredVersion)
{
    m_info = info;
    m_offeredVersion = offeredVersion;
    m_api.SetSecurityUserInfo(userInfo);
    m_api.SetUpdateInfo(info);
    // A later offer starts from the offered state again.
    setEnabled(true);
    ui->btnUpdate->show();
    ui->downloadProgress->hide();
    ui->downloadProgress->setValue(0);
    ui->label->setText(m_labelTemplate.arg(currentVersion, offeredVersion));
    LayoutLabel();
    show();
}

void updateDialog::LayoutLabel()
{
    // Centred at its natural size; a text wider than the window wraps instead of being cut.
    const int maxWidth = width() - 2 * LabelMargin;
    QLabel *label = ui->label;
    // With wrapping off, sizeHint gives the one-line width; only a wider text is wrapped at
    // maxWidth. For example, a 300-wide window gives a maxWidth of 296, so a 350-wide hint becomes
    // a 296-wide label as tall as heightForWidth says.
    label->setWordWrap(false);
    QSize size = label->sizeHint();
    if (size.width() > maxWidth) {
        label->setWordWrap(true);
        size = QSize(maxWidth, label->heightForWidth(maxWidth));
    }
    label->resize(size);
    label->move((width() - size.width()) / 2, label->y());
}

void updateDialog::showEvent(QShowEvent *event)
{
    LayoutLabel();
    // Centres the window frame on the primary screen's free area, if there is a screen.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    setWindowState(windowState() | Qt::WindowActive);
    raise();
    event->accept();
}

void updateDialog::on_btnUpdate_clicked()
{
    // The flag is set and DownloadUpdate emitted before the URL checks. Listeners therefore step
    // aside even for a refused URL, and Fail's DownloadUpdateError then tells them the download
    // ended.
    m_downloading = true;
    emit DownloadUpdate();
    ui->btnUpdate->hide();
    ui->label->setText(tr("Download last version...\nPlease wait..."));
    LayoutLabel();
    ui->downloadProgress->show();

    // Only a package from the service itself, over verified HTTPS, is fetched at all.
    const QUrl apiUrl(SettingsProvider::Instance()->GetServiceSettings().apiUrl.trimmed());
    const QString urlText = m_info.url.toString();
    if (!UpdateFile::IsFromService(m_info.url, apiUrl)) {
        Fail(QStringLiteral("the update URL %1 is not the service's HTTPS address").arg(urlText));
        return;
    }
    // Only the path's extension counts, so text in the query cannot make the URL look like a
    // package.
    if (UpdateFile::Extension(m_info.url.path()) != QLatin1String(UpdateFile::PackageExtension)) {
        Fail(QStringLiteral("the update URL %1 names no package").arg(urlText));
        return;
    }
    m_api.StartUpdateDownload();
}

void updateDialog::on_btnCancel_clicked()
{
    // The flag is cleared first, so results arriving after the cancel are dropped, and the close
    // below is not taken for a second cancel.
    m_downloading = false;
    m_api.CancelUpdateDownload();
    m_check.Stop();
    RemoveFile();
    // Recording today puts off the next check, as IsCheckDue counts from this date.
    SettingsProvider::Instance()->SetUpdateDate(QDate::currentDate());
    emit DownloadCanceled();
    close();
}

void updateDialog::closeEvent(QCloseEvent *event)
{
    // Fail also closes with the flag still set, so a refused download goes through this cancel as
    // well. That emits DownloadCanceled and stores today's date.
    if (m_downloading)
        on_btnCancel_clicked();
    event->accept();
}

void updateDialog::ApiDataOk(RestAPI::ApiState state, QVariant arg)
{
    if (!m_downloading || state != RestAPI::UpdateFileRecieved)
        return;
    setEnabled(false);
    Install(arg.toByteArray());
}

void updateDialog::ApiDataError(RestAPI::ApiState state, QVariant arg)
{
    Q_UNUSED(arg)
    if (!m_downloading)
        return;
    Fail(QStringLiteral("the download failed (state %1)").arg(int(state)));
}

void updateDialog::ApiLog(QString text)
{
    ApiLogWriter::Write(text);
}

void updateDialog::DownloadProgress(int recv, int total)
{
    // A total of 0 gives an infinite or NaN value, and an unknown total below zero gives a
    // negative one; the range test drops both. For example, 512 of 2048 gives 25.
    const double percent = double(recv) / double(total) * 100.0;
    if (!(percent >= 0.0 && percent <= 100.0))
        return;
    ui->downloadProgress->setValue(int(percent));
}

void updateDialog::Install(const QByteArray &data)
{
    const QString urlText = m_info.url.toString();
    qCDebug(lcUpdate, "Try to parse file name: %s", qPrintable(urlText));
    const QString folder = UpdateFile::Folder();
    if (folder.isEmpty()) {
        Fail(QStringLiteral("no private folder for the update"));
        return;
    }
    // The URL check in on_btnUpdate_clicked makes the extension "deb", so the file is named
    // "update.deb".
    m_filePath = folder + QLatin1Char('/') + UpdateFile::FileName(m_info.url.path());
    QString error;
    if (!UpdateFile::Write(m_filePath, data, &error)) {
        Fail(QStringLiteral("%1 could not be written: %2").arg(m_filePath, error));
        return;
    }
    m_check.Start(m_filePath, QLatin1String(UpdateFile::PackageName), m_offeredVersion);
}

void updateDialog::OnPackageChecked(bool ok, const QString &reason)
{
    // A check that ends when no download is under way only removes the file.
    if (!m_downloading) {
        RemoveFile();
        return;
    }
    if (!ok) {
        Fail(reason);
        return;
    }
    if (!m_opener->Open(m_filePath)) {
        Fail(QStringLiteral("%1 could not be opened").arg(m_filePath));
        return;
    }
    // Cleared before quitting so that a close during shutdown does not run the cancel path.
    m_downloading = false;
    SettingsProvider::Instance()->SetUpdateDate(QDate::currentDate());
    m_quit();
}

void updateDialog::Fail(const QString &reason)
{
    qCWarning(lcUpdate).noquote() << "update refused:" << reason;
    RemoveFile();
    QMessageBox box(QMessageBox::Critical, tr("Update error"),
        tr("Error on downloading lastest update!"), QMessageBox::Ok);
    box.exec();
    emit DownloadUpdateError();
    close();
}

void updateDialog::RemoveFile()
{
    // An empty path means nothing is on disk; clearing it makes a second call do nothing.
    if (m_filePath.isEmpty())
        return;
    QFile::remove(m_filePath);
    m_filePath.clear();
}
