#!/usr/bin/env python3
"""The view image generator on tables it must refuse: a button whose stem has
no key colour, and tables that name no image. Each ends with a message and
a failing status, and leaves no file (whole or partial) in the output folder.
On the real tables it writes every file they name, and a second run writes
the same bytes.

Usage: test_gen_view_images.py GENERATOR KEYS_TABLE IMAGE_TABLE... SCRATCH
"""

import os
import shutil
import subprocess
import sys


def run(generator, folder, keys, tables):
    return subprocess.run([sys.executable, generator, folder, keys] + tables, capture_output=True, text=True)


def main(argv):
    generator, keys, tables, scratch = argv[1], argv[2], argv[3:-1], argv[-1]
    failures = []
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)

    bad_table = os.path.join(scratch, "bad_table.txt")
    with open(bad_table, "w", encoding="utf-8") as f:
        f.write('// A button nobody gave a colour.\n[[0 "mystery_button.png" 21]]\n')
    empty_table = os.path.join(scratch, "empty_table.txt")
    with open(empty_table, "w", encoding="utf-8") as f:
        f.write("// Nothing here.\n[]\n")
    for name, table, message in (("unknown stem", bad_table, "no key colour for 'mystery_button'"),
                                 ("no names", empty_table, "the tables name no images")):
        out = os.path.join(scratch, name.replace(" ", "_"))
        result = run(generator, out, keys, [table])
        if result.returncode == 0:
            failures.append(f"{name}: the generator answered success")
        if message not in result.stderr:
            failures.append(f"{name}: no message {message!r} in {result.stderr!r}")
        if os.path.isdir(out) and os.listdir(out):
            failures.append(f"{name}: files were left: {sorted(os.listdir(out))}")

    out = os.path.join(scratch, "real")
    first = run(generator, out, keys, tables)
    if first.returncode != 0:
        failures.append(f"the real tables failed: {first.stderr}")
    else:
        written = {n: open(os.path.join(out, n), "rb").read() for n in os.listdir(out)}
        if len(written) != 80 or any(n.endswith(".part") for n in written):
            failures.append(f"the real tables gave {len(written)} files: {sorted(written)}")
        second = run(generator, out, keys, tables)
        again = {n: open(os.path.join(out, n), "rb").read() for n in os.listdir(out)}
        if second.returncode != 0 or again != written:
            failures.append("a second run wrote other bytes")

    shutil.rmtree(scratch, ignore_errors=True)
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
