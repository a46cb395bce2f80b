#!/usr/bin/env python3
"""A class's members are defined in the class's own folder.

Rule: an out-of-class definition `Class::member` (a function, a constructor or
destructor, an operator, a static data member) in a source under src/ lies in
the folder of the header that declares Class. A member written in another
folder is a link-time edge the include check cannot see: the folder that
defines it needs the class's library, and the class's library cannot be read
without it. A group of members that wants a file elsewhere is a type, or a
namespace of free functions, with a header of its own there.

A second rule keeps one type in one home: a class declared (with a body) at
namespace scope in two headers is reported, since two declarations of one name
in one program are one definition too many.

Classes are found in headers under src/: `class Name {` or `struct Name ... {`
at namespace scope (nested classes belong to their outer class). A qualified
definition is a line that starts at the first column with a declaration whose
name is qualified by such a class (`int K_file::read(`, `K_file::K_file(`,
`const U_val U_map::kEmpty =`). Classes declared only in a .cpp are that
file's own and are not checked.

Usage: check_member_placement.py SOURCE_ROOT
Prints file:line: Class::member and the class's header for each misplaced
definition, and exits 1 when there is any, 0 otherwise.
"""
import os
import re
import sys

from layout_sources import report, sources

CLASS = re.compile(r'^\s*(?:template\s*<.*>\s*)?(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(?:alignas\([^)]*\)\s*)?'
                   r'([A-Za-z_]\w*)(?!\s*::)\s*(?:final\s*)?(?::[^;{]*)?(\{|$)')
NAMESPACE = re.compile(r'^\s*(?:inline\s+)?namespace\b[^;{]*\{|^\s*extern\s+"C\+*"\s*\{')
DEFINITION = re.compile(r'^(?![\s#])(?!return\b)(?:[^=;(){}"\']*?[\s*&>])?((?:[A-Za-z_]\w*(?:<[^<>;]*>)?::)+)'
                        r'(~?[A-Za-z_]\w*|operator\s*(?:\(\)|[^\s(]+))\s*(?:\(|=|\{|\[|;)')


def code_lines(path):
    """The lines of a source with comments and string literals blanked."""
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    text = re.sub(r'R"(\w*)\(.*?\)\1"', lambda m: '""' + '\n' * m.group(0).count('\n'), text, flags=re.S)
    lines = []
    for line in text.split('\n'):
        line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
        line = re.sub(r"'(?:\\.|[^'\\])*'", "''", line)
        lines.append(re.sub(r'//.*$', '', line))
    return lines


def declared_classes(lines):
    """Names of the classes a header's code lines declare with a body at namespace scope."""
    names = []
    stack = []  # one entry per open brace: True when it opens a namespace
    pending = None
    for line in lines:
        m = CLASS.match(line)
        opens_namespace = bool(NAMESPACE.match(line))
        if m and all(stack) and not line.lstrip().startswith('friend') and not re.search(r'\)\s*;', line):
            if m.group(2) == '{':
                names.append(m.group(1))
            else:
                pending = m.group(1)
        for ch in line:
            if ch == '{':
                if pending and all(stack):
                    names.append(pending)
                pending = None
                stack.append(opens_namespace)
                opens_namespace = False
            elif ch == '}':
                if stack:
                    stack.pop()
            elif ch == ';':
                pending = None
    return names


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    root = os.path.abspath(sys.argv[1])
    # Each source read once: the headers serve both the class search and the
    # definition search.
    product = [(rel, code_lines(path)) for rel, path in sources(root) if rel.startswith('src/')]
    homes = {}
    for rel, lines in product:
        if rel.endswith(('.h', '.hpp')):
            for name in declared_classes(lines):
                homes.setdefault(name, []).append(rel)
    problems = []
    for name, headers in sorted(homes.items()):
        if len(set(headers)) > 1:
            problems.append(f'{headers[1]}: class {name} is declared again (first in {headers[0]})')
    for rel, lines in product:
        folder = os.path.dirname(rel)
        for number, line in enumerate(lines, 1):
            m = DEFINITION.match(line)
            if not m:
                continue
            qualifiers = [q for q in re.sub(r'<[^<>;]*>', '', m.group(1)).split('::') if q]
            owner = next((q for q in qualifiers if q in homes), None)
            if owner is None:
                continue
            if not any(os.path.dirname(h) == folder for h in homes[owner]):
                where = ' or '.join(sorted(set(homes[owner])))
                problems.append(f'{rel}:{number}: {"::".join(qualifiers)}::{m.group(2)} is defined away from '
                                f'its class ({where})')
    return report(problems, f'{len(problems)} definitions away from their class',
                  'every member is defined in its class\'s folder')


if __name__ == '__main__':
    sys.exit(main())
