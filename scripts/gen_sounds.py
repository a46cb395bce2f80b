#!/usr/bin/env python3
"""Synthesises the application's sound samples.

Usage: gen_sounds.py OUTPUT_FOLDER TABLE...

Every file that the sample tables (src/app/sound/data/firework_samples.txt,
src/app/core/data/ui_samples.txt) name under "sounds/" is written into
OUTPUT_FOLDER as a 16-bit mono WAV at 44,100 frames per second. The sounds
are synthetic and deterministic (each file's noise is seeded from its name):
bangs, breaks and launches are shaped noise bursts, crackles random clicks,
whistles and screamers chirps, hummers, whirls and the helicopter modulated
tones, gerbs, jets and fizzles filtered noise, and the interface sounds short
tones and ticks. Each starts at its first sample, with no lead-in, because
the player times a sound from its start.

Replace any of them with a recording of the same name; the program reads
whatever sound file stands under the name (a file over a minute long is not
played).
"""

import math
import os
import random
import re
import struct
import sys
import zlib

RATE = 44100
PEAK = 30000

# Lengths the repeated plays count on (ms).
FIXED_LENGTHS = {
    "crackle_medium_slow": 950,
    "gerb_high": 1700,
    "gerb_thin": 2200,
}


def names_in(table_path):
    with open(table_path, encoding="utf-8") as f:
        text = f.read()
    text = "\n".join(line for line in text.splitlines() if not line.lstrip().startswith("//"))
    return re.findall(r'"sounds/([A-Za-z0-9_]+)\.wav"', text)


def envelope(n, attack, decay):
    """Attack frames to full, then an exponential fall with the decay frames."""
    out = []
    for i in range(n):
        a = min(1.0, (i + 1) / attack) if attack > 0 else 1.0
        out.append(a * math.exp(-i / decay) if decay > 0 else a)
    return out


def lowpass(samples, alpha):
    out, y = [], 0.0
    for x in samples:
        y += alpha * (x - y)
        out.append(y)
    return out


def normalised(samples, peak=1.0):
    top = max((abs(s) for s in samples), default=0.0) or 1.0
    return [s * peak / top for s in samples]


def burst(rng, ms, decay_ms, brightness):
    n = RATE * ms // 1000
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], brightness)
    env = envelope(n, 0, RATE * decay_ms / 1000)
    return normalised([x * e for x, e in zip(noise, env)])


def clicks(rng, ms, per_second):
    n = RATE * ms // 1000
    out = [0.0] * n
    out[0] = 1.0
    count = int(per_second * ms / 1000)
    for _ in range(count):
        at = rng.randrange(n)
        height = rng.uniform(0.3, 1.0) * rng.choice((-1, 1))
        for k in range(min(40, n - at)):
            out[at + k] += height * math.exp(-k / 6)
    return normalised(out)


def chirp(rng, ms, f0, f1, wobble=0.0):
    n = RATE * ms // 1000
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        f = f0 + (f1 - f0) * t + wobble * math.sin(2 * math.pi * 7 * i / RATE)
        phase += 2 * math.pi * f / RATE
        amp = min(1.0, (n - i) / (RATE * 0.05))
        out.append(math.cos(phase) * amp)
    return out


def modulated(rng, ms, carrier, rate_hz, depth):
    n = RATE * ms // 1000
    out, phase = [], 0.0
    for i in range(n):
        f = carrier * (1 + depth * math.sin(2 * math.pi * rate_hz * i / RATE))
        phase += 2 * math.pi * f / RATE
        amp = min(1.0, (n - i) / (RATE * 0.05))
        out.append(math.cos(phase) * (0.6 + 0.4 * math.cos(2 * math.pi * rate_hz * i / RATE)) * amp)
    return out


def hiss(rng, ms, brightness):
    n = RATE * ms // 1000
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], brightness)
    fade = RATE * 0.1
    return normalised([x * min(1.0, (n - i) / fade) for i, x in enumerate(noise)], 0.8)


def tone(ms, hz, decay_ms):
    n = RATE * ms // 1000
    d = RATE * decay_ms / 1000
    return [math.cos(2 * math.pi * hz * i / RATE) * math.exp(-i / d) for i in range(n)]


def synthesise(name):
    rng = random.Random(zlib.crc32(name.encode()))
    ms = FIXED_LENGTHS.get(name)
    if name.startswith("ui_"):
        if "tick" in name or "mouse" in name or "key_down" in name or "cursor" in name or "castanet" in name:
            return burst(rng, 40, 6, 0.6)
        hz = 440 * 2 ** (rng.randrange(0, 24) / 12)
        return tone(rng.choice((120, 180, 260)), hz, 60)
    if name.startswith("crackle") or name.startswith("mamba"):
        return clicks(rng, ms or 1200, 60)
    if name.startswith("whistle") or name.startswith("screamer") or name.startswith("squeak"):
        length = ms or (300 if name.startswith("squeak") else 1800)
        f0 = rng.uniform(1800, 2600)
        return chirp(rng, length, f0, f0 * 1.6, 40 if "group" in name else 0)
    if name.startswith("hummer") or name.startswith("whirl") or name.startswith("helicopter"):
        return modulated(rng, ms or 2000, rng.uniform(300, 700), rng.uniform(6, 14), 0.15)
    if name.startswith("gerb") or name.startswith("jet") or name.startswith("fizzle"):
        return hiss(rng, ms or (900 if name.startswith("fizzle") else 1500), 0.35)
    if name.startswith("baraq"):
        return clicks(rng, 2500, 200)
    if name.startswith("launch") or name.startswith("cardboard"):
        return burst(rng, 700, 120, 0.15)
    # Bangs, breaks, pops and reports.
    return burst(rng, ms or 1500, 250, 0.5)


def write_wav(path, samples):
    frames = bytearray()
    for s in samples:
        frames += struct.pack("<h", max(-32767, min(32767, int(round(s * PEAK)))))
    # The first frame is never silence: the sound is heard from its start.
    if frames[:2] == b"\x00\x00":
        frames[:2] = struct.pack("<h", 1)
    header = b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVEfmt "
    header += struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(frames))
    temporary = path + ".part"
    with open(temporary, "wb") as f:
        f.write(header + bytes(frames))
    os.replace(temporary, path)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    names = []
    for table in argv[2:]:
        for name in names_in(table):
            if name not in names:
                names.append(name)
    if not names:
        sys.stderr.write("gen_sounds.py: the tables name no sounds\n")
        return 1
    for name in names:
        write_wav(os.path.join(folder, name + ".wav"), synthesise(name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
