#!/usr/bin/env python3
"""Synthesizes the notification chime src/resources/data/sound.wav.

Two soft bell tones a fifth apart (A5 then E6), each with a short attack, a gentle exponential
decay and a little second and third partial, 0.4 s in all, 16-bit PCM mono at 44.1 kHz.
The output is deterministic, so running the script again changes nothing.
"""
import math
import os
import struct
import sys
import wave

RATE = 44100
LENGTH = 0.40  # seconds
PEAK = 0.5  # about -6 dBFS
ATTACK = 0.006  # seconds
FADE_OUT = 0.03  # seconds of linear fade at the very end, so the file ends in silence

# (start in seconds, frequency in Hz, gain, decay time constant in seconds)
TONES = [
    (0.000, 880.00, 0.9, 0.09),
    (0.110, 1318.51, 1.0, 0.11),
]
PARTIALS = [(1.0, 1.0), (2.0, 0.18), (3.0, 0.06)]  # (frequency multiple, relative level)


def tone_sample(t, freq, decay):
    if t < 0.0:
        return 0.0
    attack = min(1.0, t / ATTACK)
    envelope = attack * attack * (3.0 - 2.0 * attack) * math.exp(-t / decay)
    value = 0.0
    for multiple, level in PARTIALS:
        # higher partials fade faster, which keeps the tail round
        value += level * math.sin(2.0 * math.pi * freq * multiple * t) * math.exp(-t * (multiple - 1.0) * 8.0)
    return envelope * value


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src", "resources", "data", "sound.wav")
    count = int(RATE * LENGTH)
    raw = []
    for n in range(count):
        t = n / RATE
        v = sum(gain * tone_sample(t - start, freq, decay) for start, freq, gain, decay in TONES)
        remaining = LENGTH - t
        if remaining < FADE_OUT:
            v *= remaining / FADE_OUT
        raw.append(v)
    scale = PEAK / max(abs(v) for v in raw)
    frames = b"".join(struct.pack("<h", int(round(v * scale * 32767))) for v in raw)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    print("make-sound: wrote", os.path.normpath(out))


if __name__ == "__main__":
    main()
