#!/usr/bin/env python3
"""Operating-system headers only where the operating system is reached.

Rule: a source under src/, bench/ or fuzz/ includes an operating-system header
only when it lies in one of ALLOWED below: src/os/ (the layer every library
reaches the system through) and src/k/win32/linux/ (the desktop session's own
calls: terminal, run-loop wait, timers, later the display). tests/ is allowed
as a whole: tests drive the system from outside, as another program would
(fork a child to watch it abort, hold a lock from a second descriptor, serve
HTTP on a local socket, lower a resource limit), and none of that belongs in
the product's os layer.

An operating-system header is one of the POSIX and Linux headers in OS_HEADERS
or under a folder in OS_FOLDERS (sys/, linux/, netinet/, X11/ ...), in <...> or
"..." form. The C++ standard library, <cname> headers included (<cerrno>,
<csignal>, <ctime>, <cstdlib>), is the language's and allowed everywhere:
error numbers are part of the os layer's interface. The C spellings
<signal.h>, <time.h>, <stdlib.h> and <stdio.h> are refused: glibc declares
system calls in them (kill, nanosleep, mkstemp, fileno), and writing the C
spelling in this C++ tree is the mark of reaching for those. The check goes by
header name: a system call declared through a standard header (glibc's
<cstdlib> declares mkstemp too) is not seen here and is kept out by review.
Libraries that are not the operating system (zip.h, zlib.h, sqlite3.h,
curl/, xlsxwriter.h, glm/, ODBC's sql.h and sqlext.h, png.h, jpeglib.h and
jerror.h, tiffio.h, the compiler's cpuid.h and cxxabi.h) are allowed: they
work on memory they are handed and reach no system service of their own.

Two libraries are not the operating system either, but reach into this
process the way only the desktop session's own layer may: libunwind walks
stacks from signal contexts, libdw (elfutils/) reads the running program's
modules and debug information. LINUX_LAYER_LIBRARIES keeps them in
src/k/win32/linux/ (and tests/): stack traces elsewhere go through that
layer, so a second unwinder or symbol reader cannot grow beside it.

Usage: check_os_headers.py SOURCE_ROOT
Prints file:line: header for each refused include; exits 1 when there is any.
"""
import os
import re
import sys

from layout_sources import numbered_lines, report, sources

ALLOWED = ('src/os/', 'src/k/win32/linux/', 'tests/')

OS_HEADERS = {
    # POSIX
    'aio.h', 'cpio.h', 'dirent.h', 'dlfcn.h', 'fcntl.h', 'fmtmsg.h', 'fnmatch.h', 'ftw.h', 'glob.h', 'grp.h',
    'iconv.h', 'langinfo.h', 'libgen.h', 'monetary.h', 'mqueue.h', 'ndbm.h', 'netdb.h', 'nl_types.h', 'poll.h',
    'pthread.h', 'pwd.h', 'regex.h', 'sched.h', 'search.h', 'semaphore.h', 'spawn.h', 'strings.h', 'stropts.h',
    'syslog.h', 'tar.h', 'termios.h', 'trace.h', 'ulimit.h', 'unistd.h', 'utime.h', 'utmp.h', 'utmpx.h',
    'wordexp.h',
    # Linux and glibc
    'alloca.h', 'elf.h', 'endian.h', 'err.h', 'error.h', 'execinfo.h', 'features.h', 'getopt.h', 'ifaddrs.h',
    'link.h', 'malloc.h', 'mntent.h', 'paths.h', 'pty.h', 'shadow.h', 'ucontext.h', 'values.h',
    # The C spellings whose glibc versions declare system calls
    'signal.h', 'time.h', 'stdlib.h', 'stdio.h',
    # The display
    'GL/glx.h', 'EGL/egl.h',
}
LINUX_LAYER = ('src/k/win32/linux/', 'tests/')
LINUX_LAYER_LIBRARIES = {'libunwind.h', 'libunwind-x86_64.h', 'unwind.h', 'elfutils/libdw.h',
                         'elfutils/libdwfl.h', 'elfutils/libdwelf.h', 'libelf.h', 'gelf.h'}

OS_FOLDERS = ('sys/', 'linux/', 'asm/', 'bits/', 'net/', 'netinet/', 'arpa/', 'X11/', 'xcb/', 'wayland-',
              'xkbcommon/', 'security/', 'gnu/')

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def is_os_header(name):
    return name in OS_HEADERS or name.startswith(OS_FOLDERS)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    root = os.path.abspath(sys.argv[1])
    problems = []
    scanned = 0
    for relative, path in sources(root):
        scanned += 1
        os_allowed = relative.startswith(ALLOWED)
        layer_allowed = relative.startswith(LINUX_LAYER)
        if os_allowed and layer_allowed:
            continue
        for number, line in numbered_lines(path):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(2)
            if not os_allowed and is_os_header(header):
                problems.append(f'{relative}:{number}: <{header}> is an operating-system '
                                f'header: use src/os (allowed only in {", ".join(ALLOWED)})')
            elif not layer_allowed and header in LINUX_LAYER_LIBRARIES:
                problems.append(f'{relative}:{number}: <{header}> reads this process\'s stacks or '
                                f'debug information: use src/k/win32/linux '
                                f'(allowed only in {", ".join(LINUX_LAYER)})')
    return report(problems, f'{len(problems)} operating-system include(s) outside {", ".join(ALLOWED)}',
                  f'{scanned} sources: operating-system headers only in {", ".join(ALLOWED)}')


if __name__ == '__main__':
    sys.exit(main())
