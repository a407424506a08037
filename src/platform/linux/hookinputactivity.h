#pragma once

#include "inputactivity.h"

// Input counts from the kestrelhook library.
class HookInputActivity : public InputActivity
{
public:
    bool Start() override;
    void Stop() override;
    int MouseEvents() override;
    int KeyboardEvents() override;
    void Reset() override;
};
