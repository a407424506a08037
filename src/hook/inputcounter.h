#pragma once

#include <atomic>
#include <mutex>
#include <thread>

struct _XDisplay;

// Counts key presses and pointer button presses of the whole X session from XInput 2 raw
// events selected on the root window for the master devices. The events are read on an X
// connection and a thread of its own; the counts are atomics read by any thread.
class InputCounter
{
public:
    static InputCounter &Instance();

    // Starts counting (once) and clears the counts; false when there is no X display with
    // XInput 2.
    bool Start();
    void Stop();
    void Reset();

    int KeyboardEvents() const { return m_keyboard.load(std::memory_order_relaxed); }
    int MouseEvents() const { return m_mouse.load(std::memory_order_relaxed); }

private:
    InputCounter() = default;
    ~InputCounter();
    InputCounter(const InputCounter &) = delete;
    InputCounter &operator=(const InputCounter &) = delete;

    bool OpenSource();
    void CloseSource();
    void Run();
    void Count(int type, int flags, int detail);

    std::mutex m_mutex; // guards Start/Stop
    std::thread m_thread;
    _XDisplay *m_display = nullptr;
    int m_xiOpcode = 0;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<int> m_keyboard { 0 };
    std::atomic<int> m_mouse { 0 };
};
