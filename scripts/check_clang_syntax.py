#!/usr/bin/env python3
"""Compiles the product sources with clang, syntax only.

The fuzz build is made with clang, and the everyday build with g++: what
g++ takes and clang refuses (parenthesised aggregate initialisation, a
narrowing in a braced list) would otherwise only show when someone builds
the fuzzers. Each source under src/ (and the sources generated into the
build folder's src/; the C++ ones) is compiled with its own flags from
compile_commands.json, with clang++ in place of the compiler and
-fsyntax-only in place of the output; warnings are left out (the fuzz build
does not make them errors, and clang's set is not g++'s), errors fail.

The fuzz targets (fuzz/*.cpp) and the test doubles they are built with
(tests/app/show/, the sources there that are no test_*.cpp) are checked as
well: the doubles with their own flags, the targets, which the everyday
build does not compile, with the flags of the first double (its folders
reach every library) and the doubles' folder to include from.

Usage: check_clang_syntax.py COMPILE_COMMANDS SOURCE_ROOT [CLANG] [JOBS]

Exits 77 (CTest's skip) when there is no clang.
"""
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys
import time


def clang_command(entry, clang):
    """The entry's command for clang, syntax only, without warnings."""
    words = entry['arguments'] if 'arguments' in entry else shlex.split(entry['command'])
    out = [clang]
    skip = False
    for word in words[1:]:
        if skip:
            skip = False
            continue
        if word in ('-o', '-c'):
            skip = word == '-o'
            continue
        if (word.startswith('-W') and not word.startswith('-Wl,')) or word in ('-w', '-g'):
            continue
        out.append(word)
    # The source is the last word that is no option (it follows -c).
    if entry['file'] not in out:
        out.append(entry['file'])
    return out + ['-fsyntax-only', '-w']


def product_sources(entries, root, build):
    roots = [os.path.join(root, 'src') + os.sep, os.path.join(build, 'src') + os.sep]
    return [e for e in entries if any(os.path.abspath(e['file']).startswith(r) for r in roots) and
            e['file'].endswith(('.cpp', '.cc', '.cxx'))]


def fuzz_sources(entries, root):
    """The doubles of tests/app/show/ the fuzz targets build with, once each, and
    entries made for fuzz/*.cpp from the first double's."""
    doubles_dir = os.path.join(root, 'tests', 'app', 'show')
    doubles, seen = [], set()
    for e in entries:
        path = os.path.abspath(e['file'])
        name = os.path.basename(path)
        if os.path.dirname(path) == doubles_dir and not name.startswith('test_') and name.endswith('.cpp') and \
                path not in seen:
            seen.add(path)
            doubles.append(e)
    fuzz_dir = os.path.join(root, 'fuzz')
    targets = sorted(os.path.join(fuzz_dir, n) for n in os.listdir(fuzz_dir)
                     if n.endswith('.cpp')) if os.path.isdir(fuzz_dir) else []
    if not doubles:
        return [], targets
    model = doubles[0]
    words = model['arguments'] if 'arguments' in model else shlex.split(model['command'])
    made = []
    for target in targets:
        args = [w if os.path.abspath(os.path.join(model['directory'], w)) != os.path.abspath(model['file']) else target
                for w in words]
        if target not in args:
            args.append(target)
        args.insert(1, '-I' + doubles_dir)
        made.append({'directory': model['directory'], 'file': target, 'arguments': args})
    return doubles + made, []


def check(entry, clang):
    done = subprocess.run(clang_command(entry, clang), cwd=entry['directory'], capture_output=True, text=True)
    return entry['file'], done.returncode, done.stderr


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    commands, root = sys.argv[1], os.path.abspath(sys.argv[2])
    clang = sys.argv[3] if len(sys.argv) > 3 and sys.argv[3] else shutil.which('clang++')
    jobs = int(sys.argv[4]) if len(sys.argv) > 4 else 4
    if not clang or not shutil.which(clang):
        print('no clang++: skipped')
        return 77
    with open(commands) as f:
        entries = json.load(f)
    build = os.path.dirname(os.path.abspath(commands))
    sources = product_sources(entries, root, build)
    if not sources:
        print('no product sources in %s' % commands)
        return 1
    fuzz, unchecked = fuzz_sources(entries, root)
    if unchecked:
        print('no flags for the fuzz targets: no double of tests/app/show/ in %s' % commands)
        return 1
    sources += fuzz
    start = time.monotonic()
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for path, status, err in pool.map(lambda e: check(e, clang), sources):
            if status != 0:
                failed.append(path)
                print('FAILED  %s\n%s' % (os.path.relpath(path, root), err))
    seconds = time.monotonic() - start
    print('%d of %d sources compile with %s (%.0f s, %d at a time)' %
          (len(sources) - len(failed), len(sources), os.path.basename(clang), seconds, jobs))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
