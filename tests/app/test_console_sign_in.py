#!/usr/bin/env python3
"""Signing in from the console program against the tests' HTTP server.

Usage: test_console_sign_in.py CONSOLE_PROGRAM SCRATCH_FOLDER

With CORVEL3D_API_BASE naming the server on 127.0.0.1, a job made by
[newJob corvel_ :getLoginTicket "u@x" "<password>"] and waited for answers
ok, and jobStatus shows the successResult map the server sent. The password
reached the server in the sign-in request, and nowhere else: no other request
(the session events go to the same server), no file of the
per-user folder (the session log, session.db, the crash log a report would be
made of) holds it afterwards. A failed sign-in (status 401) ends with its
CurlError map, logged, without the password. A base of plain HTTP elsewhere
is refused, and nothing is sent.
"""
import os
import shutil
import subprocess
import sys

failures = []
SECRET = 's3cr3tPass!'
HERE = os.path.dirname(os.path.abspath(__file__))


def check(condition, what):
    print(('ok      ' if condition else 'FAILED  ') + what)
    if not condition:
        failures.append(what)


class Server:
    """tests/k/http_test_server.py as a child process."""

    def __init__(self):
        script = os.path.join(HERE, '..', 'k', 'http_test_server.py')
        self.process = subprocess.Popen([sys.executable, script], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)
        self.base = 'http://127.0.0.1:%d' % int(self.process.stdout.readline())

    def command(self, line):
        self.process.stdin.write(line + '\n')
        self.process.stdin.flush()
        lines = []
        while True:
            reply = self.process.stdout.readline()
            if not reply or reply.rstrip('\n') == 'DONE':
                return lines
            lines.append(reply.rstrip('\n'))

    def answer(self, path, status, body=''):
        self.command('answer %s %d:%s' % (path, status, body.encode().hex()))

    def bodies(self):
        """The bodies received, with their paths."""
        out, path = [], None
        for line in self.command('requests'):
            if line.startswith('REQUEST '):
                path = line.split(' ', 2)[2]
            elif line.startswith('B '):
                out.append((path, bytes.fromhex(line[2:]).decode(errors='replace')))
        return out

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


def run_console(program, user, base, commands):
    """The answers of the commands, in order, and the standard error."""
    env = dict(os.environ, CORVEL3D_USER_DIR=user, CORVEL3D_API_BASE=base)
    env.pop('DISPLAY', None)
    lines = ['console'] + commands + ['q', 'quit']
    done = subprocess.run([program], input='\n'.join(lines) + '\n', capture_output=True, text=True, env=env,
                          timeout=300)
    check(done.returncode == 0, 'the console program ends cleanly (status %d)' % done.returncode)
    parts = done.stdout.split('> \n')[1:]
    return [part.split('\n', 1)[0] for part in parts][:len(commands)], done.stderr


def files_holding(folder, text):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, 'rb') as f:
                if text.encode() in f.read():
                    found.append(path)
    return found


def main():
    program, scratch = sys.argv[1], sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    server = Server()
    try:
        server.answer('/api1/getLoginTicket', 200, '{[successResult {[username "u@x"] [auth_token "tok"]}]}')
        user = os.path.join(scratch, 'signed-in')
        os.makedirs(user)
        answers, _ = run_console(program, user, server.base, [
            "[corvelApp 'noWindow]",
            '[setq job [newJob corvel_ :getLoginTicket "u@x" "%s"]]' % SECRET,
            '[waitJob corvel_ job]',
            '[jobStatus corvel_ job]',
            "[getValue corvel_ :sessionUsername]",
        ])
        check(len(answers) == 5 and answers[2] == 'ok', 'waitJob answers ok: %s' % answers[2:3])
        check(len(answers) == 5 and answers[3] == '{[successResult {[username "u@x"] [auth_token "tok"]}]}',
              'jobStatus shows the server\'s successResult: %s' % answers[3:4])
        check(len(answers) == 5 and answers[4] == 'u@x', 'the signed-in user is u@x: %s' % answers[4:5])
        bodies = server.bodies()
        sign_ins = [body for path, body in bodies if path == '/api1/getLoginTicket']
        check(len(sign_ins) == 1, 'one sign-in request reached the server')
        check(bool(sign_ins) and SECRET in sign_ins[0], 'the password went in the sign-in request')
        # The session events the program posts to the same base.
        others = [path for path, body in bodies if path != '/api1/getLoginTicket' and SECRET in body]
        check(not others, 'no other request carried the password: %s' % others)
        check(os.path.isdir(os.path.join(user, 'corvel3d-files', 'logs')), 'the session kept its log')
        held = files_holding(user, SECRET)
        check(not held, 'no file of the per-user folder holds the password: %s' % held)

        server.command('clear')
        server.answer('/api1/getLoginTicket', 401)
        user = os.path.join(scratch, 'refused')
        os.makedirs(user)
        answers, err = run_console(program, user, server.base, [
            "[corvelApp 'noWindow]",
            '[setq job [newJob corvel_ :getLoginTicket "u@x" "%s"]]' % SECRET,
            '[waitJob corvel_ job]',
            '[jobStatus corvel_ job]',
        ])
        check(len(answers) == 4 and answers[2] == 'ok', 'a refused sign-in is finished at once')
        check(len(answers) == 4 and answers[3].startswith('{[errorResult {[t CurlError] [res 22]'),
              'its status: %s' % answers[3:4])
        check('K_jobBase::setError()' in err, 'the failure is logged')
        check(SECRET not in err, 'the log line of the failure does not hold the password')
        check(not files_holding(user, SECRET), 'no file of the per-user folder holds the password')

        server.command('clear')
        user = os.path.join(scratch, 'plain')
        os.makedirs(user)
        answers, _ = run_console(program, user, 'http://example.invalid', [
            "[corvelApp 'noWindow]",
            '[setq job [newJob corvel_ :getLoginTicket "u@x" "%s"]]' % SECRET,
            '[jobStatus corvel_ job]',
        ])
        check(len(answers) == 3 and 'only https addresses may be used' in answers[2],
              'a plain base elsewhere is refused: %s' % answers[2:3])
        check(server.bodies() == [], 'nothing reached any server')
    finally:
        server.stop()
    if failures:
        print('%d check(s) failed' % len(failures))
        return 1
    print('PASS')
    return 0


if __name__ == '__main__':
    sys.exit(main())
