#include "popupwindow.h"
#include "ui_popupwindow.h"

#include "geometrynotice.h"
#include "intervals.h"
#include "previewwidget.h"
#include "quietwindow.h"
#include "screenplacement.h"
#include "settingsprovider.h"

#include <QBitmap>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QUrl>
#include <QWindow>

namespace {

constexpr int PopupWidth = 247;
constexpr int PopupHeight = 143;
constexpr int StripWidth = 80;
constexpr int RiseStep = 5;
constexpr int FallStep = 10;
constexpr QPoint ClosePos(222, 9);
constexpr QPoint DiscardPos(29, 100);
constexpr int BallX = 44;
constexpr int BallY = 50;
constexpr int FallbackBall = 32;
// The second caption line under the user and company; alone in the header for a message.
constexpr QRect WindowNameLine(10, 25, 227, 16);
constexpr QRect MessageCaptionLine(10, 14, 205, 16);

QString Elided(const QLabel *label, const QString &text)
{
    return label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
}

QSize WholeDesktop()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualSize() : QSize();
}

} // namespace

popupWindow::popupWindow(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::popupWindow>())
    , m_back(QStringLiteral(":/design/popupBack.png"))
    , m_ball(QStringLiteral(":/design/popupBall.png"))
{
    m_ui->setupUi(this);
    // A frameless tool tip; on Wayland a tool tip would become a sub-window of whichever of our
    // windows last had input, so there it is a frameless window of its own.
    if (ScreenPlacement::HasGlobalPositions())
        setWindowFlags(Qt::WindowFlags(2061));
    else
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_ui->stackedWidget->setCurrentWidget(m_ui->page);

    for (QWidget *w :
        { static_cast<QWidget *>(m_ui->lblClose), static_cast<QWidget *>(m_ui->lblClose_2),
            static_cast<QWidget *>(m_ui->lblLastScreenshot),
            static_cast<QWidget *>(m_ui->stackedWidget) })
        w->installEventFilter(this);

    connect(&m_animationTimer, &QTimer::timeout, this, &popupWindow::AnimationEvent);
    connect(&m_liveTimer, &QTimer::timeout, this, &popupWindow::PopupTimeLive);
    m_animationTimer.blockSignals(true);
    m_liveTimer.blockSignals(true);
    m_countdownFont = QFont(QStringLiteral("Tahoma"), 10, QFont::Bold);
    m_countdownFont.setFamilies(
        { QStringLiteral("Tahoma"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans") });
    // A fixed size also keeps tiling compositors from stretching it over a tile.
    setFixedSize(PopupWidth, PopupHeight);
}

popupWindow::~popupWindow()
{
    m_animationTimer.stop();
    m_liveTimer.stop();
    ClosePreview();
}

bool popupWindow::ShowScreenshot(const QString &userName, const QString &companyName,
    const QString &activeWindowName, const QPixmap &pixmap, int liveTime, int stepInterval,
    const QByteArray &png)
{
    if (isVisible())
        return true;
    m_mode = ModeScreenshot;
    m_discarded = false;
    m_elapsed = 0;
    m_liveTime = liveTime;
    m_stepInterval = stepInterval;

    m_ui->lblCaption->setText(Elided(m_ui->lblCaption, userName + " - " + companyName));
    m_ui->lblCaption->show();
    m_ui->lblActiveWindowName->setGeometry(WindowNameLine);
    m_ui->lblActiveWindowName->setText(Elided(m_ui->lblActiveWindowName, activeWindowName));
    m_ui->lblActiveWindowName->show();
    m_thumbnail = pixmap;
    m_png = png;
    QLabel *thumb = m_ui->lblLastScreenshot;
    thumb->setPixmap(pixmap.isNull() ? pixmap
                                     : pixmap.scaled(thumb->size() * devicePixelRatioF(),
                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    thumb->show();
    m_ui->btnDiscard->show();
    m_ui->lblDiscard_2->hide();
    m_ui->lblPopupText->hide();
    m_ui->stackedWidget->setCurrentWidget(m_ui->page);

    PlaceShowAndSound();
    return false;
}

bool popupWindow::ShowMessage(const QString &firstCaption, const QString &secondCaption,
    const QString &text, int liveTime, int stepInterval, bool richText)
{
    if (isVisible())
        return true;
    m_mode = ModeText;
    m_liveTime = liveTime;
    m_stepInterval = stepInterval;

    m_ui->lblCaption->hide();
    m_ui->lblActiveWindowName->setGeometry(MessageCaptionLine);
    m_ui->lblActiveWindowName->setText(
        Elided(m_ui->lblActiveWindowName, firstCaption + " - " + secondCaption));
    m_ui->lblActiveWindowName->show();
    m_ui->lblLastScreenshot->hide();
    m_ui->btnDiscard->hide();
    m_ui->lblDiscard_2->hide();
    m_ui->lblPopupText->setTextFormat(richText ? Qt::RichText : Qt::PlainText);
    m_ui->lblPopupText->setText(text);
    m_ui->lblPopupText->show();
    m_elapsed = 0;
    m_ui->stackedWidget->setCurrentWidget(m_ui->page);

    PlaceShowAndSound();
    return false;
}

bool popupWindow::ShowMemo(const QString &userName, const QString &companyName, const QString &memo,
    const QString &buttonText, int liveTime, int stepValue)
{
    if (isVisible())
        return true;
    m_mode = ModeText;
    m_liveTime = liveTime;
    m_stepInterval = 3 * stepValue;
    m_ui->stackedWidget->setCurrentWidget(m_ui->page_2);

    m_ui->lblCaption_2->setText(Elided(m_ui->lblCaption_2, userName + " - " + companyName));
    QString oneLine = memo;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_ui->lblMemo->setText(Elided(m_ui->lblMemo, oneLine));
    m_ui->btnMemo->setText(buttonText);

    PlaceShowAndSound();
    return false;
}

bool popupWindow::Replace(const std::function<bool()> &show,
    const std::function<void(const QString &)> &log, const QStringList &steps)
{
    if (!show())
        return false;
    log(steps.value(0));
    hide();
    log(steps.value(1));
    show();
    if (steps.size() > 2)
        log(steps.at(2));
    return true;
}

QString popupWindow::ShortUrlText(const QString &url)
{
    const QString escaped = url.toHtmlEscaped();
    return tr("Short URL:\n") + QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped)
        + QStringLiteral("<br>") + tr("has been placed in clipboard");
}

void popupWindow::PlaceShowAndSound()
{
    m_ui->lblClose->move(ClosePos);
    m_ui->btnDiscard->move(DiscardPos);
    setFixedSize(PopupWidth, PopupHeight);

    const QRect area = ScreenPlacement::PrimaryArea();
    const int leftX = area.x() + area.width() - width() - 1;
    const int restY = area.y() + area.height() - height() - 1;
    m_restRect = QRect(QPoint(leftX, restY), WholeDesktop());

    move(leftX, area.y() + area.height() + 10);
    showNormal();
    m_rising = true;
    m_held = false;
    m_elapsed = 0;

    m_soundPath = m_sound.Play(SoundPath());

    m_animationTimer.blockSignals(false);
    m_liveTimer.blockSignals(false);
    StartAnimation(true);
}

QString popupWindow::SoundPath()
{
    SettingsProvider *settings = SettingsProvider::Instance();
    if (m_soundGeneration == 0 || settings->Generation() != m_soundGeneration) {
        const SettingsProvider::SETTINGS s = settings->GetSettings();
        m_soundSetting = PopupSound::PathForMode(s.soundMode, s.ownSoundPath);
        m_soundGeneration = settings->Generation();
    }
    return m_soundSetting;
}

void popupWindow::StartAnimation(bool rising)
{
    m_rising = rising;
    m_quietMoves = 0;
    QuietSlide(true);
    m_animationTimer.start(Intervals::Scaled(m_stepInterval));
}

// The steps are asked for by move() as usual, so the widget and the toolkit's window always
// know where the popup is; only the server's answers to each step are spared.
void popupWindow::QuietSlide(bool quiet)
{
    const QWindow *window = windowHandle();
    if (quiet && !m_heldNotices && window && isVisible()) {
        // The toolkit's selection on its window stays as it was at the last slide.
        const quintptr id = window->winId();
        m_heldNotices = QuietWindow::Pause(id, id == m_pausedWindow ? m_pausedSelection : 0);
        m_pausedWindow = id;
        m_pausedSelection = m_heldNotices;
    } else if (!quiet && m_heldNotices) {
        if (window)
            QuietWindow::Resume(window->winId(), m_heldNotices);
        m_heldNotices = 0;
    }
}

// The notices come back before the window is unmapped: the toolkit must hear of that.
void popupWindow::setVisible(bool visible)
{
    if (visible)
        CreateOnce();
    else
        QuietSlide(false);
    QWidget::setVisible(visible);
}

void popupWindow::AnimationEvent()
{
    if (m_rising) {
        if (y() <= m_restRect.top()) {
            m_elapsed = 0;
            m_animationTimer.stop();
            QuietSlide(false);
            m_liveTimer.start(Intervals::Scaled(Intervals::PopupTick));
        } else {
            SlideTo(qMax(m_restRect.top(), y() - RiseStep));
        }
    } else {
        if (y() > m_restRect.height())
            hide();
        else
            SlideTo(y() + FallStep);
    }
}

void popupWindow::SlideTo(int top)
{
    if (top == y())
        return;
    if (!m_heldNotices)
        ++m_quietMoves;
    move(x(), top);
}

// The widget and its window take a step's position when it is asked for. The X server's notice
// of it would only say so again, at the cost of up to four round trips to the server (the
// window's position and frame) on each of the slide's steps: it is not handed on.
bool popupWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    if (m_quietMoves > 0) {
        const QRect notice = GeometryNotice::FromServer(eventType, message);
        if (notice.isValid() && notice.size() == (QSizeF(size()) * devicePixelRatioF()).toSize()) {
            --m_quietMoves;
            return true;
        }
    }
    return QWidget::nativeEvent(eventType, message, result);
}

void popupWindow::PopupTimeLive()
{
    if (m_elapsed < m_liveTime) {
        m_elapsed += 1000;
        // Only the number changes.
        if (m_mode == ModeScreenshot || m_mode == ModeStrip)
            m_ui->stackedWidget->update(CountdownRect());
    }
    // The last second ends the countdown: it reads 5, 4, 3, 2, 1 and then falls.
    if (m_elapsed >= m_liveTime) {
        m_liveTimer.stop();
        m_elapsed = 0;
        m_rising = false;
        if (!m_held)
            StartAnimation(false);
    }
}

void popupWindow::on_btnDiscard_clicked()
{
    if (m_mode == ModeScreenshot) {
        m_ui->lblLastScreenshot->hide();
        m_ui->btnDiscard->hide();
        m_ui->lblDiscard_2->show();
        m_discarded = true;
    } else if (m_mode == ModeStrip) {
        ClosePreview();
        m_held = true;
        StartAnimation(false);
        m_discarded = true;
    }
    emit OnDiscardButtonClick();
}

void popupWindow::on_btnMemo_clicked()
{
    emit OnMemoCall();
    m_held = true;
    StartAnimation(false);
}

void popupWindow::on_lblPopupText_linkActivated(const QString &link)
{
    QDesktopServices::openUrl(QUrl(link));
}

void popupWindow::OnPreviewWindowClose()
{
    m_held = false;
    StartAnimation(false);
    m_discarded = false;
}

void popupWindow::OpenPreview()
{
    m_preview = new PreviewWidget(m_thumbnail);
    if (!m_png.isEmpty())
        m_preview->ShowPng(m_png);
    connect(m_preview, &PreviewWidget::WidgetClose, this, &popupWindow::OnPreviewWindowClose);
    m_preview->show();

    m_elapsed = 0;
    m_liveTime = Intervals::PopupPreviewLive;
    m_mode = ModeStrip;
    m_ui->lblCaption->hide();
    m_ui->lblActiveWindowName->hide();
    m_ui->lblLastScreenshot->hide();
    m_ui->lblDiscard_2->hide();
    m_ui->lblPopupText->hide();
    m_ui->btnDiscard->show();

    // Clicked while still rising: the toolkit must hear of the new size.
    QuietSlide(false);
    setFixedSize(StripWidth, height());
    const QRect area = ScreenPlacement::PrimaryArea();
    move(area.x() + area.width() - StripWidth - 1, area.y() + area.height() - height() - 1);
    m_ui->lblClose->move(width() - 4 - m_ui->lblClose->width(), m_ui->lblClose->y());
    m_ui->btnDiscard->move(6, m_ui->btnDiscard->y());
    showNormal();
    activateWindow();
    raise();
}

void popupWindow::ClosePreview()
{
    if (m_preview)
        m_preview->close();
}

bool popupWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->stackedWidget && event->type() == QEvent::Paint) {
        if (m_paintingStack || (m_mode != ModeScreenshot && m_mode != ModeStrip))
            return false;
        // Let the stacked widget paint itself first, then draw the countdown on top.
        m_paintingStack = true;
        QCoreApplication::sendEvent(watched, event);
        m_paintingStack = false;
        PaintCountdown(m_ui->stackedWidget);
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_ui->lblClose) {
            m_rising = false;
            m_held = true;
            ClosePreview();
            StartAnimation(false);
            return true;
        }
        if (watched == m_ui->lblClose_2) {
            m_rising = false;
            m_held = true;
            StartAnimation(false);
            return true;
        }
        if (watched == m_ui->lblLastScreenshot) {
            OpenPreview();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QRect popupWindow::CountdownRect() const
{
    const QSize ballSize = m_ball.isNull() ? QSize(FallbackBall, FallbackBall)
                                           : m_ball.size() / m_ball.devicePixelRatioF();
    const int x = m_mode == ModeStrip ? (width() - ballSize.width()) / 2 : BallX;
    return QRect(QPoint(x, BallY), ballSize);
}

void popupWindow::PaintCountdown(QWidget *target)
{
    QPainter painter(target);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect ball = CountdownRect();
    if (m_ball.isNull()) {
        painter.setPen(QPen(QColor(0x8a, 0x8a, 0x8a), 1));
        painter.setBrush(QColor(0xf2, 0xf2, 0xf2));
        painter.drawEllipse(QRectF(ball).adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        painter.drawPixmap(ball, m_ball);
    }
    painter.setFont(m_countdownFont);
    painter.setPen(Qt::black);
    painter.drawText(ball, Qt::AlignCenter, QString::number(SecondsLeft()));
}

void popupWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, Background());
}

// The popup's picture: the left and right halves of the back picture, so that both rounded
// ends stay when the popup shrinks to the strip.
const QPixmap &popupWindow::Background() const
{
    const qreal dpr = devicePixelRatioF();
    const int width = this->width();
    const QSize pixels = QSize(width, height()) * dpr;
    if (!m_background.isNull() && m_background.size() == pixels
        && m_background.devicePixelRatio() == dpr && m_backgroundPalette == palette().cacheKey())
        return m_background;
    m_backgroundPalette = palette().cacheKey();
    m_background = QPixmap(pixels);
    QPixmap &result = m_background;
    result.setDevicePixelRatio(dpr);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_back.isNull()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, 0.5, width - 1, height() - 1), 6, 6);
        painter.setPen(QColor(0x9a, 0x9a, 0x9a));
        painter.setBrush(palette().window());
        painter.drawPath(path);
        return result;
    }
    const qreal backDpr = m_back.devicePixelRatioF();
    const QSize back = m_back.size() / backDpr;
    if (width >= back.width()) {
        painter.drawPixmap(QRect(0, 0, width, height()), m_back);
        return result;
    }
    const int left = width / 2;
    const int right = width - left;
    painter.drawPixmap(
        QRectF(0, 0, left, height()), m_back, QRectF(0, 0, left * backDpr, m_back.height()));
    painter.drawPixmap(QRectF(left, 0, right, height()), m_back,
        QRectF((back.width() - right) * backDpr, 0, right * backDpr, m_back.height()));
    return result;
}

void popupWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_ui->stackedWidget->resize(size());
    Shape();
}

// The window's shape: the opaque pixels of its picture.
void popupWindow::Shape()
{
    if (m_shapeSize == size())
        return;
    m_shapeSize = size();
    QPixmap shape = Background();
    shape.setDevicePixelRatio(1.0);
    const QBitmap mask = shape.scaled(size()).mask();
    if (!mask.isNull())
        setMask(mask);
}

void popupWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animationTimer.blockSignals(false);
    m_liveTimer.blockSignals(false);
    m_elapsed = 0;
}

void popupWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animationTimer.stop();
    m_liveTimer.stop();
    m_animationTimer.blockSignals(true);
    m_liveTimer.blockSignals(true);
    m_quietMoves = 0;
    m_thumbnail = QPixmap();
    m_png.clear();
    m_ui->lblLastScreenshot->setPixmap(m_thumbnail);
    m_ui->lblPopupText->setTextFormat(Qt::PlainText);
    m_rising = true;
    m_elapsed = 0;
    m_restRect = QRect();
    m_stepInterval = 0;
    m_liveTime = 0;
    if ((m_mode == ModeScreenshot || m_mode == ModeStrip) && !m_discarded)
        emit OnPopupWindowClose();
    ClosePreview();
}

