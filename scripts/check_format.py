#!/usr/bin/env python3
"""Every C++ source is laid out as .clang-format says.

Rule: clang-format with the committed style (.clang-format at the root), as a
dry run, changes nothing in any C or C++ source under src/, tests/, bench/ and
fuzz/. Hand-laid tables are fenced with "// clang-format off" and
"// clang-format on", which clang-format itself honours.

The style is judged by Debian 12's clang-format 14 (scripts/debian-packages.txt
installs it): another version lays out some constructs otherwise, so the check
names the version it ran.

Usage: check_format.py SOURCE_ROOT
Prints one line per file that differs (with clang-format's first complaint)
and exits 1 when there is any, 0 otherwise; 2 when clang-format is missing.
"""
import os
import re
import shutil
import subprocess
import sys

from layout_sources import report, sources

CANDIDATES = ('clang-format-14', 'clang-format')
BATCH = 200
WARNING = re.compile(r'^(.*?):(\d+):\d+: (?:warning|error): (.*)$')


def find_clang_format():
    for name in CANDIDATES:
        path = shutil.which(name)
        if path:
            return path
    return None


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    root = os.path.abspath(sys.argv[1])
    tool = find_clang_format()
    if not tool:
        print('clang-format is not installed (scripts/setup installs it)')
        return 2
    version = subprocess.run([tool, '--version'], capture_output=True, text=True).stdout.strip()
    paths = list(sources(root))
    first = {}
    for start in range(0, len(paths), BATCH):
        batch = paths[start:start + BATCH]
        done = subprocess.run([tool, '--dry-run', '--style=file', '--ferror-limit=1'] + [p for _, p in batch],
                              capture_output=True, text=True, cwd=root)
        by_path = {p: rel for rel, p in batch}
        for line in done.stderr.splitlines():
            m = WARNING.match(line)
            if m and m.group(1) in by_path and m.group(1) not in first:
                first[m.group(1)] = f'{by_path[m.group(1)]}:{m.group(2)}: {m.group(3)}'
    problems = [first[p] for _, p in paths if p in first]
    return report(problems, f'{len(problems)} of {len(paths)} sources differ from .clang-format ({version}); '
                  'clang-format -i fixes them', f'{len(paths)} sources as .clang-format lays them out ({version})')


if __name__ == '__main__':
    sys.exit(main())
