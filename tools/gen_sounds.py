#!/usr/bin/env python3
"""Writes the game's simple synthesized sounds into content/artres/Sound/ (16-bit mono WAV).

Run by hand when a sound is to change; the build only copies the files it wrote."""
import math
import os
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(__file__), "..", "content", "artres", "Sound")


def tone(freq, seconds, volume=0.5, attack=0.005, release=0.08, shape="sine"):
    n = int(RATE * seconds)
    samples = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= min(1.0, (seconds - t) / release) if release > 0 else 1.0
        phase = 2 * math.pi * freq * t
        if shape == "square":
            v = 1.0 if math.sin(phase) >= 0 else -1.0
            v *= 0.4
        else:
            v = math.sin(phase) + 0.25 * math.sin(2 * phase)
        samples.append(volume * env * v)
    return samples


def glide(f0, f1, seconds, volume=0.5):
    n = int(RATE * seconds)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = f0 + (f1 - f0) * (t / seconds)
        phase += 2 * math.pi * f / RATE
        env = min(1.0, t / 0.01) * min(1.0, (seconds - t) / 0.05)
        out.append(volume * env * math.sin(phase))
    return out


def write(name, samples):
    os.makedirs(OUT, exist_ok=True)
    with wave.open(os.path.join(OUT, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples))


def music():
    # Four bars of a calm loop: a bass note and a short arpeggio per bar.
    bars = [(220.0, [440, 554, 659]), (196.0, [392, 494, 587]),
            (174.6, [349, 440, 523]), (196.0, [392, 494, 587])]
    out = []
    for bass, arp in bars:
        bar = [0.0] * int(RATE * 1.0)
        b = tone(bass, 1.0, 0.25, release=0.2)
        for i, s in enumerate(b):
            bar[i] += s
        for k, f in enumerate(arp):
            start = int(RATE * k * 0.25)
            for i, s in enumerate(tone(f, 0.3, 0.18)):
                if start + i < len(bar):
                    bar[start + i] += s
        out.extend(bar)
    return out


write("hand_over.wav", tone(880, 0.08, 0.4))
write("money.wav", tone(1320, 0.06, 0.35) + tone(1760, 0.08, 0.35))
write("door_open.wav", glide(220, 440, 0.25, 0.4))
write("door_close.wav", glide(440, 220, 0.25, 0.4))
write("area_unlock.wav", tone(523, 0.12, 0.4) + tone(659, 0.12, 0.4) + tone(784, 0.3, 0.45))
write("music_main.wav", music())
