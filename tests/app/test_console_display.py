#!/usr/bin/env python3
"""display in the console program, on an X display, driven as a person would.

Usage: test_console_display.py CONSOLE_PROGRAM SCRATCH_FOLDER

Runs on a virtual X display without a window manager (run_on_display.sh).
The console program reads its commands from a pipe; xdotool clicks and types
into the windows it opens; screenshots are kept as PNGs in the scratch
folder. A dialog's Tab moves the focus from one input to the next, so that
typing lands in the second; Escape closes it. Its buttons and checkboxes
take the sizes of the dialog sheets. A table whose cells give no
widths shows all its columns. Accents over capitals on a window's first
line are not cut off. Japanese in a window of no language is drawn from an
installed face. A table taller than its window gets the scroll bar built
from nodes (arrow buttons at its ends, a thumb between), and Page Down, End,
Home, the wheel, the arrows and a drag of the bar's thumb move it; a press
on the track moves the thumb there. A table wider than its window gets a
sideways bar, moved by Right and Left, Shift and the wheel, and its thumb;
so does one inside a user's own divs, which do not cut it off. A script sets
a window's language, and Japanese and Chinese are drawn in faces of their
own.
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


def shown_window(what):
    """The one window the console showed (a list of at most one), checked as shown."""
    check(wait_for(lambda: len(visible_windows()) == 1), what)
    return visible_windows()[:1]


def close_cleanly(console):
    status = console.close()
    check(status == 0, 'the console program ends cleanly (status %d)' % status)


def check_dialog(program, folder):
    console = Console(program, folder)
    console.send(DIALOG)
    window = shown_window('the dialog is shown')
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
        x0, y0, _, _ = window_origin(window[0])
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
    close_cleanly(console)


def colour_box(path, left, top, right, bottom, colour, tolerance=2, least=6):
    """The bounding box (left, top, right, bottom) of the rows and columns holding at least
    `least` pixels of the colour (stray anti-aliased pixels of text do not count), or None."""
    width, _, rgb = rgb_of(path)
    rows, columns = {}, {}
    for y in range(top, bottom):
        for x in range(left, right):
            i = (y * width + x) * 3
            if all(abs(rgb[i + k] - colour[k]) <= tolerance for k in range(3)):
                rows[y] = rows.get(y, 0) + 1
                columns[x] = columns.get(x, 0) + 1
    ys = [y for y, n in rows.items() if n >= least]
    xs = [x for x, n in columns.items() if n >= least]
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs and ys else None


SIZED_DIALOG = ("[display '[kml [body [p [checkbox] \" Remember\"] [p [button \"OK\"]]]] :dialogKss]")


def check_dialog_sizes(program, folder):
    """A dialog's button is as wide as its label, its checkbox a small square."""
    console = Console(program, folder)
    console.send(SIZED_DIALOG)
    window = shown_window('the dialog with a checkbox and a button is shown')
    if window:
        time.sleep(1.5)
        shot = screenshot(folder, 'dialog_sizes.png')
        x0, y0, w, h = window_origin(window[0])
        # The button's face (e4e7eb), the checkbox's border (8c96a0) above it.
        button = colour_box(shot, x0, y0, x0 + w, y0 + h, (0xe4, 0xe7, 0xeb))
        check(button is not None and 20 < button[2] - button[0] < w // 4 and 10 < button[3] - button[1] < 40,
              'the button is sized by its label, not stretched across the window (%r in %d)' % (button, w))
        if button:
            box = colour_box(shot, x0, y0, x0 + w // 4, button[1] - 2, (0x8c, 0x96, 0xa0))
            size = (box[2] - box[0], box[3] - box[1]) if box else None
            check(size is not None and 10 <= size[0] <= 20 and 10 <= size[1] <= 20 and abs(size[0] - size[1]) <= 2,
                  'the checkbox is a square of the sheet\'s 10 points (%r pixels)' % (size,))
    close_cleanly(console)


HEADERS = ['Cue', 'Time', 'Position', 'Effect', 'Colour', 'Size', 'Notes']
TABLE = ("[display '[kml [body [table [tr %s] [tr %s]]]]]"
         % (' '.join('[th "%s"]' % h for h in HEADERS),
            ' '.join('[td "%s"]' % v for v in ['1', '2.0', 'P1', 'Peony', 'Red', '75mm', 'none'])))


def ink_runs(path, left, top, right, bottom, gap=8):
    """Runs of pixel columns with dark ink in the band, split by blank gaps of the width."""
    width, _, rgb = rgb_of(path)
    inked = []
    for x in range(left, right):
        inked.append(any(sum(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]) < 300 for y in range(top, bottom)))
    runs, blank, inside = 0, gap, False
    for ink in inked:
        if ink:
            if not inside and blank >= gap:
                runs += 1
            inside, blank = True, 0
        else:
            blank += 1
            inside = False
    return runs


