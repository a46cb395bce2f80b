#!/usr/bin/env python3
"""Time per MiB of one long line given to the console program.

  bench/long_lines.py build/corvel3d-console [RUNS]

Piped: a text literal of 1 MiB (read) and of 50 MB (refused) on standard input,
then [+ 2 2]. Terminal: the same 1 MiB line typed at once into a
pseudo-terminal, as a paste arrives, then Enter and [+ 2 2]. Each figure is
the best of RUNS runs less the time of the same run without the long line
(the program's start and end), divided by the line's size in MiB: the wall
time, and the processor time of the program (user and system), which a
loaded machine changes less.
"""
import os
import pty
import resource
import select
import subprocess
import sys
import tempfile
import time

MIB = 1 << 20


def environment(user_dir):
    env = dict(os.environ)
    env["CORVEL3D_USER_DIR"] = user_dir
    env["CORVEL3D_API_BASE"] = "http://127.0.0.1:9"  # nothing listens there
    return env


def text_line(size):
    """A text literal of size bytes in all, quotes included."""
    return b'"' + b"a" * (size - 2) + b'"'


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def piped_seconds(program, env, line):
    """(wall, processor) seconds of one run."""
    data = (line + b"\n" if line else b"") + b"[+ 2 2]\n"
    cpu = children_cpu()
    start = time.monotonic()
    run = subprocess.run([program, "console"], input=data, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, env=env, check=False)
    seconds = time.monotonic() - start
    if run.returncode != 0 or b"\n4\n" not in run.stdout:
        sys.exit("piped run failed (status %d)" % run.returncode)
    return seconds, children_cpu() - cpu


class Terminal:
    """The program on a pseudo-terminal; out holds what it has written."""

    def __init__(self, program, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(program, [program, "console"], env)
        self.out = bytearray()

    def drain(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            self.out += os.read(self.fd, 1 << 16)
        except OSError:
            return False
        return True

    def wait_for(self, text, start=0, limit=900):
        deadline = time.monotonic() + limit
        while self.out.find(text, start) < 0:
            if time.monotonic() > deadline:
                sys.exit("terminal run: no %r" % text)
            self.drain(0.1)

    def type(self, data):
        """Writes all of data, reading the echo meanwhile so neither side blocks."""
        at = 0
        while at < len(data):
            _, writable, _ = select.select([], [self.fd], [], 0.05)
            if writable:
                at += os.write(self.fd, data[at:at + 4096])
            while self.drain(0):
                pass

    def close(self):
        """The program's processor seconds."""
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        _, _, usage = os.wait4(self.pid, 0)
        os.close(self.fd)
        return usage.ru_utime + usage.ru_stime


def terminal_seconds(program, env, line):
    """(wall, processor) seconds from the paste to the answer of [+ 2 2]."""
    term = Terminal(program, env)
    seconds = None
    try:
        term.wait_for(b"> ")
        start = time.monotonic()
        term.type(line + b"\r")
        mark = len(term.out)
        term.type(b"[+ 2 2]\r")
        term.wait_for(b"\n4\r\n", mark)
        seconds = time.monotonic() - start
    finally:
        cpu = term.close()
    return seconds, cpu


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with tempfile.TemporaryDirectory() as user_dir:
        env = environment(user_dir)
        cases = [
            ("piped, 1 MiB line (read)", piped_seconds, MIB),
            ("piped, 50 MB line (refused)", piped_seconds, 50 * 1000 * 1000),
            ("terminal paste, 1 MiB less 16 bytes (read)", terminal_seconds, MIB - 16),
        ]
        for name, measure, size in cases:
            bases = [measure(program, env, b"") for _ in range(runs)]
            bests = [measure(program, env, text_line(size)) for _ in range(runs)]
            mib = size / MIB
            wall = (min(b[0] for b in bests) - min(b[0] for b in bases)) / mib
            cpu = (min(b[1] for b in bests) - min(b[1] for b in bases)) / mib
            print("%-45s %8.3f s per MiB wall, %8.3f s per MiB processor "
                  "(runs with the line: %s s wall)" %
                  (name, wall, cpu, " ".join("%.2f" % b[0] for b in bests)), flush=True)


if __name__ == "__main__":
    main()
