#pragma once

#include "inputactivity.h"

// Input counts the test sets.
class FakeInputActivity : public InputActivity
{
public:
    bool Start() override
    {
        m_counting = true;
        Reset();
        return m_canCount;
    }
    void Stop() override { m_counting = false; }
    int MouseEvents() override { return m_mouse; }
    int KeyboardEvents() override { return m_keyboard; }
    void Reset() override { m_mouse = m_keyboard = 0; }

    bool IsCounting() const { return m_counting; }
    void SetCanCount(bool canCount) { m_canCount = canCount; }
    void Add(int mouse, int keyboard)
    {
        m_mouse += mouse;
        m_keyboard += keyboard;
    }

private:
    bool m_counting = false;
    bool m_canCount = true;
    int m_mouse = 0;
    int m_keyboard = 0;
};