def window_origin(window):
    geometry = subprocess.run(['xdotool', 'getwindowgeometry', window], capture_output=True, text=True).stdout
    position = geometry.split('Position: ')[1].split()[0].split(',')
    size = geometry.split('Geometry: ')[1].split()[0].split('x')
    return int(position[0]), int(position[1]), int(size[0]), int(size[1])


def check_table(program, folder):
    """A table whose cells give no widths shows every column."""
    console = Console(program, folder)
    console.send(TABLE)
    window = shown_window('the table is shown')
    if window:
        time.sleep(1.5)
        shot = screenshot(folder, 'table_auto_width.png')
        x0, y0, w, _ = window_origin(window[0])
        runs = ink_runs(shot, x0, y0 + 2, x0 + w, y0 + 16)
        check(runs == len(HEADERS), 'all %d header texts across the window (%d ink runs)' % (len(HEADERS), runs))
    close_cleanly(console)


def ink_top(path, left, top, right, bottom):
    """The first pixel row of the band with dark ink, or None."""
    width, _, rgb = rgb_of(path)
    for y in range(top, bottom):
        for x in range(left, right):
            i = (y * width + x) * 3
            if rgb[i] + rgb[i + 1] + rgb[i + 2] < 300:
                return y
    return None


def check_accents(program, folder):
    """Accents over capitals on a window's first line are drawn whole."""
    measured = {}
    for name, text in (('accented', 'ЁЙÉÅ'), ('plain', 'ЕИЕА')):
        console = Console(program, folder)
        console.send('[display "%s"]' % text)
        shown = wait_for(lambda: len(visible_windows()) == 1)
        window = visible_windows()[:1]
        if shown and window:
            time.sleep(1.5)
            shot = screenshot(folder, 'first_line_%s.png' % name)
            x0, y0, _, _ = window_origin(window[0])
            top = ink_top(shot, x0, y0, x0 + 200, y0 + 40)
            measured[name] = (None if top is None else top - y0, dark_pixels(shot, x0, y0, x0 + 200, y0 + 40))
        console.close()
    if len(measured) == 2 and None not in (measured['accented'][0], measured['plain'][0]):
        (accented_top, accented_ink), (plain_top, plain_ink) = measured['accented'], measured['plain']
        check(accented_top < plain_top and accented_ink > plain_ink,
              'accents above the cap height on the first line (top rows %d < %d, %d > %d dark pixels)'
              % (accented_top, plain_top, accented_ink, plain_ink))
        # Accents on the window's very first pixel row read as cut off.
        check(accented_top >= 1, 'a blank pixel row above the accents (their top row is %d)' % accented_top)
    else:
        check(False, 'both first lines shown and inked (%r)' % measured)


def ink_lines(path, left, top, right, bottom):
    """The dark pixels of each run of inked pixel rows in the box, top to bottom."""
    width, _, rgb = rgb_of(path)
    lines, current = [], 0
    for y in range(top, bottom):
        row = 0
        for x in range(left, right):
            i = (y * width + x) * 3
            row += rgb[i] + rgb[i + 1] + rgb[i + 2] < 300
        if row:
            current += row
        elif current:
            lines.append(current)
            current = 0
    if current:
        lines.append(current)
    return lines


