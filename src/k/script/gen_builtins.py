#!/usr/bin/env python3
"""Turns the built-in table (data/builtins.txt) into code.

Run at build time, once per library that holds native functions of the table:

  gen_builtins.py k DATA OUTDIR    the platform library: the interfaces of the
      capability verbs (k/api/k_capability_apis.h), the declarations of every
      library's natives (k/api/k_builtin_functions.h), a catalogue of every row for the
      tests (k/script/k_builtin_catalogue.h) and k_builtin_table.cpp: the
      registrations of its natives and the dispatchers of the verbs.
  gen_builtins.py app DATA OUTDIR  the application library:
      vey_builtin_table.cpp, the registrations of its natives.

Pending rows are registered nowhere. A file is rewritten only when its text
changes, so that a new table recompiles what it touches and no more.
"""
import os
import re
import sys

SECTIONS = ('dispatch', 'evaluated', 'unevaluated', 'beside')
GROUPS = ('dispatch', 'rows', 'jobs', 'tables', 'format', 'translation', 'platform', 'timing')
HOMES = ('k', 'app', 'pending')

# form: (unpacking member, [(C++ type, initial value)] of the values after the object)
FORMS = {
    'none': ('unpackApi', []),
    'rest': ('unpackApiRest', [('U_array*', 'nullptr')]),
    'int': ('unpackApiInt', [('int32_t', '0')]),
    'intInt': ('unpackApiIntInt', [('int32_t', '0')] * 2),
    'fourInts': ('unpackApiFourInts', [('int32_t', '0')] * 4),
    'intBool': ('unpackApiIntBool', [('int32_t', '0'), ('bool', 'true')]),
    'intIntBools': ('unpackApiIntIntBools', [('int32_t', '0')] * 2 + [('bool', 'true')] * 2),
    'doubleDouble': ('unpackApiDoubleDouble', [('double', '0')] * 2),
    'doubleDoubleBools': ('unpackApiDoubleDoubleBools', [('double', '0')] * 2 + [('bool', 'true')] * 2),
    'bool': ('unpackApiBool', [('bool', 'false')]),
    'optBool': ('unpackApiOptBool', [('bool', 'true')]),
    'map': ('unpackApiMap', [('U_map*', 'nullptr')]),
    'array': ('unpackApiArray', [('U_array*', 'nullptr')]),
    'arrayArray': ('unpackApiArrayArray', [('U_array*', 'nullptr')] * 2),
    'text': ('unpackApiText', [('const char16_t*', 'nullptr')]),
    'symbol': ('unpackApiSymbol', [('U_symbol*', 'nullptr')]),
}
BESIDES = ('-', 'platform', 'evaluator', 'platform,evaluator')
KEYS = ('api', 'op', 'call', 'answer')


class Row:
    def __init__(self, where, section, cols):
        self.where = where
        self.section = section
        self.name = cols[0]
        self.flag = cols[1]
        self.group = cols[2]
        self.keys = {}
        if section == 'dispatch':
            if len(cols) < 6:
                fail(where, 'a verb needs name, flag, group, form, besides and answered-by')
            self.form, self.besides, self.answered = cols[3], cols[4], cols[5]
            self.home = 'k'
            for kv in cols[6:]:
                key, sep, value = kv.partition('=')
                if not sep or key not in KEYS or not value:
                    fail(where, 'unknown key ' + kv)
                self.keys[key] = value
            if self.form not in FORMS:
                fail(where, 'unknown form ' + self.form)
            if self.besides not in BESIDES:
                fail(where, 'unknown besides ' + self.besides)
            if self.besides == 'evaluator' and self.form != 'rest':
                fail(where, 'the self-completing form takes the rest array')
            if self.keys.get('call', 'status') != 'status' or self.keys.get('answer', 'error') != 'error':
                fail(where, 'call= takes status, answer= takes error')
        else:
            if len(cols) != 4:
                fail(where, 'a built-in needs name, flag, group and home')
            self.home = cols[3]
            if self.home not in HOMES:
                fail(where, 'unknown home ' + self.home)
        if not re.fullmatch(r'[A-Za-z][A-Za-z0-9]*', self.name):
            fail(where, 'a name is letters and digits')
        if self.flag not in ('0', '1'):
            fail(where, 'the flag is 0 or 1')
        if (self.flag == '0') != (section == 'unevaluated') and section != 'beside':
            fail(where, 'the flag of a row must be that of its section')
        if self.group not in GROUPS or (self.group == 'dispatch') != (section == 'dispatch'):
            fail(where, 'unknown group ' + self.group)

    @property
    def native(self):
        if self.section == 'dispatch':
            return 'dispatch_' + self.name
        return ('K_builtin::' if self.home == 'k' else 'Vey_builtin::') + self.name + 'Builtin'

    @property
    def op(self):
        return self.keys.get('op', self.name + 'ForScript')

    @property
    def self_completing(self):
        return self.besides == 'evaluator'


