#pragma once

#include "inputactivity.h"

// Input counts from the kestrelhook library.
class HookInputActivity : public InputActivity
{
public:
    // A counter left running would keep its X connection past the program's display.
    ~HookInputActivity() override;
    bool Start() override;
    void Stop() override;
    int MouseEvents() override;
    int KeyboardEvents() override;
    void Reset() override;

private:
    bool m_started = false;
};