def check_japanese(program, folder):
    """Japanese in a window of no language is drawn from an installed face, not as empty boxes."""
    console = Console(program, folder)
    console.send('[display "日本語の花火\\nNihongo no hanabi\\n大会夜空星雲"]')
    shown = wait_for(lambda: len(visible_windows()) == 1)
    window = visible_windows()[:1]
    if shown and window:
        time.sleep(1.5)
        shot = screenshot(folder, 'japanese.png')
        x0, y0, w, _ = window_origin(window[0])
        lines = ink_lines(shot, x0, y0, x0 + w, y0 + 80)
        check(len(lines) == 3, 'three lines drawn (%r)' % lines)
        if len(lines) == 3:
            japanese, latin, other = lines
            check(latin / 3 <= japanese <= latin * 3, 'Japanese ink within a factor 3 of its transliteration (%d, %d)'
                  % (japanese, latin))
            # Empty boxes look the same whatever the characters: glyphs do not.
            check(japanese != other, 'different characters, different ink (%d, %d)' % (japanese, other))
    else:
        check(False, 'the Japanese window is shown')
    console.close()


def red_pixels(path, left, top, right, bottom):
    width, _, rgb = rgb_of(path)
    count = 0
    for y in range(top, bottom):
        for x in range(left, right):
            i = (y * width + x) * 3
            count += rgb[i] > 200 and rgb[i + 1] < 60 and rgb[i + 2] < 60
    return count


def grey_pixels(path, points):
    """Of (coordinate, x, y) triples, the coordinates whose pixel shows a
    scroll bar's thumb grey (b4b4b4)."""
    width, _, rgb = rgb_of(path)
    found = []
    for coordinate, x, y in points:
        i = (y * width + x) * 3
        if all(abs(rgb[i + k] - 0xb4) < 8 for k in range(3)):
            found.append(coordinate)
    return found


def grey_rows(path, x, top, bottom):
    """The pixel rows of the column at x that show the thumb grey."""
    return grey_pixels(path, ((y, x, y) for y in range(top, bottom)))


def grey_columns(path, y, left, right):
    """The pixel columns of the row at y that show the thumb grey."""
    return grey_pixels(path, ((x, x, y) for x in range(left, right)))


def shown_and_focused(console, document, what, x, y):
    """Shows a document, waits for its window and clicks into it at (x, y):
    the window and its geometry, or None when it never appeared."""
    console.send(document)
    window = shown_window(what)
    if not window:
        return None, None
    geometry = window_origin(window[0])
    xdotool('mousemove', '--window', window[0], str(x), str(y))
    xdotool('click', '1')
    time.sleep(1.5)
    return window, geometry


# 80 rows; the last one's first cell is red, so the screen shows whether
# row 80 is in view.
LONG_TABLE = ("[display '[kml [body [table [tr [th \"Row\"] [th \"Cue\"]] %s "
              "[tr [td [style {[backgroundColor \"ff0000\"]}] \"Row 80\"] [td \"cue 80\"]]]]]]"
              % ' '.join('[tr [td "Row %d"] [td "cue %d"]]' % (i, i) for i in range(1, 80)))


# The bars' arrow buttons are 14 points square: 19 pixels at 96 dots per inch.
ARROW = 19


def button_pixels(path, x, y):
    """Whether the pixel shows an arrow button's face (d0d0d0)."""
    width, _, rgb = rgb_of(path)
    i = (y * width + x) * 3
    return all(abs(rgb[i + k] - 0xd0) < 8 for k in range(3))


