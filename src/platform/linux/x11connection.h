#pragma once

struct _XDisplay;

// A connection of our own to the X server named by DISPLAY, closed with the object. Protocol
// errors on it (a window gone between two requests, a refused shared memory segment) are
// recorded instead of ending the program. Use it from one thread at a time.
class X11Connection
{
public:
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    // Null when there is no X server.
    _XDisplay *display() const { return m_display; }
    // Waits for the server, then returns the last error code since the previous call (0: none).
    int TakeError();

private:
    _XDisplay *m_display = nullptr;
};