// Made ready once it has its style sheet, so that the first show does not open the labels'
// fonts, shape the window and create it while the capture is shown.
void popupWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange && !m_prepared) {
        m_prepared = true;
        QMetaObject::invokeMethod(this, &popupWindow::Prepare, Qt::QueuedConnection);
    }
}

void popupWindow::Prepare()
{
    if (isVisible())
        return;
    ensurePolished();
    for (const QLabel *label : findChildren<QLabel *>())
        (void)label->fontMetrics().height();
    (void)QFontMetrics(m_countdownFont).height();
    Shape();
    CreateOnce();
}

// The X backend keeps a tool tip above other windows, and a native window whose stays-on-top
// flag differs from its QWindow's is made again at its first show. The window is created with
// the flag and then given the widget's own flags back: the native window stays as it is, and the
// first show maps the window that was made here.
void popupWindow::CreateOnce()
{
    if (testAttribute(Qt::WA_WState_Created) || !ScreenPlacement::HasGlobalPositions())
        return;
    const Qt::WindowFlags flags = windowFlags();
    if ((flags & Qt::WindowType_Mask) == Qt::ToolTip && !(flags & Qt::WindowStaysOnTopHint)) {
        setWindowFlags(flags | Qt::WindowStaysOnTopHint);
        (void)winId();
        setWindowFlags(flags);
    }
    (void)winId();
}

void popupWindow::closeEvent(QCloseEvent *event)
{
    m_animationTimer.stop();
    m_liveTimer.stop();
    QWidget::closeEvent(event);
}
