#include "hookinputactivity.h"

#include "kestrelhook.h"

void HookInputActivity::Start()
{
    Hook_SetHooks();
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

std::unique_ptr<InputActivity> InputActivity::Create()
{
    return std::make_unique<HookInputActivity>();
}
