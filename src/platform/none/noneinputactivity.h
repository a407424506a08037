#pragma once

#include "inputactivity.h"

// Where input cannot be counted: Start() says so and the counts stay at zero.
class NoneInputActivity : public InputActivity
{
public:
    bool Start() override { return false; }
    void Stop() override { }
    int MouseEvents() override { return 0; }
    int KeyboardEvents() override { return 0; }
    void Reset() override { }
};
