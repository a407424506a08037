#pragma once

#include <QAbstractNativeEventFilter>
#include <QPoint>

#include <map>

namespace kwtest {

// The X server's notices about one window that reach the toolkit, counted by kind (the X event
// codes: 12 Expose, 22 ConfigureNotify, 28 PropertyNotify) while the object lives.
class WindowNotices : public QAbstractNativeEventFilter
{
public:
    explicit WindowNotices(quintptr window);
    ~WindowNotices() override;
    WindowNotices(const WindowNotices &) = delete;
    WindowNotices &operator=(const WindowNotices &) = delete;

    int seen(int kind) const;
    // Waits until the server has handled all that was asked of it so far, then hands on what
    // it sent back.
    static void settle();

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override;

private:
    quintptr m_window;
    std::map<int, int> m_seen;
};

// Another client's hand on a top-level window: moves it to `to` and writes a property of it.
void TouchFromOutside(quintptr window, const QPoint &to);

// Where the X server has a top-level window, asked on a connection of our own.
QPoint ServerPosition(quintptr window);

// Whether the server keeps the pixels of windows that ask it to (backing store).
bool ServerKeepsPixels();

} // namespace kwtest
