"""The sources the layout checks read, and how they report.

Both checks walk the same trees in the same order (sorted, so their output is
stable between runs and machines) and end the same way: every problem on a line
of its own, then one summary line, and exit status 1 when there was any.
"""

import os

SCANNED = ('src', 'tests', 'bench', 'fuzz')
SOURCE_SUFFIXES = ('.c', '.cc', '.cpp', '.h', '.hpp', '.inc')


def sources(root):
    """Yields (relative path with '/', absolute path) of every C or C++ source."""
    for top in SCANNED:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(dirpath, name)
                    yield os.path.relpath(path, root).replace(os.sep, '/'), path


def numbered_lines(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        yield from enumerate(f, 1)


def report(problems, failed_summary, passed_summary):
    for problem in problems:
        print(problem)
    print(failed_summary if problems else passed_summary)
    return 1 if problems else 0