def drag(window, start, end):
    """Presses at start, moves half-way and on to end, releases (window coordinates)."""
    xdotool('mousemove', '--window', window, str(start[0]), str(start[1]))
    xdotool('mousedown', '1')
    xdotool('mousemove', '--window', window, str((start[0] + end[0]) // 2), str((start[1] + end[1]) // 2))
    xdotool('mousemove', '--window', window, str(end[0]), str(end[1]))
    xdotool('mouseup', '1')
    time.sleep(1.5)


def check_scrolling(program, folder):
    """A table taller than its window scrolls with Page Down, End, Home, the wheel and its bar."""
    console = Console(program, folder)
    window, geometry = shown_and_focused(console, LONG_TABLE, 'the long table is shown', 200, 200)
    if window:
        x0, y0, w, h = geometry
        bar_x = w - 7
        shot = screenshot(folder, 'scroll_top.png')
        top_thumb = grey_rows(shot, x0 + bar_x, y0, y0 + h)
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) == 0, 'row 80 is out of view at first')
        check(button_pixels(shot, x0 + bar_x, y0 + ARROW // 2) and button_pixels(shot, x0 + bar_x, y0 + h - ARROW // 2),
              'the bar has its arrow buttons at both ends')
        check(bool(top_thumb) and ARROW - 1 <= top_thumb[0] - y0 <= ARROW + 3 and top_thumb[-1] < y0 + h // 2,
              'a scroll bar with its thumb at the top, below the up arrow (thumb rows %s)'
              % ((top_thumb[0] - y0, top_thumb[-1] - y0) if top_thumb else None,))
        # The down arrow steps down: the thumb moves down.
        xdotool('mousemove', '--window', window[0], str(bar_x), str(h - ARROW // 2))
        xdotool('click', '1')
        time.sleep(1.5)
        shot = screenshot(folder, 'scroll_arrow_down.png')
        stepped = grey_rows(shot, x0 + bar_x, y0, y0 + h)
        check(bool(stepped) and bool(top_thumb) and stepped[0] > top_thumb[0] and
              red_pixels(shot, x0, y0, x0 + w, y0 + h) == 0,
              'the down arrow steps the document down (thumb from row %s to %s)'
              % (top_thumb[0] - y0 if top_thumb else None, stepped[0] - y0 if stepped else None))
        for _ in range(10):
            xdotool('key', 'Page_Down')
        time.sleep(1.5)
        shot = screenshot(folder, 'scroll_page_down.png')
        bottom_thumb = grey_rows(shot, x0 + bar_x, y0, y0 + h)
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) > 200, 'Page Down brings row 80 into view')
        check(bool(bottom_thumb) and y0 + h - ARROW - 4 <= bottom_thumb[-1] < y0 + h - ARROW + 1,
              'the thumb went to the bottom, above the down arrow')
        xdotool('key', 'Home')
        time.sleep(1.5)
        shot = screenshot(folder, 'scroll_home.png')
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) == 0, 'Home goes back to the top')
        xdotool('key', 'End')
        time.sleep(1.5)
        shot = screenshot(folder, 'scroll_end.png')
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) > 200, 'End shows row 80')
        # The wheel towards the user moves down, away from the user up.
        xdotool('mousemove', '--window', window[0], '200', '200')
        xdotool('click', '--repeat', '40', '4')
        time.sleep(1.5)
        shot = screenshot(folder, 'scroll_wheel_up.png')
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) == 0, 'the wheel scrolls back up')
        xdotool('click', '--repeat', '40', '5')
        time.sleep(1.5)
        shot = screenshot(folder, 'scroll_wheel_down.png')
        thumb = grey_rows(shot, x0 + bar_x, y0, y0 + h)
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) > 200, 'the wheel scrolls down to row 80')
        # The thumb, dragged from the bottom to the top and back.
        if thumb:
            drag(window[0], (bar_x, (thumb[0] + thumb[-1]) // 2 - y0), (bar_x, 2))
            shot = screenshot(folder, 'scroll_drag_up.png')
            thumb = grey_rows(shot, x0 + bar_x, y0, y0 + h)
            check(red_pixels(shot, x0, y0, x0 + w, y0 + h) == 0 and bool(thumb) and thumb[0] - y0 <= ARROW + 3,
                  'dragging the thumb to the top scrolls back to the first rows')
        if thumb:
            drag(window[0], (bar_x, (thumb[0] + thumb[-1]) // 2 - y0), (bar_x, h + 40))
            shot = screenshot(folder, 'scroll_drag_down.png')
            thumb = grey_rows(shot, x0 + bar_x, y0, y0 + h)
            check(red_pixels(shot, x0, y0, x0 + w, y0 + h) > 200 and bool(thumb) and
                  thumb[-1] >= y0 + h - ARROW - 4, 'dragging the thumb past the bottom shows row 80')
        # A press on the track just below the up arrow moves the thumb
        # there: row 80 leaves the view.
        xdotool('mousemove', '--window', window[0], str(bar_x), str(ARROW + 4))
        xdotool('click', '1')
        time.sleep(1.5)
        shot = screenshot(folder, 'scroll_track_press.png')
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) == 0, 'a press on the track moves the document to the top')
    close_cleanly(console)


# One row of 12 cells 150 points wide; the last one is red, so the screen
# shows whether the table's right end is in view.
WIDE_TABLE = ("[display '[kml [body [table [tr %s [td [style {[width 150] [backgroundColor \"ff0000\"]}] "
              "\"Cue 12\"]]]]]]" % ' '.join('[td [style {[width 150]}] "Cue %d"]' % i for i in range(1, 12)))


def check_sideways(program, folder):
    """A table wider than its window scrolls sideways; a short one gets no vertical bar."""
    console = Console(program, folder)
    window, geometry = shown_and_focused(console, WIDE_TABLE, 'the wide table is shown', 200, 20)
    if window:
        x0, y0, w, h = geometry
        shot = screenshot(folder, 'sideways_left.png')
        thumb = grey_columns(shot, y0 + h - 7, x0, x0 + w)
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) == 0, 'the wide table\'s last cell is out of view at first')
        check(button_pixels(shot, x0 + ARROW // 2, y0 + h - 7), 'the sideways bar has its left arrow')
        check(bool(thumb) and ARROW - 1 <= thumb[0] - x0 <= ARROW + 3 and thumb[-1] < x0 + w - 20,
              'a sideways bar with its thumb at the left, beside the arrow (thumb columns %s)'
              % ((thumb[0] - x0, thumb[-1] - x0) if thumb else None,))
        check(not grey_rows(shot, x0 + w - 7, y0, y0 + h - 20), 'no vertical bar for a short document')
        for _ in range(60):
            xdotool('key', 'Right')
        time.sleep(1.5)
        shot = screenshot(folder, 'sideways_right_key.png')
        thumb = grey_columns(shot, y0 + h - 7, x0, x0 + w)
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) > 200, 'Right brings the last cell into view')
        check(bool(thumb) and thumb[-1] >= x0 + w - ARROW - 4, 'the sideways thumb went to the right')
        for _ in range(60):
            xdotool('key', 'Left')
        time.sleep(1.5)
        shot = screenshot(folder, 'sideways_left_key.png')
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) == 0, 'Left goes back to the left end')
        xdotool('keydown', 'shift')
        xdotool('click', '--repeat', '40', '5')
        xdotool('keyup', 'shift')
        time.sleep(1.5)
        shot = screenshot(folder, 'sideways_shift_wheel.png')
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) > 200, 'Shift and the wheel scroll sideways')
        xdotool('click', '--repeat', '40', '6')
        time.sleep(1.5)
        shot = screenshot(folder, 'sideways_wheel_left.png')
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) == 0, 'the sideways wheel button goes back left')
        thumb = grey_columns(screenshot(folder, 'sideways_before_drag.png'), y0 + h - 7, x0, x0 + w)
        start = (thumb[0] + thumb[-1]) // 2 - x0 if thumb else ARROW + 6
        drag(window[0], (start, h - 7), (w + 40, h - 7))
        shot = screenshot(folder, 'sideways_drag.png')
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) > 200, 'dragging the sideways thumb shows the last cell')
    close_cleanly(console)


