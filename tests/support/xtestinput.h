#pragma once

#include <QByteArray>

struct _XDisplay;

namespace kwtest {

// Input made with the XTEST extension on a connection of its own, as if typed or clicked by
// the user. Every call waits until the server has processed the events.
class XTestInput
{
public:
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput &) = delete;
    XTestInput &operator=(const XTestInput &) = delete;

    bool isOpen() const { return m_display != nullptr; }
    _XDisplay *display() const { return m_display; }

    // Presses and releases the key of `keysym` (default "a") `times` times.
    void keys(int times, unsigned long keysym = 0x61);
    // Presses (or releases) the key of `keysym` (default "a") once.
    void press(bool down, unsigned long keysym = 0x61);
    // Presses and releases pointer button `button` (1 to 7; 4 to 7 are wheel steps).
    void clicks(int times, int button = 1);
    // Moves the pointer `steps` times by one pixel.
    void moves(int steps);

private:
    _XDisplay *m_display = nullptr;
};

} // namespace kwtest
