#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QThread;

// A full-desktop view of a screenshot; a mouse click closes it.
class PreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewWidget(const QPixmap &pixmap, QWidget *parent = nullptr);
    ~PreviewWidget() override;

    // Replaces the picture by this PNG once it is decoded (off the GUI thread).
    void ShowPng(const QByteArray &png);

signals:
    void WidgetClose();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Place();

    QPixmap m_pixmap;
    QThread *m_decoder = nullptr;
    QImage m_decoded;
};