def differing_pixels(first, second, left, top, right, bottom):
    """The pixels of the box whose colours differ clearly between two screenshots."""
    width, _, a = rgb_of(first)
    _, _, b = rgb_of(second)
    count = 0
    for y in range(top, bottom):
        for x in range(left, right):
            i = (y * width + x) * 3
            count += sum(abs(a[i + k] - b[i + k]) for k in range(3)) > 150
    return count


# The wide row inside a user's own div (inside another): the div does not
# cut off what reaches past it, so the window scrolls to the red last cell.
DIV_TABLE = WIDE_TABLE.replace("[body [table", "[body [div [div [table").replace("]]]]]]", "]]]]]]]]")


def check_div_overflow(program, folder):
    """Content wider than a user's div shows when the window scrolls to it."""
    console = Console(program, folder)
    window, geometry = shown_and_focused(console, DIV_TABLE, 'the wide table inside divs is shown', 200, 20)
    if window:
        x0, y0, w, h = geometry
        shot = screenshot(folder, 'div_overflow_left.png')
        check(bool(grey_columns(shot, y0 + h - 7, x0, x0 + w)), 'the divs\' wide content gets a sideways bar')
        xdotool('key', 'End')
        for _ in range(60):
            xdotool('key', 'Right')
        time.sleep(1.5)
        shot = screenshot(folder, 'div_overflow_right.png')
        check(red_pixels(shot, x0, y0, x0 + w, y0 + h) > 200, 'the last cell past the div\'s width shows')
    close_cleanly(console)


