#!/usr/bin/env python3
# Builds the SQLite database the bridge's tests read through ODBC:
#   make_fixture.py PATH
# Tables:
#   t(a TEXT, b INTEGER, c TEXT)  a 600-character text, NULLs, text beyond
#                                 ASCII, quotes, backslashes and a line feed
#   empty(a TEXT, b INTEGER, c TEXT)  no rows
#   "we""ird t"(x TEXT)           a name with a double quote and a space
#   long(a TEXT)                  texts of 5000 and 1,100,000 characters
#   tb_Layout(...)                eight columns, one row, for insert requests
import sqlite3
import sys

LONG_600 = ''.join(chr(ord('a') + i % 26) for i in range(600))
LONG_5000 = '0123456789' * 500
LONG_HUGE = 'abcdefghij' * 110000


def main():
    db = sqlite3.connect(sys.argv[1])
    db.execute('CREATE TABLE t(a TEXT, b INTEGER, c TEXT)')
    db.executemany('INSERT INTO t VALUES (?, ?, ?)', [
        (LONG_600, 1, 'caf\u00e9 \u20ac \U0001F600'),
        (None, 42, 'say "hi" \\ back\nnext'),
        ('', None, None),
    ])
    db.execute('CREATE TABLE empty(a TEXT, b INTEGER, c TEXT)')
    db.execute('CREATE TABLE "we""ird t"(x TEXT)')
    db.execute('INSERT INTO "we""ird t" VALUES (\'w\')')
    db.execute('CREATE TABLE long(a TEXT)')
    db.executemany('INSERT INTO long VALUES (?)', [(LONG_5000,), (LONG_HUGE,)])
    db.execute('CREATE TABLE tb_Layout(Id INTEGER, Name TEXT, Kind INTEGER, Delay INTEGER, Module TEXT, Pin TEXT, '
               'X INTEGER, Y INTEGER)')
    db.execute("INSERT INTO tb_Layout VALUES (1, 'A', 1, 0, '00', '01', 0, 0)")
    db.commit()
    db.close()


main()
