#include "hookinputactivity.h"

#include "kestrelhook.h"

bool HookInputActivity::Start()
{
    return Hook_SetHooks() != 0;
}

void HookInputActivity::Stop()
{
    Hook_UnhookAll();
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
