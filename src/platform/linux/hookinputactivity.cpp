#include "hookinputactivity.h"

#include "kestrelhook.h"

HookInputActivity::~HookInputActivity()
{
    if (m_started)
        Stop();
}

bool HookInputActivity::Start()
{
    m_started = Hook_SetHooks() != 0;
    return m_started;
}

void HookInputActivity::Stop()
{
    Hook_UnhookAll();
    m_started = false;
}

int HookInputActivity::MouseEvents()
{
    return Hook_GetCaptureMouseEvents();
}

int HookInputActivity::KeyboardEvents()
{
    return Hook_GetCaptureKeybaordEvents();
}

void HookInputActivity::Reset()
{
    Hook_ResetResults();
}