def check_language(program, folder):
    """A script sets a window's language; the window draws itself again in it, from scratch."""
    console = Console(program, folder)
    console.send('[setq w [display "直 骨 角 Hello"]]')
    shown = wait_for(lambda: len(visible_windows()) == 1)
    window = visible_windows()[:1]
    if shown and window:
        time.sleep(1.5)
        x0, y0, w, _ = window_origin(window[0])
        before = dark_pixels(screenshot(folder, 'language_en.png'), x0, y0, x0 + w, y0 + 40)
        console.send("[setLanguage w 'ja]")
        console.send('[language w]')
        time.sleep(1.5)
        japanese = dark_pixels(screenshot(folder, 'language_ja.png'), x0, y0, x0 + w, y0 + 40)
        # The same Han characters in a Chinese face: 直 骨 角 are drawn
        # differently in Japan and in China.
        console.send("[setLanguage w 'zhHans]")
        time.sleep(1.5)
        differing = differing_pixels(os.path.join(folder, 'language_ja.png'),
                                     screenshot(folder, 'language_zh.png'), x0, y0, x0 + 120, y0 + 40)
        check(differing > 40, 'Chinese and Japanese draw in faces of their own (%d pixels differ)' % differing)
        console.send("[setLanguage w 'en]")
        time.sleep(1.5)
        after = dark_pixels(screenshot(folder, 'language_en_again.png'), x0, y0, x0 + w, y0 + 40)
        # Drawn over what was there, the languages' glyphs would pile up
        # (about twice the ink); drawn afresh, the faces differ a little.
        check(before > 50 and japanese < before * 1.5 and after < before * 1.5,
              'each language draws the window afresh (%d, %d, %d dark pixels)' % (before, japanese, after))
    else:
        check(False, 'the window whose language is set is shown')
    console.close()
    with open(os.path.join(folder, 'console.out')) as out:
        answers = [line.strip() for line in out if line.strip()]
    check('ja' in answers, 'the window answers the language the script gave it')


def main(program, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    check_dialog(program, scratch)
    check_dialog_sizes(program, scratch)
    check_table(program, scratch)
    check_accents(program, scratch)
    check_japanese(program, scratch)
    check_scrolling(program, scratch)
    check_sideways(program, scratch)
    check_div_overflow(program, scratch)
    check_language(program, scratch)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
    print('%d passed, %d failed' % (len(passes), len(failures)))
    sys.exit(1 if failures else 0)
