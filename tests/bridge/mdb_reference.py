#!/usr/bin/env python3
# What mdbtools' own tools read from an Access file, as the reference for the
# bridge's reading of it:
#   mdb_reference.py FILE
# For each table that `mdb-tables -1` lists, in its order:
#   table HEX
#   labels HEX...          mdb-export's header
#   count N                its record count
#   text I...              the indexes of the Text and Memo columns
#   row HEX...             each record's fields (text and memo ones matter)
# HEX is a field's UTF-8 bytes in hexadecimal ("-" for the empty text), so
# that any character survives the trip.
import csv
import io
import re
import subprocess
import sys


def hexed(text):
    return text.encode('utf-8').hex() or '-'


def run(*args):
    return subprocess.run(args, check=True, capture_output=True).stdout.decode('utf-8')


def text_columns(path, table, labels):
    # The access back end writes each column as "[name]  Type (size)".
    schema = run('mdb-schema', '-T', table, '--no-indexes', '--no-relations', path, 'access')
    kinds = {}
    for match in re.finditer(r'^\s*\[(.*)\]\s+(.+?)\s*,?\s*$', schema, re.MULTILINE):
        kinds[match.group(1)] = match.group(2)
    return [i for i, label in enumerate(labels)
            if kinds.get(label, '').startswith(('Text', 'Memo'))]


def main():
    path = sys.argv[1]
    out = []
    for table in run('mdb-tables', '-1', path).splitlines():
        if not table:
            continue
        rows = list(csv.reader(io.StringIO(run('mdb-export', path, table), newline='')))
        labels, records = rows[0], rows[1:]
        out.append('table ' + hexed(table))
        out.append('labels ' + ' '.join(hexed(label) for label in labels))
        out.append('count %d' % len(records))
        out.append('text ' + ' '.join(str(i) for i in text_columns(path, table, labels)))
        for record in records:
            out.append('row ' + ' '.join(hexed(field) for field in record))
    sys.stdout.write('\n'.join(out) + '\n')


main()