def fail(where, message):
    sys.exit('%s: %s' % (where, message))


def read_rows(path):
    rows, section, seen = [], None, {}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            where = '%s:%d' % (path, number)
            text = line.split('#', 1)[0].strip()
            if not text:
                continue
            m = re.fullmatch(r'\[(\w+)\]', text)
            if m:
                if m.group(1) not in SECTIONS:
                    fail(where, 'unknown section ' + m.group(1))
                section = m.group(1)
                continue
            if not section:
                fail(where, 'a row before the first section')
            row = Row(where, section, text.split())
            if row.name in seen:
                fail(where, '%s is listed already at %s' % (row.name, seen[row.name]))
            seen[row.name] = where
            rows.append(row)
    return rows


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


HEADER = '// Generated from src/k/script/data/builtins.txt by gen_builtins.py; do not edit.\n'
NATIVE = 'void %s(U_array* args, const U_val& config, U_evaluator* ev);'


def parameters(row):
    types = []
    if 'platform' in row.besides:
        types.append('K_platformApi* platform')
    if 'evaluator' in row.besides:
        types.append('U_evaluator* ev')
    if row.self_completing:
        return 'U_evaluator* ev, U_array* rest'
    values = [t for t, _ in FORMS[row.form][1]]
    names = ['rest'] if row.form == 'rest' else ['a%d' % (i + 1) for i in range(len(values))]
    return ', '.join(types + ['%s %s' % (t, n) for t, n in zip(values, names)])


def capability_header(rows):
    out = [HEADER,
           '// The capability interfaces of the verbs whose interface is not declared by hand:\n'
           '// K_<verb>Api with the one operation <verb>ForScript. The value form answers the\n'
           '// built-in\'s value; the self-completing form takes the evaluator and the array\n'
           '// of the arguments after the object, and sets the value itself. Values handed in\n'
           '// are borrowed for the call.\n'
           '#pragma once\n\n#include <cstdint>\n\n#include "u/value/u_val.h"\n\nclass K_platformApi;\nclass U_evaluator;\n']
    for row in rows:
        if row.section != 'dispatch' or 'api' in row.keys or 'answer' in row.keys:
            continue
        result = 'void' if row.self_completing else 'U_val'
        out.append('\nclass K_%sApi {\n public:\n  virtual %s %s(%s) = 0;\n  virtual ~K_%sApi() = default;\n};\n' %
                   (row.name, result, row.op, parameters(row), row.name))
    return ''.join(out)


def natives_header(rows):
    out = [HEADER, '// The native functions of the built-in table, one per name, registered by the\n'
           '// generated tables: those of the platform library in namespace K_builtin, the\n'
           '// application\'s in Vey_builtin. Each takes the arguments, the configuration\n'
           '// value (undefined) and the evaluator, whose value it sets.\n',
           '#pragma once\n\n#include "u/value/u_val.h"\n\nclass U_evaluator;\n']
    for home, namespace in (('k', 'K_builtin'), ('app', 'Vey_builtin')):
        out.append('\nnamespace %s {\n\n' % namespace)
        for row in rows:
            if row.section != 'dispatch' and row.home == home:
                out.append((NATIVE % (row.name + 'Builtin')) + '\n')
        out.append('\n}  // namespace %s\n' % namespace)
    return ''.join(out)


def registrations(rows, home):
    out = ['\n// ---- Registrations, before main ----------------------------------------\n\nnamespace {\n\n']
    for row in rows:
        if row.home != home:
            continue
        out.append('U_symbol* name_%s = nullptr;\nK_platformFunctionNode node_%s;\n' % (row.name, row.name))
        out.append('[[maybe_unused]] const K_platformFunctionNode* registered_%s =\n'
                   '    (name_%s = U::internSymbol(u"%s"),\n'
                   '     K_platformFunctionList::append(&node_%s, name_%s, %s, %s));\n' %
                   (row.name, row.name, row.name, row.name, row.name, row.native, 'true' if row.flag == '1' else 'false'))
    out.append('\n}  // namespace\n')
    return ''.join(out)


