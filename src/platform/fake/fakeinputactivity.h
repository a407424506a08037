#pragma once

#include "inputactivity.h"

// Input counts the test sets.
class FakeInputActivity : public InputActivity
{
public:
    void Start() override
    {
        m_counting = true;
        Reset();
    }
    void Stop() override { m_counting = false; }
    int MouseEvents() override { return m_mouse; }
    int KeyboardEvents() override { return m_keyboard; }
    void Reset() override { m_mouse = m_keyboard = 0; }

    bool IsCounting() const { return m_counting; }
    void Add(int mouse, int keyboard)
    {
        m_mouse += mouse;
        m_keyboard += keyboard;
    }

private:
    bool m_counting = false;
    int m_mouse = 0;
    int m_keyboard = 0;
};
