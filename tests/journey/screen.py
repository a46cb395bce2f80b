"""What the design window shows, read from the screen: the event count
and the selection below the 3D view, the clock, the timeline."""
import re

import desktop
from desktop import NotYet


def counts(session):
    """(count, selected): the two numbers at the 3D view's lower right.
    The lock button overlaps the start of "Count:", so only the numbers at
    the ends of the two lines are read."""
    x, y, w, h = session.view
    area = desktop.crop(desktop.screenshot(), (x + w - 104, y + h - 60, 104, 60))
    # Light text on the dark view, read as black on white.
    ink = area.convert("L").point(lambda p: 0 if p > 120 else 255)
    text = desktop.read_text(ink, line=False)
    lines = [line for line in text.splitlines() if line.strip()]
    numbers = [re.search(r"(\d+)\]?\s*$", line) for line in lines]
    if len(lines) != 2 or not all(numbers) or "ected" not in lines[1]:
        raise NotYet("the counts read %r" % text)
    return int(numbers[0].group(1)), int(numbers[1].group(1))


def wait_counts(session, count=None, selected=None, timeout=20):
    def probe():
        seen = counts(session)
        if (count is not None and seen[0] != count) or (selected is not None and seen[1] != selected):
            raise NotYet("Count: %d, Selected: %d on the screen" % seen)
        return seen
    return desktop.wait_for("Count: %s, Selected: %s on the screen" % (count, selected), probe, timeout)


def _light_runs(pixels, width, row, threshold=200, gap=14):
    return desktop.runs_of((pixels[c, row] > threshold for c in range(width)), gap)


def position_labels(session, expected=9):
    """The screen points of the position labels the 3D view draws over the
    ground (white text on dark boxes), left to right: the row of the view's
    lower part whose light runs are `expected` many, each of label width."""
    x, y, w, h = session.view
    top = y + int(h * 0.70)
    band = desktop.crop(desktop.screenshot(), (x, top, w, int(h * 0.22))).convert("L")
    pixels = band.load()
    for row in range(band.height):
        runs = _light_runs(pixels, band.width, row)
        if len(runs) == expected and all(8 <= b - a <= 60 for a, b in runs):
            return [(x + (a + b) // 2, top + row) for a, b in runs]
    raise NotYet("no row of %d position labels in the lower part of the 3D view" % expected)


def timeline(session):
    """The timeline's scale read from its ruler: (x of 0 s, pixels a second,
    y of the ruler's labels), all on the screen. The ruler labels each
    tick's second just right of the tick."""
    x, y, w, h = session.geometry
    ruler_y = y + h - 37
    band = desktop.crop(desktop.screenshot(), (x, ruler_y - 8, w - 120, 16))
    seen = {}
    for text, wx, wy, ww, wh in desktop.words(band, scale=4):
        if text.isdigit() and int(text) % 5 == 0 and int(text) > 0:
            seen.setdefault(int(text), x + wx - 4)
    marks = sorted(seen.items())
    if len(marks) < 2:
        raise NotYet("the ruler's labels read %r" % marks)
    (s0, x0), (s1, x1) = marks[0], marks[-1]
    per_second = (x1 - x0) / float(s1 - s0)
    if per_second <= 0:
        raise NotYet("the ruler's labels read %r" % marks)
    return x0 - s0 * per_second, per_second, ruler_y


def clock(session):
    """The time the cursor's label shows at the top of the timeline, in
    seconds (of the first minute)."""
    x, y, w, h = session.view
    band = desktop.crop(desktop.screenshot(), (x, y + h, w - 120, 30))
    seen = []
    for scale in (2, 3):
        for text, *_ in desktop.words(band, scale=scale):
            seen.append(text)
            # The minutes stand beside the cursor's mark, which reads as a
            # letter or a digit of its own; the journey's show is shorter
            # than a minute, so only the seconds are read.
            match = re.search(r"[:;]\s*(\d\d)\s*[.,]\s*(\d{3})$", text)
            if match:
                return int(match.group(1)) + int(match.group(2)) / 1000.0
        # A space read inside the time splits it into two words.
        match = re.search(r"[:;]\s*(\d\d)\s*[.,]\s*(\d{3})", " ".join(seen))
        if match:
            return int(match.group(1)) + int(match.group(2)) / 1000.0
    raise NotYet("no time on the timeline's cursor (read %s)" % seen)


def event_row_at(session, screen_x, light=170):
    """The y of the timeline row that draws something light at screen_x
    (an event's line), the lowest one when several do."""
    x, y, w, h = session.view
    top, bottom = y + h + 30, session.geometry[1] + session.geometry[3] - 50
    column = desktop.crop(desktop.screenshot(), (screen_x, top, 1, bottom - top)).convert("L").load()
    rows = [top + r for r in range(bottom - top) if column[0, r] > light]
    if not rows:
        raise NotYet("nothing drawn on the timeline at x %d" % screen_x)
    return rows[-1]


def play_clock(session):
    """The large clock the 3D view shows at its lower right while the show
    plays, in seconds (of the first minute)."""
    x, y, w, h = session.view
    band = desktop.crop(desktop.screenshot(), (x + w - 220, y + h - 56, 220, 56))
    text = desktop.read_text(band)
    # OCR now and then reads a space beside the dot ("00:09. 792").
    match = re.search(r"[:;]\s*(\d\d)\s*[.,]\s*(\d{3})", text)
    if not match:
        raise NotYet("no play clock at the view's lower right (read %r)" % text)
    return int(match.group(1)) + int(match.group(2)) / 1000.0
