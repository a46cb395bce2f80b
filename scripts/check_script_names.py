#!/usr/bin/env python3
"""The census of the names scripts call.

Two checks against the console program (corvel3d-console, its read-eval-print
loop fed on standard input), which binds what every script can reach at
start-up: the evaluator's core built-ins and special forms, the built-in table
(src/k/script/data/builtins.txt), the application main's own built-ins and
the functions of the script-function file.

(a) Every name of the built-in table that is not pending is bound to a
    function map of its own name (the loop prints it as #{name ...}), every
    capability verb among them, and [saveShow 5] answers error.
(b) Every call head written in the script-function file
    (kml/vey_script_functions.us, when there is one), in the KML documents of
    kml/ and in the table templates (their forms and column functions) is
    bound there, or is a name the show's script context binds for its tables,
    or is a function the script-function file defines.

Names nothing binds yet are listed in scripts/script_names_pending.txt, which
each issue that binds some shortens. The census fails on a name that is
neither bound nor listed, on a listed name that is bound now, and on a
pending row of the table that the list leaves out.

Usage: check_script_names.py CONSOLE_PROGRAM SOURCE_ROOT
"""
import glob
import os
import re
import subprocess
import sys

NAME = re.compile(r'[A-Za-z_][A-Za-z0-9_]*$')
# Forms whose element 1 is a parameter list or a name being defined.
DEFINING = {'defun', 'defmacro', 'define', 'defineFunction', 'defvar', 'setq', 'setf'}
PARAMETERS = {'lambda', 'macro'}
BINDINGS = {'let', 'letStar', 'let*', 'doTimes', 'dolist', 'doList'}


def table_rows(path):
    rows, section = [], None
    with open(path, encoding='utf-8') as f:
        for line in f:
            text = line.split('#', 1)[0].strip()
            if not text:
                continue
            m = re.fullmatch(r'\[(\w+)\]', text)
            if m:
                section = m.group(1)
                continue
            cols = text.split()
            home = 'k' if section == 'dispatch' else cols[3]
            rows.append((cols[0], section, home))
    return rows


def pending_names(path):
    names = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            text = line.split('#', 1)[0].strip()
            if text:
                names.append(text)
    return names


# ---- A small reader of the value text: enough to find call heads -------------

def tokens(text):
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c.isspace():
            i += 1
        elif text.startswith('//', i):
            i = text.find('\n', i)
            i = n if i < 0 else i
        elif c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == '\\' else 1
            yield ('text', text[i + 1:j])
            i = j + 1
        elif c in '[]{}\'`,#':
            yield (c, c)
            i += 1
        else:
            j = i
            while j < n and not text[j].isspace() and text[j] not in '[]{}"\',`':
                j += 1
            yield ('atom', text[i:j])
            i = j


def read_forms(text):
    """Nested lists of ('atom'|'text', value) leaves; maps as ('map', [...]); quotes as ('quote', form)."""
    stack = [[]]
    quotes = [[]]
    for kind, value in tokens(text):
        if kind in ('[', '{'):
            stack.append([])
            quotes.append([])
            stack[-1].append(kind)
        elif kind in (']', '}'):
            if len(stack) == 1:
                continue
            items = stack.pop()
            quotes.pop()
            opener = items[0]
            form = ('map', items[1:]) if opener == '{' else ('list', items[1:])
            push(stack, quotes, form)
        elif kind in ("'", '`'):
            quotes[-1].append(len(stack[-1]))
            stack[-1].append(('quote-mark', None))
        elif kind in (',', '#'):
            continue
        else:
            push(stack, quotes, (kind, value))
    return [f for f in stack[0] if f[0] != 'quote-mark']


def push(stack, quotes, form):
    items = stack[-1]
    if items and items[-1] == ('quote-mark', None):
        items[-1] = ('quote', form)
    else:
        items.append(form)


def heads(form, out, defined):
    kind = form[0]
    if kind == 'quote':
        return
    if kind == 'map':
        for entry in form[1]:
            if entry[0] == 'list':
                for value in entry[1][1:]:
                    heads(value, out, defined)
        return
    if kind != 'list' or not form[1]:
        return
    items = form[1]
    head = items[0]
    rest = items[1:]
    if head[0] == 'atom' and NAME.match(head[1]):
        name = head[1]
        out.add(name)
        if name in DEFINING and rest:
            if rest[0][0] == 'atom':
                defined.add(rest[0][1])
            rest = rest[2:] if name in ('defun', 'defmacro') else rest[1:]
        elif name in PARAMETERS and rest:
            # A parameter holding a function is called like any bound name.
            if rest[0][0] == 'list':
                defined.update(p[1] for p in rest[0][1] if p[0] == 'atom')
            rest = rest[1:]
        elif name in BINDINGS and rest and rest[0][0] == 'list':
            for binding in rest[0][1]:
                if binding[0] == 'list':
                    for value in binding[1][1:]:
                        heads(value, out, defined)
            rest = rest[1:]
    else:
        rest = items
    for item in rest:
        heads(item, out, defined)


def script_heads(text, out, defined):
    for form in read_forms(text):
        heads(form, out, defined)


