#!/usr/bin/env python3
"""The include dependencies between the folders of the sources.

Rule: every `#include "path"` of a source under src/, tests/, bench/ and fuzz/
whose path names a folder of src/ (its first part is a top-level folder of
src/, such as os/, u/ or k/) must be an edge that scripts/layout_dependencies.txt
allows from the including file's folder to the included file's folder. Each
folder belongs to the longest row of the table that holds it (see the table's
own header). A source under tests/, bench/ or fuzz/ counts as part of the
folder it tests: tests/k/files/x.cpp as k/files, bench/x.cpp and fuzz/x.cpp as
app (they may use everything). Includes of anything else (a test helper
beside the file, catch.hpp, generated lists found through the build tree under
their library's name) are no edges between our folders and are not checked
here; system headers are the other check's concern (check_os_headers.py).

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
    rows = {}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            if ':' not in line:
                raise SystemExit(f'{path}:{number}: expected "folder: folders", got {line!r}')
            folder, needs = line.split(':', 1)
            folder = folder.strip()
            if folder in rows:
                raise SystemExit(f'{path}:{number}: {folder} has two rows')
            rows[folder] = set(needs.split())
    return rows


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


def allowed(source_row, target_row, rows):
    if source_row == target_row:
        return True
    needs = rows[source_row]
    if target_row in needs:
        return True
    # A row name/* is reached through needing name/*, or a sub-folder of name.
    return target_row.endswith('/*') and target_row in needs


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
    rows = read_table(table)
    src = os.path.join(root, 'src')
    top_folders = {name for name in os.listdir(src) if os.path.isdir(os.path.join(src, name))}
    problems = []
    checked = 0
    for relative, path in sources(root):
        folder = source_folder(relative)
        source_row = row_of(folder, rows)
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
            elif not allowed(source_row, target_row, rows):
                problems.append(f'{relative}:{number}: {source_row} -> {target_row} is not allowed '
                                f'(include "{included}")')
    return report(problems, f'{len(problems)} include(s) against {os.path.relpath(table, root)}',
                  f'{checked} includes between folders follow {os.path.relpath(table, root)}')


if __name__ == '__main__':
    sys.exit(main())
