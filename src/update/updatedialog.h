#pragma once

#include "packagecheck.h"
#include "restapi.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class DesktopOpener;

namespace Ui {
class updateDialog;
}

// Offers a newer version of the client, downloads its package when the user agrees, checks it
// and hands it to the desktop's package installer, then quits the application.
class updateDialog : public QWidget
{
    Q_OBJECT

public:
    // opener: how the package is opened; null for the platform's own.
    explicit updateDialog(std::unique_ptr<DesktopOpener> opener = nullptr);
    ~updateDialog() override;

    void OfferUpdate(RestAPI::SecurityUserInfo userInfo, RestAPI::UpdateInfo info,
        QString currentVersion, QString offeredVersion);

    // What is called once the installer runs (QCoreApplication::quit unless replaced).
    void SetQuit(std::function<void()> quit) { m_quit = std::move(quit); }
    bool IsDownloading() const { return m_downloading; }

signals:
    void DownloadUpdate();
    void DownloadUpdateError();
    void DownloadCanceled();

public slots:
    void on_btnUpdate_clicked();
    void on_btnCancel_clicked();
    void ApiDataOk(RestAPI::ApiState state, QVariant arg);
    void ApiDataError(RestAPI::ApiState state, QVariant arg);
    void ApiLog(QString text);
    void DownloadProgress(int recv, int total);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void LayoutLabel();
    void Install(const QByteArray &data);
    void OnPackageChecked(bool ok, const QString &reason);
    void Fail(const QString &reason);
    void RemoveFile();

    Ui::updateDialog *ui;
    RestAPI m_api;
    QString m_labelTemplate;
    bool m_downloading = false;
    RestAPI::UpdateInfo m_info;
    QString m_offeredVersion;
    std::unique_ptr<DesktopOpener> m_opener;
    PackageCheck m_check;
    QString m_filePath;
    std::function<void()> m_quit;
};
