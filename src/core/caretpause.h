#pragma once

#include <QObject>

class QWidget;

// Stops the blinking text cursor of a window's editors while the window is hidden, and starts it
// again when the window is shown. An editor that had the focus when its window was hidden may
// keep blinking (two timer wake-ups a second for nothing shown) when the desktop does not take
// the focus away, e.g. without a window manager.
class CaretPause : public QObject
{
    Q_OBJECT

public:
    explicit CaretPause(QObject *parent = nullptr);

    void Watch(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void Pause(QWidget *window);
    static void Resume(QWidget *window);
};
