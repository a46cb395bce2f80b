#!/usr/bin/env python3
# A stand-in for the Access bridge in the launcher's tests. It takes the
# request file's path as its only argument, reads the answer path from the
# request, and does what the environment asks:
#   FAKE_PROCBRIDGE_SLEEP   seconds to wait first
#   FAKE_PROCBRIDGE_RECORD  file to receive argv (one per line) and then the
#                           request file's bytes
#   FAKE_PROCBRIDGE_ANSWER  text written to the answer file (UTF-16LE and a
#                           0 unit); no answer file when unset
#   FAKE_PROCBRIDGE_EXIT    the exit code (default 0)
import os
import sys
import time


def answer_path(request_text):
    # The request is ["<answer path>" function argument]; the path is the
    # first quoted text, with backslash escapes.
    start = request_text.index('"') + 1
    out = []
    i = start
    while request_text[i] != '"':
        if request_text[i] == '\\':
            i += 1
        out.append(request_text[i])
        i += 1
    return ''.join(out)


def main():
    time.sleep(float(os.environ.get('FAKE_PROCBRIDGE_SLEEP', '0')))
    with open(sys.argv[1], 'rb') as f:
        request = f.read()
    record = os.environ.get('FAKE_PROCBRIDGE_RECORD')
    if record:
        with open(record, 'wb') as f:
            f.write(('\n'.join(sys.argv) + '\n').encode('utf-8'))
            f.write(request)
    text = request.decode('utf-16-le').split('\0')[0]
    answer = os.environ.get('FAKE_PROCBRIDGE_ANSWER')
    if answer is not None:
        with open(answer_path(text), 'wb') as f:
            f.write((answer + '\0').encode('utf-16-le'))
    sys.exit(int(os.environ.get('FAKE_PROCBRIDGE_EXIT', '0')))


main()
