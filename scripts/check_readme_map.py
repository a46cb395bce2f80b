#!/usr/bin/env python3
"""The top README's "Key files" section stays a map.

Rule: the section of README.md that runs from its "## Key files" heading to
the next "## " heading holds at most LIMIT words (words as wc -w counts them:
runs of characters between white space, the heading and Markdown marks
included). The section names each folder in a line or two and says how the
folders depend on each other; what a folder holds file by file belongs in the
folder's own README.md and in each file's opening comment, where it is read
next to the code it describes and changes with it. A map that grows past the
limit is an inventory again, and nobody reads it through to the end.

A README without the section fails too: the map is where a newcomer starts.

Usage: check_readme_map.py SOURCE_ROOT
"""
import os
import sys

LIMIT = 700
HEADING = '## Key files'


def section(text):
    """The section's lines, from its heading to the next '## ' heading; None without one."""
    lines = text.splitlines()
    for start, line in enumerate(lines):
        if line.rstrip() == HEADING:
            end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith('## ')), len(lines))
            return lines[start:end]
    return None


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    path = os.path.join(os.path.abspath(sys.argv[1]), 'README.md')
    try:
        with open(path, encoding='utf-8') as f:
            text = f.read()
    except OSError as e:
        print(f'README.md: cannot be read ({e.strerror})')
        return 1
    lines = section(text)
    if lines is None:
        print(f'README.md: no "{HEADING}" section')
        return 1
    words = sum(len(line.split()) for line in lines)
    if words > LIMIT:
        print(f'README.md: the "{HEADING}" section has {words} words, more than {LIMIT}: keep it a map, one '
              f'line or two a folder, and move what a folder holds into its own README.md')
        return 1
    print(f'README.md: the "{HEADING}" section has {words} words (at most {LIMIT})')
    return 0


if __name__ == '__main__':
    sys.exit(main())
