#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <memory>

class PaintTools;
class ScreenSnapSaveDialog;
class ScreensnapEditor;

// The capture surface: a frameless window showing the picture where it was taken, with the
// drawing area over all of it and the floating toolbox beside it.
class ScreenSnapWidget : public QWidget
{
    Q_OBJECT

public:
    ScreenSnapWidget(const QPixmap &picture, const QString &userName, const QString &teamName,
        int teamId, QWidget *parent = nullptr);
    ~ScreenSnapWidget() override;

    ScreensnapEditor *Editor() const { return m_editor; }
    PaintTools *Toolbox() const { return m_toolbox.get(); }
    ScreenSnapSaveDialog *SaveDialog() const { return m_saveDialog.get(); }
    int TeamId() const { return m_teamId; }
    // Whether this program has painted all of the window since it was first shown.
    bool IsFilledIn() const { return m_shown && m_unpainted.isEmpty(); }

signals:
    void screenIsReady(
        QString title, QString desc, int permission, QString password, QByteArray rawPicture);
    // Asked by the save dialog's "Preferences".
    void PreferencesRequest();

public slots:
    void ContextMenuRequest(QPoint pos);
    void OnCloseRequest();
    void OnDrawRequest();
    void ToolAction(QVariant action, QVariant arg);
    void ScreenCrop(bool crop);
    void UndoChangeRequest();
    void PaintToolsHotkeysHandler(int key, int modifiers);
    void ScreenIsReady(
        QString title, QString desc, int permission, QString password, QByteArray rawPicture);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowOverDesktop();
    void EndFirstExpose();
    void PaintNextBand();

    std::unique_ptr<PaintTools> m_toolbox;
    ScreensnapEditor *m_editor = nullptr;
    std::unique_ptr<ScreenSnapSaveDialog> m_saveDialog;
    bool m_closing = false;
    bool m_shown = false;
    bool m_waitingForMap = false;
    // What of the window has not been painted by this program since it was first shown.
    QRegion m_unpainted;
    // Paints the next band when idle: one band per pass of the event loop, input in between.
    QTimer m_fill;
    QString m_userName;
    QString m_teamName;
    int m_teamId = -1;
};
