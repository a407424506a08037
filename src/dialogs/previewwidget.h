#pragma once

#include <QPixmap>
#include <QWidget>

// A full-desktop view of a screenshot; a mouse click closes it.
class PreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewWidget(const QPixmap &pixmap, QWidget *parent = nullptr);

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
};