def dispatcher(row):
    name = row.name
    out = ['\n// [%s object%s]\n' % (name, '' if row.form == 'none' else ' ' + row.form)]
    out.append('void dispatch_%s(U_array* args, const U_val&, U_evaluator* ev) {\n' % name)
    if 'answer' in row.keys:
        out.append('  (void)args;\n  K_dispatch::answerError(ev);\n}\n')
        return ''.join(out)
    member, values = FORMS[row.form]
    names = ['rest'] if row.form == 'rest' else ['a%d' % (i + 1) for i in range(len(values))]
    out.append('  void* api = nullptr;\n')
    for (t, init), n in zip(values, names):
        out.append('  %s %s = %s;\n' % (t, n, init))
    outs = ''.join(', &' + n for n in names)
    out.append('  if (!args || args->%s(api_%s, &api%s) != Ok) return K_dispatch::answerError(ev);\n' %
               (member, name, outs))
    releaser = '  U_array::release(rest);\n' if row.form == 'rest' else ''
    before = []
    if 'platform' in row.besides:
        out.append('  K_platformApi* platform = K_platformApi::boundPlatform(ev);\n')
        out.append('  if (!platform) {\n%s    return K_dispatch::answerError(ev);\n  }\n' %
                   ('    U_array::release(rest);\n' if row.form == 'rest' else ''))
        before.append('platform')
    if 'evaluator' in row.besides and not row.self_completing:
        before.append('ev')
    target = 'static_cast<K_%sApi*>(api)->%s' % (name, row.op)
    if row.self_completing:
        out.append('  %s(ev, rest);\n' % target)
    elif row.keys.get('call') == 'status':
        out.append('  U_val value;\n  int status = %s(&value, %s);\n' % (target, ', '.join(before + names)))
        out.append(releaser)
        out.append('  if (status != Ok) return K_dispatch::answerError(ev);\n  ev->setValue(value);\n}\n')
        return ''.join(out)
    else:
        out.append('  ev->setValue(%s(%s));\n' % (target, ', '.join(before + names)))
    out.append(releaser)
    out.append('}\n')
    return ''.join(out)


def k_table(rows):
    includes = sorted({row.keys['api'] for row in rows if 'api' in row.keys})
    out = [HEADER, '// The built-in table\'s records of the platform library and the dispatchers of\n'
           '// the capability verbs.\n',
           '#include <cstdint>\n\n',
           '#include "k/api/k_builtin_functions.h"\n#include "k/api/k_capability_apis.h"\n']
    out += ['#include "%s"\n' % h for h in includes]
    out.append('#include "k/platform/k_platform_api.h"\n#include "k/script/k_dispatch.h"\n'
               '#include "u/array/u_array.h"\n#include "u/script/u_evaluator.h"\n'
               '#include "u/script/u_platform_functions.h"\n#include "u/value/u_intern.h"\n\n')
    out.append('namespace {\n\n// The interface symbols, interned before the registrations below.\n')
    verbs = [row for row in rows if row.section == 'dispatch']
    for row in verbs:
        if 'answer' not in row.keys:
            out.append('U_symbol* const api_%s = U::internSymbol(u"%sApi");\n' % (row.name, row.name))
    for row in verbs:
        out.append(dispatcher(row))
    out.append('\n}  // namespace\n')
    out.append(registrations(rows, 'k'))
    return ''.join(out)


def app_table(rows):
    out = [HEADER, '// The built-in table\'s records of the application library.\n',
           '#include "k/api/k_builtin_functions.h"\n#include "u/script/u_platform_functions.h"\n'
           '#include "u/value/u_intern.h"\n']
    out.append(registrations(rows, 'app'))
    return ''.join(out)


def catalogue(rows):
    out = [HEADER, '// Every row of the built-in table, for the checks that compare it with what an\n'
           '// evaluator binds.\n#pragma once\n\n#include <cstdint>\n\nnamespace K_builtinCatalogue {\n\n'
           'struct Entry {\n  const char16_t* name;\n  const char* section;  // dispatch, evaluated, unevaluated '
           'or beside\n  bool evaluateArgs;\n  const char* group;\n  const char* home;  // k, app or pending\n'
           '  const char* form;  // a verb\'s form, else ""\n};\n\n',
           '// clang-format off\ninline constexpr Entry kEntries[] = {\n']
    for row in rows:
        out.append('    {u"%s", "%s", %s, "%s", "%s", "%s"},\n' %
                   (row.name, row.section, 'true' if row.flag == '1' else 'false', row.group, row.home,
                    getattr(row, 'form', '')))
    out.append('};\n// clang-format on\n\n}  // namespace K_builtinCatalogue\n')
    return ''.join(out)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ('k', 'app'):
        sys.exit('usage: gen_builtins.py k|app DATA OUTDIR')
    side, data, outdir = sys.argv[1:]
    rows = read_rows(data)
    if side == 'k':
        write_if_changed(os.path.join(outdir, 'k/api/k_capability_apis.h'), capability_header(rows))
        write_if_changed(os.path.join(outdir, 'k/api/k_builtin_functions.h'), natives_header(rows))
        write_if_changed(os.path.join(outdir, 'k/script/k_builtin_catalogue.h'), catalogue(rows))
        write_if_changed(os.path.join(outdir, 'k_builtin_table.cpp'), k_table(rows))
    else:
        write_if_changed(os.path.join(outdir, 'vey_builtin_table.cpp'), app_table(rows))


if __name__ == '__main__':
    main()
