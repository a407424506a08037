#pragma once

// Whether a sound server runs for this session; without one, playing a sound would only print
// the audio library's connection errors.
bool SoundServerAvailable();
