#!/usr/bin/env python3
"""The layout checks fail on planted violations, and only on them.

Each case builds a small source tree in a temporary folder, runs one check on
it, and expects its exit status and, for a violation, the offending file and
line (and for the dependency check the refused edge) in what it prints.

Usage: test_layout_checks.py SOURCE_ROOT (os_headers | dependencies | member_placement | format | readme_map)
"""
import os
import shutil
import subprocess
import sys
import tempfile


def plant(root, files):
    for relative, text in files.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)


def run(script, args):
    done = subprocess.run([sys.executable, script] + args, capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def expect(name, status, output, want_status, wanted=(), unwanted=()):
    problems = []
    if status != want_status:
        problems.append(f'exit status {status}, expected {want_status}')
    problems += [f'missing {w!r}' for w in wanted if w not in output]
    problems += [f'unexpected {u!r}' for u in unwanted if u in output]
    if problems:
        print(f'FAIL {name}: ' + '; '.join(problems) + '\n--- output ---\n' + output)
        return 1
    print(f'ok   {name}')
    return 0


def clean_then_planted(script, tree, clean, planted, name, wanted, unwanted):
    """The check passes on the clean files, then fails once the planted ones join them."""
    plant(tree, clean)
    failures = expect('clean tree', *run(script, [tree]), 0)
    plant(tree, planted)
    return failures + expect(name, *run(script, [tree]), 1, wanted, unwanted)


CLEAN_OS = {
    'src/os/os_a.cpp': '#include <unistd.h>\n#include <sys/stat.h>\n',
    'src/k/win32/linux/k_linux_a.cpp': '#include <poll.h>\n#include <termios.h>\n#include <libunwind.h>\n',
    'src/k/win32/linux/k_linux_b.cpp': '#include <elfutils/libdwfl.h>\n',
    'src/k/win32/k_png.cpp': '#include <png.h>\n#include <cxxabi.h>\n',
    'tests/k/t.cpp': '#include <sys/wait.h>\n#include <signal.h>\n#include <libunwind.h>\n',
    'src/u/base/u_a.cpp': '#include <cstdlib>\n#include <csignal>\n#include <cerrno>\n#include <zip.h>\n',
    'src/k/files/k_a.cpp': '// #include <unistd.h> in a comment is no include\n#include "os/os_io.h"\n',
}


PLANTED_OS = {
    'src/k/files/k_bad.cpp': '// A file that reaches the system itself.\n\n#include <sys/stat.h>\n',
    'src/u/base/u_bad.h': '#pragma once\n#include "unistd.h"\n',
    'src/k/win32/k_bad.cpp': '#include <X11/Xlib.h>\n',
    'bench/b.cpp': '#include <cstdio>\n  #  include <stdlib.h>\n',
    'fuzz/f.cpp': '#include <pthread.h>\n',
    'src/k/win32/k_trace.cpp': '#include <png.h>\n#include <libunwind.h>\n',
    'src/os/os_trace.cpp': '#include <unistd.h>\n#include <elfutils/libdwfl.h>\n',
}


def os_headers(root, script):
    with tempfile.TemporaryDirectory() as tree:
        return clean_then_planted(script, tree, CLEAN_OS, PLANTED_OS, 'planted headers',
                                  ['src/k/files/k_bad.cpp:3', 'sys/stat.h', 'src/u/base/u_bad.h:2', 'unistd.h',
                                   'src/k/win32/k_bad.cpp:1', 'bench/b.cpp:2', 'stdlib.h', 'fuzz/f.cpp:1',
                                   'src/k/win32/k_trace.cpp:2', 'src/os/os_trace.cpp:2'],
                                  ['src/os/os_a.cpp', 'k_linux_a.cpp', 'k_linux_b.cpp', 'k_png.cpp', 'tests/k/t.cpp',
                                   'u_a.cpp', 'k_a.cpp', 'bench/b.cpp:1', 'k_trace.cpp:1', 'os_trace.cpp:1'])


CLEAN_DEPENDENCIES = {
    'src/os/os_a.cpp': '#include "os/os_a.h"\n#include <vector>\n',
    'src/os/os_a.h': '#pragma once\n',
    'src/u/base/u_a.cpp': '#include "os/os_a.h"\n#include "u/base/u_a.h"\n',
    'src/u/value/u_v.cpp': '#include "os/os_a.h"\n#include "u/text/u_b.h"\n#include "u/u_generated_list.inc"\n',
    'src/u/text/u_b.h': '#pragma once\n#include "u/base/u_a.h"\n',
    'src/k/files/k_a.cpp': '#include "u/text/u_b.h"\n#include "k/platform/k_b.h"\n#include "local.h"\n',
    'src/k/win32/k_w.cpp': '#include "k/files/k_a.h"\n#include "k/win32/linux/k_linux_a.h"\n',
    'src/k/win32/linux/k_linux_a.cpp': '#include "k/win32/linux/k_linux_a.h"\n#include "os/os_a.h"\n',
    'src/app/main.cpp': '#include "k/win32/k_w.h"\n#include "app/show/s.h"\n#include "app/widgets/v.h"\n',
    'src/app/widgets/v.cpp': '#include "app/main.h"\n#include "k/files/k_a.h"\n',
    'src/app/show/s.cpp': '#include "app/addressing/a.h"\n#include "k/files/k_a.h"\n',
    'tests/u/base/test_u.cpp': '#include "u/base/u_a.h"\n#include "test_support.h"\n',
    'tests/app/test_app.cpp': '#include "k/win32/k_w.h"\n',
    'src/k/dom/k_d.cpp': '#include "k/window/k_win.h"\n#include "k/files/k_a.h"\n',
    'tests/k/platform/test_k_p.cpp': '#include "k/platform/k_b.h"\n#include "k/dom/k_d.h"\n',
}


PLANTED_DEPENDENCIES = {
    'src/u/text/u_bad.cpp': '#include "u/text/u_b.h"\n#include "k/files/k_file.h"\n',
    'src/u/base/u_up.cpp': '#include "u/base/u_a.h"\n#include "u/text/u_b.h"\n',
    'src/k/win32/linux/k_linux_bad.cpp': '#include "u/base/u_log.h"\n',
    'src/os/os_bad.cpp': '\n\n#include "u/base/u_a.h"\n',
    'src/k/files/k_bad.cpp': '#include "k/win32/k_w.h"\n',
    'tests/u/base/test_bad.cpp': '#include "k/platform/k_platform_api.h"\n',
    'src/newthing/n.cpp': '#include "u/base/u_a.h"\n',
    'src/app/addressing/a_bad.cpp': '#include "app/show/s.h"\n',
    'src/k/platform/k_up.cpp': '#include "k/dom/k_d.h"\n',
}


def dependencies(root, script):
    table = os.path.join(root, 'scripts', 'layout_dependencies.txt')
    with tempfile.TemporaryDirectory() as tree:
        copied = os.path.join(tree, 'scripts', 'layout_dependencies.txt')
        os.makedirs(os.path.dirname(copied))
        shutil.copy(table, copied)
        failures = clean_then_planted(script, tree, CLEAN_DEPENDENCIES, PLANTED_DEPENDENCIES, 'planted includes',
                                      ['src/u/text/u_bad.cpp:2: u -> k',
                                       'src/k/win32/linux/k_linux_bad.cpp:1: k/win32/linux -> u',
                                       'src/os/os_bad.cpp:3: os -> u', 'src/k/files/k_bad.cpp:1: k/files -> k/win32',
                                       'src/u/base/u_up.cpp:2: u/base -> u ',
                                       'tests/u/base/test_bad.cpp:1: u -> k/platform',
                                       'src/k/platform/k_up.cpp:1: k/platform -> k/dom', 'src/newthing/n.cpp:1',
                                       'no row', 'src/app/addressing/a_bad.cpp:1: app/addressing -> app/show'],
                                      ['u_bad.cpp:1', 'u_up.cpp:1', 'src/u/base/u_a.cpp', 'u_v.cpp', 'src/app/main',
                                       'src/app/widgets', 'src/app/show', 'k_linux_a.cpp', 'test_u.cpp', 'k_d.cpp',
                                       'test_k_p.cpp', 'allow each other'])
        with open(copied, encoding='utf-8') as f:
            two_way = f.read().replace('k/platform: u os', 'k/platform: k/text/two_way u os')
        with open(copied, 'w', encoding='utf-8') as f:
            f.write(two_way + 'k/text/two_way: k/platform\n')
        status, output = run(script, [tree])
        failures += expect('rows that allow each other', status, output, 1,
                           ['k/platform and k/text/two_way allow each other'])
    return failures


CLEAN_MEMBERS = {
    'src/k/files/k_file.h': ('#pragma once\nnamespace K {\nclass K_file {\n public:\n  int read();\n'
                             '  struct Part {\n    int size();\n  };\n  static const int kMax;\n};\n}\n'
                             'struct K_fileStats;\n'),
    'src/k/files/k_file.cpp': ('#include "k/files/k_file.h"\n// int K_file::inAComment() {}\n'
                               'int K_file::read() { return 0; }\nint K_file::Part::size() { return 1; }\n'
                               'const int K_file::kMax = 3;\n'),
    'src/k/files/k_file_text.cpp': 'K_file::K_file() {}\nK_file::~K_file() {}\n',
    'src/k/text/k_names.cpp': ('static int local() {\n  return K_file::kMax + K_file::Part().size();\n}\n'
                               'const char* s = "K_file::read()";\nint x = K_file::kMax;\n'),
    'src/k/text/k_local.cpp': 'class Local {\n  int f();\n};\nint Local::f() { return 0; }\n',
}


PLANTED_MEMBERS = {
    'src/k/platform/k_platform_files.cpp': ('#include "k/files/k_file.h"\n\n'
                                            'int K_file::read() { return 1; }\n'
                                            'bool operator==(int a, int b);\n'
                                            'int K_file::Part::size() { return 2; }\n'),
    'src/k/dom/k_dom_files.cpp': '\nK_file::~K_file() {}\nconst int K_file::kMax = 4;\n',
    'src/k/table/k_file.h': '#pragma once\nclass K_file final : public Base {\n};\n',
}


def member_placement(root, script):
    with tempfile.TemporaryDirectory() as tree:
        return clean_then_planted(script, tree, CLEAN_MEMBERS, PLANTED_MEMBERS, 'planted definitions',
                                  ['src/k/platform/k_platform_files.cpp:3: K_file::read',
                                   'src/k/platform/k_platform_files.cpp:5: K_file::Part::size',
                                   'src/k/dom/k_dom_files.cpp:2: K_file::~K_file',
                                   'src/k/dom/k_dom_files.cpp:3: K_file::kMax', 'class K_file is declared again'],
                                  ['k_file.cpp', 'k_file_text.cpp', 'k_names.cpp', 'k_local.cpp', 'operator==',
                                   'K_fileStats'])


CLEAN_FORMAT = {
    'src/u/base/u_a.cpp': 'int f(int x) { return x + 1; }\n',
    'src/u/base/u_table.h': ('#pragma once\n// clang-format off\nconstexpr int kTable[] = {\n'
                             '  1,    2,\n  30,  40,\n};\n// clang-format on\n'),
}

PLANTED_FORMAT = {
    'src/k/files/k_bad.cpp': 'int f(int x) { return x + 1; }\nint  g( int y ){return y;}\n',
    'tests/k/test_bad.h': '#pragma once\nstruct S { int a;int b; };\n',
}


def format_check(root, script):
    with tempfile.TemporaryDirectory() as tree:
        shutil.copy(os.path.join(root, '.clang-format'), os.path.join(tree, '.clang-format'))
        return clean_then_planted(script, tree, CLEAN_FORMAT, PLANTED_FORMAT, 'planted layout',
                                  ['src/k/files/k_bad.cpp:2', 'tests/k/test_bad.h:2'], ['u_a.cpp', 'u_table.h'])


def readme(map_words, after_words=0):
    """A README whose Key files section holds map_words words: its heading (3), a sub-section's heading (2) and
    the rest in the text; after_words more follow the next section's heading."""
    body = ' '.join(f'w{i}' for i in range(map_words - 5))
    after = ' '.join(f'x{i}' for i in range(after_words))
    return f'# Project\n\nIntro words here.\n\n## Key files\n\n{body}\n\n### Layers\n\n## Next\n\n{after}\n'


def readme_map(root, script):
    failures = 0
    with tempfile.TemporaryDirectory() as tree:
        # At the limit it passes, whatever follows the next section's heading.
        failures += clean_then_planted(script, tree, {'README.md': readme(700, after_words=5000)},
                                       {'README.md': readme(701)}, 'a map one word over the limit',
                                       ['701 words', 'more than 700'], [])
    with tempfile.TemporaryDirectory() as tree:
        plant(tree, {'README.md': '# Project\n\n## Other\n\nwords\n'})
        failures += expect('a README without the map', *run(script, [tree]), 1, ['no "## Key files" section'])
    with tempfile.TemporaryDirectory() as tree:
        failures += expect('no README at all', *run(script, [tree]), 1, ['README.md: cannot be read'])
    return failures


CHECKS = {
    'os_headers': ('check_os_headers.py', os_headers),
    'dependencies': ('check_layout_dependencies.py', dependencies),
    'member_placement': ('check_member_placement.py', member_placement),
    'format': ('check_format.py', format_check),
    'readme_map': ('check_readme_map.py', readme_map),
}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CHECKS:
        raise SystemExit(__doc__)
    root = os.path.abspath(sys.argv[1])
    name, check = CHECKS[sys.argv[2]]
    return 1 if check(root, os.path.join(root, 'scripts', name)) else 0


if __name__ == '__main__':
    sys.exit(main())
