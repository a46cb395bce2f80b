#!/usr/bin/env python3
"""The include dependencies between the folders of the sources.

Rule: every `#include "path"` of a source under src/, tests/, bench/ and fuzz/
whose path names a folder of src/ (its first part is a top-level folder of
src/, such as os/, u/ or k/) must be an edge that scripts/layout_dependencies.txt
allows from the including file's folder to the included file's folder. Each
folder belongs to the longest row of the table that holds it (see the table's
own header).

The table's `libraries:` line names the folders that are libraries of their
own; every other row is a concern folder of the library that holds it (k/files
of k, app/show of app, k/win32/crash of k/win32). A library named in a row's
list allows all of that library, its concern folders included; a concern folder
named allows just that folder. A library's own row sees all of itself: the
library's root and its tests lean on every concern folder. A source under
tests/ counts as part of the library it tests (tests/k/files/x.cpp as k,
tests/k/win32/x.cpp as k/win32); bench/ and fuzz/ count as app (they may use
everything).

Includes of anything else (a test helper beside the file, catch.hpp, generated
lists found through the build tree under their library's name) are no edges
between our folders and are not checked here; system headers are the other
check's concern (check_os_headers.py).

The table itself must go one way: two rows that allow each other are reported,
since two folders that include each other are one folder in two places.

Usage: check_layout_dependencies.py SOURCE_ROOT [TABLE]
Prints one line per refused include (file:line: folder -> folder (include))
and exits 1 when there is any, 0 otherwise.
"""
import os
import re
import sys

from layout_sources import numbered_lines, report, sources

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_table(path):
    """The rows of the table, and the set of libraries its `libraries:` line names."""
    rows = {}
    libraries = set()
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            if ':' not in line:
                raise SystemExit(f'{path}:{number}: expected "folder: folders", got {line!r}')
            folder, needs = line.split(':', 1)
            folder = folder.strip()
            if folder == 'libraries':
                libraries.update(needs.split())
                continue
            if folder in rows:
                raise SystemExit(f'{path}:{number}: {folder} has two rows')
            rows[folder] = set(needs.split())
    for library in sorted(libraries - set(rows)):
        raise SystemExit(f'{path}: library {library} has no row')
    return rows, libraries


def row_of(folder, rows):
    """The row a folder (a path below src/) belongs to, or None."""
    parts = folder.split('/') if folder else []
    for n in range(len(parts), 0, -1):
        prefix = '/'.join(parts[:n])
        if prefix in rows:
            return prefix
        # name/* holds the sub-folders of name that have no row of their own.
        parent = '/'.join(parts[:n - 1])
        if n > 1 and parent + '/*' in rows:
            return parent + '/*'
    return None


def library_of(row, libraries):
    """The library a row belongs to: the longest library that holds it."""
    parts = row.rstrip('/*').split('/')
    for n in range(len(parts), 0, -1):
        prefix = '/'.join(parts[:n])
        if prefix in libraries:
            return prefix
    return row


def allowed(source_row, target_row, rows, libraries):
    if source_row == target_row:
        return True
    target_library = library_of(target_row, libraries)
    if source_row in libraries and target_library == source_row:
        return True
    # A row named (name/* included) allows just itself; a library named allows
    # all of it. A row no library holds is its own library_of, so the second
    # test covers it only when the first already did.
    needs = rows[source_row]
    return target_row in needs or target_library in needs


def two_way_pairs(rows, libraries):
    """Pairs of rows that allow each other, as problem lines."""
    names = sorted(rows)
    return [f'{a} and {b} allow each other: one of the two must go'
            for i, a in enumerate(names) for b in names[i + 1:]
            if allowed(a, b, rows, libraries) and allowed(b, a, rows, libraries)]


def source_folder(relative):
    """The folder below src/ a source file counts as part of."""
    parts = relative.split('/')
    top, folder = parts[0], '/'.join(parts[1:-1])
    if top == 'src':
        return folder
    if top == 'tests':
        return folder if folder else 'app'
    return 'app'  # bench/, fuzz/


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    root = os.path.abspath(sys.argv[1])
    table = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, 'scripts', 'layout_dependencies.txt')
    rows, libraries = read_table(table)
    src = os.path.join(root, 'src')
    top_folders = {name for name in os.listdir(src) if os.path.isdir(os.path.join(src, name))}
    problems = two_way_pairs(rows, libraries)
    checked = 0
    for relative, path in sources(root):
        folder = source_folder(relative)
        source_row = row_of(folder, rows)
        if source_row is not None and not relative.startswith('src/'):
            source_row = library_of(source_row, libraries)  # a test counts as the library it tests
        for number, line in numbered_lines(path):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(1)
            if '/' not in included or included.split('/')[0] not in top_folders:
                continue
            checked += 1
            target = included.rsplit('/', 1)[0]
            target_row = row_of(target, rows)
            if source_row is None:
                problems.append(f'{relative}:{number}: folder {folder or "."} has no row in the table '
                                f'(include "{included}")')
            elif target_row is None:
                problems.append(f'{relative}:{number}: {source_row} -> {target}: '
                                f'{target} has no row in the table (include "{included}")')
            elif not allowed(source_row, target_row, rows, libraries):
                problems.append(f'{relative}:{number}: {source_row} -> {target_row} is not allowed '
                                f'(include "{included}")')
    return report(problems, f'{len(problems)} problem(s) against {os.path.relpath(table, root)}',
                  f'{checked} includes between folders follow {os.path.relpath(table, root)}')


if __name__ == '__main__':
    sys.exit(main())
