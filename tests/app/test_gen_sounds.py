#!/usr/bin/env python3
"""The synthesised samples: the sounds folder holds exactly the files the two
sample tables name, each a 16-bit 44.1 kHz WAV that ffprobe reads, starting
at its first frame, with the lengths the repeated plays count on.

Usage: test_gen_sounds.py SOUNDS_FOLDER TABLE...
"""

import json
import os
import re
import struct
import subprocess
import sys

LENGTHS = {"crackle_medium_slow.wav": 0.95, "gerb_high.wav": 1.7, "gerb_thin.wav": 2.2}


def table_names(path):
    names = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.lstrip().startswith("//"):
                continue
            names.update(re.findall(r'"sounds/([^"]+)"', line))
    return names


def main(argv):
    folder, tables = argv[1], argv[2:]
    failures = []
    wanted = set()
    for t in tables:
        names = table_names(t)
        if not names:
            failures.append(f"{t} names no sounds")
        wanted |= names

    present = {n for n in os.listdir(folder) if not n.startswith(".")}
    for n in sorted(wanted - present):
        failures.append(f"missing {n}")
    for n in sorted(present - wanted):
        failures.append(f"not in a table: {n}")
    for n in sorted(wanted & present):
        path = os.path.join(folder, n)
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate,duration",
                                "-of", "json", path], capture_output=True, text=True)
        if probe.returncode != 0:
            failures.append(f"ffprobe cannot read {n}: {probe.stderr.strip()}")
            continue
        stream = json.loads(probe.stdout)["streams"][0]
        if stream.get("codec_name") != "pcm_s16le" or stream.get("sample_rate") != "44100":
            failures.append(f"{n} is {stream}")
        duration = float(stream.get("duration", 0))
        if n in LENGTHS and abs(duration - LENGTHS[n]) > 0.0005:
            failures.append(f"{n} lasts {duration} s, not {LENGTHS[n]}")
        if duration <= 0:
            failures.append(f"{n} is empty")
        with open(path, "rb") as f:
            data = f.read()
        first = struct.unpack("<h", data[44:46])[0] if len(data) >= 46 else 0
        if first == 0:
            failures.append(f"{n} starts with silence")
    for f in failures:
        print(f)
    print(f"{len(wanted)} sounds checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
