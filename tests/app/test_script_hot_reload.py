#!/usr/bin/env python3
"""The script-function file reloaded in a running console program.

Usage: test_script_hot_reload.py CONSOLE_PROGRAM SCRATCH_FOLDER

A copy of the console program in an application folder of its own (k_sig
and kml/vey_script_functions.us) runs its read-eval-print loop on a pipe.
A new definition saved into the file is logged as a change and seen by the
next command; a file saved with a syntax error, or half written, is logged
as not evaluated and the earlier definition keeps working.
"""
import os
import shutil
import subprocess
import sys
import threading
import time

failures = []
passes = []
FUNCTIONS = 'kml/vey_script_functions.us'


def check(condition, what):
    print(('ok      ' if condition else 'FAILED  ') + what)
    (passes if condition else failures).append(what)


class Console:
    def __init__(self, program, folder):
        self.child = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, cwd=folder)
        self.err = b''
        self.out = b''
        threading.Thread(target=self._drain_err, daemon=True).start()
        self.send('console')
        self.read_prompt()

    def _drain_err(self):
        for line in self.child.stderr:
            self.err += line

    def send(self, line):
        self.child.stdin.write((line + '\n').encode())
        self.child.stdin.flush()

    def read_prompt(self):
        while not self.out.endswith(b'> \n'):
            chunk = os.read(self.child.stdout.fileno(), 4096)
            if not chunk:
                return False
            self.out += chunk
        return True

    def answer(self, command):
        self.out = b''
        self.send(command)
        self.read_prompt()
        return self.out.decode().split('\n', 1)[0]

    def wait_for_log(self, part, since):
        """Whether the log holds the text after the offset, within a generous limit."""
        for _ in range(3000):
            if part.encode() in self.err[since:]:
                return True
            time.sleep(0.01)
        return False

    def finish(self):
        self.send('q')
        self.send('quit')
        self.child.stdin.close()
        self.child.stdout.read()
        return self.child.wait(timeout=600)


def save(folder, text):
    # As an editor saves: the whole file written in place.
    with open(os.path.join(folder, FUNCTIONS), 'w') as f:
        f.write(text)


def main(program, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(os.path.join(scratch, 'kml'))
    open(os.path.join(scratch, 'k_sig'), 'w').close()
    save(scratch, '[progn [setq probe [lambda [] 1]]]')
    copy = os.path.join(scratch, 'corvel3d-console')
    try:
        os.link(program, copy)
    except OSError:
        shutil.copy2(program, copy)
    console = Console(copy, scratch)
    check(console.answer('[probe]') == '1', 'the file is evaluated at start')

    since = len(console.err)
    save(scratch, '[progn [setq probe [lambda [] 2]]]')
    check(console.wait_for_log('apply_script_functions() evt: {', since), 'the save is logged as a change')
    # A save may come as more than one change (emptied, then written): the
    # last one brings the definition.
    seen = [console.answer('[probe]')]
    while seen[-1] != '2' and len(seen) < 100:
        time.sleep(0.05)
        seen.append(console.answer('[probe]'))
    check(seen[-1] == '2', 'a command after the change sees the new definition (%r)' % seen[-1:])

    for text, why in [('[progn [setq probe [lambda [] 3]] ]]', 'holds more than one value'),
                      ('[progn [setq probe [lambda [] 4]]', 'does not read as a value')]:
        since = len(console.err)
        save(scratch, text)
        check(console.wait_for_log('not evaluated: the file ' + why, since), 'a broken file is logged: ' + why)
        check(console.answer('[probe]') == '2', 'the earlier definition keeps working after: ' + why)
    check(console.finish() == 0, 'the console program ends cleanly')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
    print('%d passed, %d failed' % (len(passes), len(failures)))
    sys.exit(1 if failures else 0)
