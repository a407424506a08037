#pragma once

#include <QDialog>
#include <QPixmap>

#include <functional>
#include <memory>

class PasswordSet;
class popupWindow;

namespace Ui {
class ScreenSnapSaveDialog;
}

// The last step of a snap: preview and details, then copy, save, upload, draw on or discard.
class ScreenSnapSaveDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ScreenSnapSaveDialog(const QPixmap &picture, QWidget *parent = nullptr);
    ~ScreenSnapSaveDialog() override;

    void SetUserName(const QString &name);
    void SetTeamName(const QString &name);
    QPixmap Picture() const { return m_picture; }
    popupWindow *Popup() const { return m_popup.get(); }
    PasswordSet *PasswordDialog() const { return m_passwordDialog.get(); }
    // The file "Save to desktop" writes: the title without ":", "/" and "\", and the creation
    // time with "." for ":".
    static QString DesktopFileName(
        const QString &desktop, const QString &title, const QString &created);

    // The platform's save-file dialog; tests replace it.
    std::function<QString(QWidget *parent)> saveFileDialog;

signals:
    void ScreenDrawRequest();
    void ScreenSaved();
    void ScreenDiscarded();
    void ScreenIsReady(
        QString title, QString desc, int permission, QString password, QByteArray rawPicture);
    void PreferencesRequest();

public slots:
    void on_btnCopyToClipboard_clicked();
    void on_btnSaveToDesktop_clicked();
    void on_btnSave_clicked();
    void on_btnPreferences_clicked();
    void on_btnDraw_clicked();
    void on_btnUpload_clicked();
    void on_btnDiscard_clicked();
    void on_btnSetPassword_clicked();
    void on_radioPublic_clicked();
    void on_radioTeam_clicked();
    void on_radioPassword_clicked();
    void OnSetPassword(QString password);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool WritePicture(const QString &fileName);
    void ShowPreview();

    std::unique_ptr<Ui::ScreenSnapSaveDialog> m_ui;
    QPixmap m_picture;
    QString m_userName;
    QString m_teamName;
    std::unique_ptr<popupWindow> m_popup;
    std::unique_ptr<PasswordSet> m_passwordDialog;
    bool m_finished = false;
};
