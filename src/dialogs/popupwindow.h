#pragma once

#include "popupsound.h"
#include "previewwidget.h"

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class popupWindow;
}

// The notification that slides up at the bottom right of the primary screen, counts down its
// seconds and slides down again: a screenshot with discard (mode 0), a text or the memo
// reminder (mode 1), and the narrow screenshot strip while the preview is open (mode 2).
class popupWindow : public QWidget
{
    Q_OBJECT

public:
    enum MODE { ModeScreenshot = 0, ModeText = 1, ModeStrip = 2 };

    explicit popupWindow(QWidget *parent = nullptr);
    ~popupWindow() override;

    // Each returns true, doing nothing, when the popup is already visible; false once shown.
    // `pixmap` may be a small preview: the full view then shows `png` once it is decoded.
    bool ShowScreenshot(const QString &userName, const QString &companyName,
        const QString &activeWindowName, const QPixmap &pixmap, int liveTime, int stepInterval,
        const QByteArray &png = QByteArray());
    bool ShowMessage(const QString &firstCaption, const QString &secondCaption, const QString &text,
        int liveTime, int stepInterval, bool richText);
    bool ShowMemo(const QString &userName, const QString &companyName, const QString &memo,
        const QString &buttonText, int liveTime, int stepValue);

    // Shows through `show` (one of the calls above); when the popup is already showing something,
    // closes it and shows again. `log` hears steps[0] before the close, steps[1] before the second
    // show and steps[2], if given, after it. Returns whether something was replaced.
    bool Replace(const std::function<bool()> &show, const std::function<void(const QString &)> &log,
        const QStringList &steps);

    // The rich text of the short-link message; the URL is escaped.
    static QString ShortUrlText(const QString &url);

    void setVisible(bool visible) override;

    int Mode() const { return m_mode; }
    bool IsDiscarded() const { return m_discarded; }
    // Whole seconds left on the countdown.
    int SecondsLeft() const { return (m_liveTime - m_elapsed) / 1000; }
    // Whether the window system's notices of each slide step are held back now.
    bool IsSlidingQuietly() const { return m_heldNotices != 0; }
    // The file the last show handed to the sound player (empty when silent).
    QString LastSound() const { return m_soundPath; }
    PreviewWidget *Preview() const { return m_preview; }

signals:
    void OnDiscardButtonClick();
    void OnPopupWindowClose();
    void OnMemoCall();

public slots:
    void AnimationEvent();
    void PopupTimeLive();
    void OnPreviewWindowClose();

private slots:
    void on_lblPopupText_linkActivated(const QString &link);
    void on_btnDiscard_clicked();
    void on_btnMemo_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    void PlaceShowAndSound();
    void StartAnimation(bool rising);
    // One step of the slide to `top`.
    void SlideTo(int top);
    // Holds back the window system's notices of the slide's steps, or lets them through again.
    void QuietSlide(bool quiet);
    void OpenPreview();
    void ClosePreview();
    // Where the countdown's ball and number are drawn, in the stacked widget.
    QRect CountdownRect() const;
    void PaintCountdown(QWidget *target);
    // The popup's picture at its size, made once for each size, scale and palette.
    const QPixmap &Background() const;
    // The sound of a show, read again only after the settings were written.
    QString SoundPath();
    // Polishes, opens the fonts, shapes and creates the hidden popup ahead of its first show.
    void Prepare();
    // Creates the native window, where it is created ahead of the show, in the form its first
    // show keeps.
    void CreateOnce();
    // Sets the window's mask for its size.
    void Shape();

    QString m_soundPath;
    std::unique_ptr<Ui::popupWindow> m_ui;
    int m_stepInterval = 0;
    int m_liveTime = 0;
    QPixmap m_thumbnail;
    QByteArray m_png;
    QRect m_restRect;
    bool m_rising = true;
    int m_elapsed = 0;
    bool m_held = false;
    int m_mode = ModeScreenshot;
    QPointer<PreviewWidget> m_preview;
    QTimer m_animationTimer;
    QTimer m_liveTimer;
    bool m_discarded = false;

    PopupSound m_sound;
    QPixmap m_back;
    QPixmap m_ball;
    mutable QPixmap m_background;
    mutable qint64 m_backgroundPalette = 0;
    QFont m_countdownFont;
    quint64 m_soundGeneration = 0;
    QString m_soundSetting;
    bool m_prepared = false;
    QSize m_shapeSize;
    bool m_paintingStack = false;
    // Slide steps whose notice from the window system is still to come.
    int m_quietMoves = 0;
    // What QuietWindow::Pause took while the slide runs; 0 when nothing is held back.
    quint32 m_heldNotices = 0;
    // The window of the last slide and what QuietWindow::Pause took from it then.
    quintptr m_pausedWindow = 0;
    quint32 m_pausedSelection = 0;
};
