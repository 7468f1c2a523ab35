#!/usr/bin/python3
"""Synthesises the game's sound effects and its beach music into content/sounds.

Every sound is made here from sine waves and seeded noise, so the files are
ours and the same on every run: numpy writes a WAVE file, sox encodes it as
Ogg Vorbis, and the Ogg stream's serial number (random in the encoder) is
fixed afterwards so that a second run gives identical bytes.

    /usr/bin/python3 tools/make_sounds.py            # writes content/sounds/*.ogg
"""
import os
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds")


def t(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def envelope(n, attack=0.005, release=0.05):
    env = np.ones(n)
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    env[:a] = np.linspace(0, 1, a)
    env[-r:] *= np.linspace(1, 0, r)
    return env


def tone(freq, seconds, harmonics=(1.0,), decay=0.0):
    x = t(seconds)
    wave_ = sum(a * np.sin(2 * np.pi * freq * (i + 1) * x) for i, a in enumerate(harmonics))
    if decay:
        wave_ *= np.exp(-x * decay)
    return wave_


def sweep(f0, f1, seconds):
    x = t(seconds)
    freq = np.geomspace(f0, f1, len(x))
    return np.sin(2 * np.pi * np.cumsum(freq) / RATE)


def noise(seconds, seed):
    return np.random.default_rng(seed).uniform(-1, 1, int(seconds * RATE))


def lowpass(x, cutoff):
    # One-pole filter: enough to turn white noise into wind, surf or a squish.
    a = np.exp(-2 * np.pi * np.asarray(cutoff) / RATE)
    a = np.broadcast_to(a, x.shape)
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc = (1 - a[i]) * v + a[i] * acc
        y[i] = acc
    return y


def normalise(x, peak=0.8):
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def swimsuit_swipe():
    n = noise(0.4, 1)
    cut = np.geomspace(400, 4000, len(n))
    return normalise(lowpass(n, cut) * envelope(len(n), 0.05, 0.2), 0.6)


def slide_tick():
    x = tone(2400, 0.03, (1.0, 0.3), decay=180)
    return normalise(x * envelope(len(x), 0.001, 0.01), 0.35)


def lift():
    x = sweep(500, 1100, 0.12) * envelope(int(0.12 * RATE), 0.004, 0.05)
    return normalise(x, 0.5)


def drop_laid():
    thud = tone(140, 0.18, (1.0, 0.4), decay=25)
    chime = np.concatenate([np.zeros(int(0.03 * RATE)), tone(1320, 0.25, (1.0, 0.25), decay=12)])
    n = max(len(thud), len(chime))
    x = np.pad(thud, (0, n - len(thud))) + 0.5 * np.pad(chime, (0, n - len(chime)))
    return normalise(x * envelope(n, 0.002, 0.08), 0.6)


def drop_rejected():
    x = sweep(320, 160, 0.3)
    x = np.sign(x) * np.abs(x) ** 0.5  # a little buzz
    return normalise(lowpass(x, 1800) * envelope(len(x), 0.005, 0.12), 0.45)


def cream_loop():
    # One second that loops without a seam: the noise is shaped by a slow wobble
    # whose period divides the loop.
    n = noise(1.0, 2)
    wobble = 0.6 + 0.4 * np.sin(2 * np.pi * 3 * t(1.0))
    x = lowpass(n, 900) * wobble
    x = np.concatenate([x[-200:], x])[200:]
    return normalise(x, 0.35)


def slider_full():
    x = tone(1568, 0.45, (1.0, 0.3, 0.1), decay=8) + 0.6 * tone(2093, 0.45, (1.0,), decay=10)
    return normalise(x * envelope(len(x), 0.002, 0.1), 0.55)


def stencil_swipe():
    n = noise(0.3, 3)
    cut = np.geomspace(3000, 600, len(n))
    return normalise(lowpass(n, cut) * envelope(len(n), 0.02, 0.15), 0.55)


def reveal_shimmer():
    parts = []
    for i, f in enumerate([1760, 2217, 2637, 3520, 2637, 2217] * 2):
        parts.append(0.6 * tone(f, 0.16, (1.0, 0.2), decay=14) * (0.7 + 0.3 * (i % 2)))
    x = np.concatenate(parts)
    return normalise(x * envelope(len(x), 0.01, 0.05), 0.4)


def star_pop():
    x = sweep(700, 1400, 0.09) * envelope(int(0.09 * RATE), 0.002, 0.04)
    x = np.concatenate([x, 0.5 * tone(1400, 0.2, (1.0, 0.3), decay=16)])
    return normalise(x, 0.55)


def stinger(notes, step, hold):
    total = int((step * len(notes) + hold) * RATE)
    x = np.zeros(total)
    for i, f in enumerate(notes):
        start = int(i * step * RATE)
        note = tone(f, hold, (1.0, 0.35, 0.12), decay=3.5)
        x[start:start + len(note)] += note[: total - start]
    return normalise(x * envelope(total, 0.005, 0.3), 0.6)


def win_stinger():
    return stinger([523.25, 659.25, 783.99, 1046.5], 0.11, 1.0)


def fail_stinger():
    return stinger([392.0, 349.23, 311.13, 261.63], 0.16, 0.8)


def button_tap():
    x = tone(1000, 0.06, (1.0, 0.5), decay=60)
    return normalise(x * envelope(len(x), 0.001, 0.02), 0.45)


def beach_music():
    # Sixteen seconds: a warm four-chord pad, a plucked melody and waves.
    bar = 2.0
    chords = [[261.63, 329.63, 392.0], [220.0, 261.63, 329.63],
              [174.61, 220.0, 261.63], [196.0, 246.94, 293.66]] * 2
    total = int(bar * len(chords) * RATE)
    x = np.zeros(total)
    for i, chord in enumerate(chords):
        start = int(i * bar * RATE)
        pad = sum(tone(f, bar, (1.0, 0.2)) for f in chord) / 3
        x[start:start + len(pad)] += 0.35 * pad * envelope(len(pad), 0.3, 0.4)
    melody = [659.25, 783.99, 880.0, 783.99, 659.25, 587.33, 523.25, 587.33] * 4
    step = bar / 4
    for i, f in enumerate(melody):
        start = int(i * step * RATE)
        note = tone(f, step * 1.5, (1.0, 0.3), decay=5)
        end = min(total, start + len(note))
        x[start:end] += 0.25 * note[: end - start]
    surf = lowpass(noise(bar * len(chords), 4), 500)
    swell = 0.5 + 0.5 * np.sin(2 * np.pi * t(bar * len(chords)) / 8.0 - np.pi / 2)
    x += 1.5 * surf * swell
    return normalise(x, 0.5)


SOUNDS = {
    "swimsuit_swipe": swimsuit_swipe, "slide_tick": slide_tick, "lift": lift,
    "drop_laid": drop_laid, "drop_rejected": drop_rejected, "cream_loop": cream_loop,
    "slider_full": slider_full, "stencil_swipe": stencil_swipe,
    "reveal_shimmer": reveal_shimmer, "star_pop": star_pop, "win": win_stinger,
    "fail": fail_stinger, "button_tap": button_tap, "beach_music": beach_music,
}


def write_wav(path, samples):
    pcm = (np.clip(samples, -1, 1) * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def ogg_crc(data):
    crc = 0
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def fix_serial(data, serial=0x5375_6E74):
    """Gives every page the same stream serial and recomputes its checksum."""
    out = bytearray(data)
    at = 0
    while at + 27 <= len(out) and out[at:at + 4] == b"OggS":
        segments = out[at + 26]
        size = 27 + segments + sum(out[at + 27:at + 27 + segments])
        struct.pack_into("<I", out, at + 14, serial)
        struct.pack_into("<I", out, at + 22, 0)
        struct.pack_into("<I", out, at + 22, ogg_crc(out[at:at + size]))
        at += size
    return bytes(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, make in SOUNDS.items():
            wav = os.path.join(tmp, name + ".wav")
            ogg = os.path.join(OUT, name + ".ogg")
            write_wav(wav, make())
            quality = "2" if name == "beach_music" else "3"
            subprocess.run(["sox", wav, "-C", quality, ogg], check=True)
            with open(ogg, "rb") as f:
                data = fix_serial(f.read())
            with open(ogg, "wb") as f:
                f.write(data)
            print(f"{name}.ogg {len(data)} bytes")


if __name__ == "__main__":
    sys.exit(main())
