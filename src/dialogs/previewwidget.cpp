#include "previewwidget.h"

#include "knownimagereader.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>

namespace {

QFont PreviewFont(int pointSize)
{
    QFont font(QStringLiteral("Tahoma"), pointSize);
    font.setFamilies(
        { QStringLiteral("Tahoma"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans") });
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

PreviewWidget::PreviewWidget(const QPixmap &pixmap, QWidget *parent)
    : QWidget(parent)
    , m_pixmap(pixmap)
{
    Place();
}

PreviewWidget::~PreviewWidget()
{
    if (m_decoder) {
        m_decoder->wait();
        delete m_decoder;
    }
}

void PreviewWidget::ShowPng(const QByteArray &png)
{
    if (m_decoder)
        return;
    m_decoder = QThread::create([this, png] { m_decoded = KnownImageReader::Read(png, "png"); });
    connect(m_decoder, &QThread::finished, this, [this] {
        if (m_decoded.isNull())
            return;
        m_pixmap = QPixmap::fromImage(std::move(m_decoded));
        m_decoded = QImage();
        update();
    });
    m_decoder->start();
}

void PreviewWidget::Place()
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_DeleteOnClose);
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() == 1) {
        move(0, 0);
        resize(m_pixmap.size());
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->virtualGeometry();
        move(desktop.topLeft());
        resize(desktop.size());
    }
    setFocusPolicy(Qt::WheelFocus);
    update();
}

void PreviewWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Place();
}

void PreviewWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_pixmap);

    QPen frame(QColor(0, 160, 0), 6, Qt::DashLine);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(3, 3, -3, -3));

    painter.setFont(PreviewFont(80));
    painter.setPen(QColor(125, 125, 125, 200));
    painter.drawText(rect(), Qt::AlignCenter, tr("Preview"));

    const QString hint = tr("Mouse left button click - exit");
    const QFont hintFont = PreviewFont(14);
    const QFontMetrics metrics(hintFont);
    const QSize text(metrics.horizontalAdvance(hint), metrics.height());
    const QRect box(10, height() - text.height() - 19, text.width() + 10, text.height() + 10);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, 5, 5);
    painter.setFont(hintFont);
    painter.setPen(Qt::black);
    painter.drawText(box.adjusted(2, 2, -2, -2), Qt::AlignCenter, hint);
}

void PreviewWidget::mouseReleaseEvent(QMouseEvent *)
{
    emit WidgetClose();
    close();
}

void PreviewWidget::closeEvent(QCloseEvent *event)
{
    event->accept();
}
