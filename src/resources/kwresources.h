#pragma once

// Registers the compiled-in resources (":/design/...", ":/tray/...", ":/title/...", ":/data/...").
// The library is static, so the linker keeps the resource data only when this is called; call it
// once at start-up (main, test main) before any of those paths is opened. Calling it again is
// harmless.
void KwInitResources();
