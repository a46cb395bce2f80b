#!/usr/bin/env python3
"""display in the console program, on an X display, driven as a person would.

Usage: test_console_display.py CONSOLE_PROGRAM SCRATCH_FOLDER

Runs on a virtual X display without a window manager (run_on_display.sh).
The console program reads its commands from a pipe; xdotool clicks and types
into the windows it opens; screenshots are kept as PNGs in the scratch
folder. A dialog's Tab moves the focus from one input to the next, so that
typing lands in the second; Escape closes it.
"""
import os
import shutil
import subprocess
import sys
import time

failures = []
passes = []


def check(condition, what):
    print(('ok      ' if condition else 'FAILED  ') + what)
    (passes if condition else failures).append(what)


def wait_for(condition, seconds=60):
    """Polls the condition until it holds or the limit passed (the machine is shared)."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


def visible_windows():
    done = subprocess.run(['xdotool', 'search', '--onlyvisible', '--class', 'k_window_class'],
                          capture_output=True, text=True)
    return [line for line in done.stdout.split() if line.strip()]


class Console:
    def __init__(self, program, folder):
        self.out = open(os.path.join(folder, 'console.out'), 'w')
        self.err = open(os.path.join(folder, 'console.err'), 'w')
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=self.out, stderr=self.err,
                                        cwd=folder, text=True)
        self.send('console')

    def send(self, line):
        self.process.stdin.write(line + '\n')
        self.process.stdin.flush()

    def close(self):
        self.send('q')
        self.send('quit')
        self.process.stdin.close()
        try:
            status = self.process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = -1
        self.out.close()
        self.err.close()
        return status


def screenshot(folder, name):
    path = os.path.join(folder, name)
    subprocess.run(['import', '-window', 'root', path], check=True)
    return path


def xdotool(*arguments):
    subprocess.run(['xdotool'] + list(arguments), check=True)


def rgb_of(path):
    """(width, height, RGB bytes) of an image, through ImageMagick's PPM."""
    data = subprocess.run(['convert', path, 'ppm:-'], capture_output=True, check=True).stdout
    fields = data.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    return width, height, fields[4][-width * height * 3:]


def dark_pixels(path, left, top, right, bottom):
    width, _, rgb = rgb_of(path)
    count = 0
    for y in range(top, bottom):
        for x in range(left, right):
            i = (y * width + x) * 3
            count += rgb[i] + rgb[i + 1] + rgb[i + 2] < 300
    return count


DIALOG = ("[display '[kml [body [p \"Name \" [input]] [p \"Place \" [input]] [button \"OK\"]]] "
          ":dialogKss :escapeClosesWindow :tabFocusesFirstInputElement]")


def check_dialog(program, folder):
    console = Console(program, folder)
    console.send(DIALOG)
    check(wait_for(lambda: len(visible_windows()) == 1), 'the dialog is shown')
    window = visible_windows()[:1]
    if window:
        # The pointer over the window gives it the keys (no window manager).
        xdotool('mousemove', '--window', window[0], '300', '300')
        xdotool('click', '1')
        time.sleep(0.5)
        # Tab: the first input; typing lands there. Tab again: the second.
        xdotool('key', 'Tab')
        xdotool('type', '--delay', '30', 'WWWW')
        xdotool('key', 'Tab')
        xdotool('type', '--delay', '30', 'MMMMMMMM')
        time.sleep(1.5)
        shot = screenshot(folder, 'dialog_tab.png')
        geometry = subprocess.run(['xdotool', 'getwindowgeometry', window[0]], capture_output=True,
                                  text=True).stdout
        position = geometry.split('Position: ')[1].split()[0].split(',')
        x0, y0 = int(position[0]), int(position[1])
        # The two inputs sit on the first two lines: the second, typed
        # longer, holds more ink than the first.
        first = dark_pixels(shot, x0 + 70, y0 + 2, x0 + 300, y0 + 24)
        second = dark_pixels(shot, x0 + 70, y0 + 28, x0 + 300, y0 + 50)
        check(first > 20 and second > first, 'Tab moved the focus to the second input (%d, %d dark pixels)'
              % (first, second))
        # Tab to the button, Escape there closes the dialog.
        xdotool('key', 'Tab')
        xdotool('key', 'Escape')
        check(wait_for(lambda: not visible_windows()), 'Escape closed the dialog')
    status = console.close()
    check(status == 0, 'the console program ends cleanly (status %d)' % status)


def main(program, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    check_dialog(program, scratch)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
    print('%d passed, %d failed' % (len(passes), len(failures)))
    sys.exit(1 if failures else 0)