def template_heads(text, out, defined):
    """The forms (texts that read as calls) and the column functions of the table templates."""
    for m in re.finditer(r'\[\w*FuncName\s+([A-Za-z_][A-Za-z0-9_]*)\]', text):
        # none: the column has no such function (a filter text of none is empty).
        if m.group(1) != 'none':
            out.add(m.group(1))
    for kind, value in tokens(text):
        if kind == 'text' and value.lstrip().startswith('['):
            script_heads(value, out, defined)


def context_names(source):
    """The names the show's script context binds for its tables, each with the function it stands for
    (None when the source does not name it): its bind(name, function), overridable(name, override,
    function) and set(name, value) steps, and the loops that bind names to themselves."""
    with open(source, encoding='utf-8') as f:
        text = f.read()
    names = {}
    for name in re.findall(r'\bset\(S::(\w+)\s*,', text):
        names[name] = None
    for name, target in re.findall(r'\bbind\(S::(\w+),\s*(\*?\w*(?:::\w+)?)\)', text):
        names[name] = target[3:] if target.startswith('S::') else None
    for name, target in re.findall(r'\boverridable\(S::(\w+),\s*S::\w+,\s*S::(\w+)\)', text):
        names[name] = target
    for body in re.findall(r'for \(const U_symbolConstant\* name :\s*\{([^}]*)\}\)\s*bind\(\*name, \*name\)', text):
        for name in re.findall(r'&S::(\w+)', body):
            names[name] = name
    return names


# ---- The console ---------------------------------------------------------------

def console_answers(program, expressions, env):
    lines = ['console'] + expressions + ['q', 'quit', '']
    run = subprocess.run([program], input='\n'.join(lines), capture_output=True, text=True, timeout=600, env=env)
    if run.returncode != 0:
        sys.exit('the console program ended with status %d:\n%s' % (run.returncode, run.stderr))
    out = run.stdout
    start = out.find('Corvel 3D console')
    if start < 0:
        sys.exit('the console program did not start its loop:\n' + out)
    blocks = out[start:].split('\n> ')[1:]
    answers = [b.strip('\n').split('\n')[0] if b.strip('\n') else '' for b in blocks]
    if len(answers) < len(expressions):
        sys.exit('the console program answered %d of %d lines' % (len(answers), len(expressions)))
    return answers[:len(expressions)]


def function_name(answer):
    m = re.match(r'#\{(\S+)[ }]', answer)
    return m.group(1) if m else None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, root = sys.argv[1:]
    rows = table_rows(os.path.join(root, 'src/k/script/data/builtins.txt'))
    pending_path = os.path.join(root, 'scripts/script_names_pending.txt')
    pending = pending_names(pending_path)
    problems = []
    if len(set(pending)) != len(pending):
        problems.append('%s lists a name twice' % pending_path)
    pending = set(pending)

    called, defined = set(), set()
    script_file = os.path.join(root, 'kml/vey_script_functions.us')
    if os.path.exists(script_file):
        with open(script_file, encoding='utf-8') as f:
            script_heads(f.read(), called, defined)
    for document in sorted(glob.glob(os.path.join(root, 'kml/*.kml'))):
        with open(document, encoding='utf-8') as f:
            for kind, value in tokens(f.read()):
                if kind == 'text' and value.lstrip().startswith('['):
                    script_heads(value, called, defined)
    with open(os.path.join(root, 'src/app/show/data/table_templates.txt'), encoding='utf-8') as f:
        template_heads(f.read(), called, defined)
    aliases = context_names(os.path.join(root, 'src/app/show/vey_script_context.cpp'))

    table_names = [name for name, _, _ in rows]
    asked = sorted(set(table_names) | called | pending | {t for t in aliases.values() if t})
    env = dict(os.environ)
    said = console_answers(program, asked + ['[saveShow 5]'], env)
    answers = dict(zip(asked, said))
    save_answer = said[-1]
    # An unbound name evaluates to undefined; a callable one to a function map.
    bound = {name for name, answer in answers.items() if function_name(answer)}

    # (a) the table
    for name, section, home in rows:
        if home == 'pending':
            if name not in pending:
                problems.append('%s: a pending row of the built-in table missing from %s' % (name, pending_path))
            continue
        if function_name(answers[name]) != name:
            problems.append('%s: not bound to its function map (the console says %s)' % (name, answers[name]))
    if save_answer != 'error':
        problems.append('[saveShow 5] answers %s, not error' % save_answer)

    # (b) the call heads
    known = bound | defined | pending
    for name in sorted(called):
        # A name of the show's script context stands for its function, which
        # must be known itself.
        target = aliases.get(name, name) if name in aliases else name
        if target is None or target in known:
            continue
        if target != name:
            problems.append('%s: the script context binds it to %s, which is bound nowhere (bind it, or list it '
                            'in %s)' % (name, target, pending_path))
        else:
            problems.append('%s: called by a script and bound nowhere (bind it, or list it in %s)' %
                            (name, pending_path))
    # The list only shrinks as names get bound.
    for name in sorted(pending):
        if name in bound:
            problems.append('%s: bound now; drop it from %s' % (name, pending_path))
        elif name not in called and name not in table_names:
            problems.append('%s: listed in %s but neither called nor in the built-in table' % (name, pending_path))

    verbs = sum(1 for _, section, _ in rows if section == 'dispatch')
    for problem in problems:
        print(problem)
    print('%d names of the built-in table (%d verbs), %d call heads, %d pending, %d problems' %
          (len(rows), verbs, len(called), len(pending), len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
