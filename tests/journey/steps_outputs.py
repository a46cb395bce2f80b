"""What the show gives a designer to take away: the printed cue list and
labels, the script table as a spreadsheet and in the file type typed for
it, a still picture of the show
and a movie of it. Each is asked for through the menus and their dialogs
and checked in the file the program writes."""
import os
import re
import time

import desktop
import screen
import tables
from desktop import NotYet, StepFailure, wait_for

# The rows of File > Print > Report... and Labels... are the show's
# templates of that kind sorted by name: the fourth report is the cue list,
# the first labels template a sheet of labels.
CUE_LIST_ROW = "#3"
FIRST_LABELS_ROW = "#0"

# What the movie may take over its own start before its memory counts as
# growing with every frame, and what it may take at all while a cancel is
# on its way (past that the program is killed: never the machine's memory).
MOVIE_GROWTH_MB = 1536
MOVIE_CEILING_MB = 4096
MOVIE_SECONDS = 10
# About two 720p frames a second on llvmpipe: 300 frames and their sound
# take some 150 s on an idle machine.
MOVIE_TIME_LIMIT = 150 * desktop.PATIENCE


# ---- the program's own dialogs

def _read_words(box):
    """The words in a box of the screen as (text, x, y, w, h) on the
    screen. Read off a black-and-white copy: the dialogs' grey buttons
    read as nothing otherwise."""
    image = desktop.crop(desktop.screenshot(), box).convert("L").point(lambda p: 0 if p < 150 else 255)
    return [(text, box[0] + x, box[1] + y, w, h) for text, x, y, w, h in desktop.words(image, scale=3)]


def _plain(text):
    return re.sub(r"[^a-z0-9:.%]", "", text.lower())


def _label(found, label):
    """The words of label, one after the other on a line, or None."""
    want = [_plain(w) for w in label.split()]
    for i in range(len(found)):
        run = found[i:i + len(want)]
        if len(run) == len(want) and [_plain(w[0]) for w in run] == want and \
                all(abs(w[2] - run[0][2]) <= 6 for w in run):
            return run
    return None


def _find(found, label):
    """The screen point of label's words, or None."""
    run = _label(found, label)
    if not run:
        return None
    return (run[0][1] + run[-1][1] + run[-1][3]) // 2, run[0][2] + run[0][4] // 2


def _dialog(title, timeout=20):
    window = wait_for("a window titled %r" % title, lambda: desktop.window_titled(title), timeout)
    box = wait_for("the place of the window %r" % title, lambda: desktop.geometry_of(window), 5)
    return window, box


def _point_of(box, label, what, timeout=10):
    def probe():
        found = _read_words(box)
        point = _find(found, label)
        if not point:
            raise NotYet("the words read there: %s" % " ".join(w[0] for w in found))
        return point
    return wait_for(what, probe, timeout)


def _press(box, label, where):
    x, y = _point_of(box, label, "the button %r in %s" % (label, where))
    desktop.click(x, y)


def _wait_gone(window, what, timeout=20):
    def gone():
        if desktop.geometry_of(window):
            raise NotYet("%s still on the screen" % what)
        return True
    wait_for("%s closed" % what, gone, timeout)


class _Form:
    """A form of the program's own: its fields are the white boxes
    (tables.form_fields), each named by the label left of it on its line."""

    def __init__(self, window, box, where):
        self.window, self.box, self.where = window, box, where

        def read():
            found = _read_words(box)
            fields = tables.form_fields(window)
            if not fields:
                raise NotYet("no field seen")
            return found, fields
        self.words, self.fields = wait_for("the fields of %s" % where, read, 10)

    def field(self, label):
        run = _label(self.words, label)
        if not run:
            raise StepFailure("%s has no label %r (its words: %s)"
                              % (self.where, label, " ".join(w[0] for w in self.words)))
        end, middle = run[-1][1] + run[-1][3], run[0][2] + run[0][4] // 2
        right = [f for f in self.fields if f[0] >= end and f[1] <= middle <= f[1] + f[3]]
        if not right:
            raise StepFailure("%s has no field right of %r" % (self.where, label))
        return min(right, key=lambda f: f[0])

    def reads(self, label, value):
        field = self.field(label)

        def probe():
            text = tables.field_text(field)
            if _plain(text) != _plain(value):
                raise NotYet("%r reads %r" % (label, text))
            return text
        return wait_for("%r reading %r in %s" % (label, value, self.where), probe, 10)

    def choose(self, label, choice):
        """Opens the selector with a click and clicks the choice in the
        list it drops down."""
        before = {d[0] for d in desktop.override_redirect_windows()}
        x, y, w, h = self.field(label)
        desktop.click(x + w // 2, y + h // 2)

        def dropped():
            fresh = [d for d in desktop.override_redirect_windows() if d[0] not in before and d[3] > 20]
            if not fresh:
                raise NotYet("no list dropped down")
            return fresh[-1]
        drop = wait_for("the list of %r in %s" % (label, self.where), dropped, 10)
        desktop.click(*_point_of(drop[1:], choice, "%r in the list of %r" % (choice, label)))

        def closed():
            if drop[0] in {d[0] for d in desktop.override_redirect_windows()}:
                raise NotYet("the list is still open")
            return True
        wait_for("the list of %r closed" % label, closed, 10)
        self.reads(label, choice)

    def type(self, label, text):
        """Replaces the field's text; Tab then takes the focus (and the
        text cursor, which reads as a letter) to the next field."""
        x, y, w, h = self.field(label)
        desktop.click(x + w // 2, y + h // 2)
        desktop.keys("ctrl+a")
        desktop.type_text(text)
        desktop.keys("Tab")
        self.reads(label, text)


def _box(title, timeout):
    """The text of the program's box of the title when one comes up within
    timeout seconds (it is then closed with Return), else None."""
    try:
        window, box = _dialog(title, timeout)
    except StepFailure:
        return None
    found = _read_words(box)
    text = " ".join(w[0] for w in found if w[2] < box[1] + box[3] * 2 // 3)
    desktop.focus(window)
    desktop.keys("Return")
    _wait_gone(window, "the box %r" % title)
    return text


def _error_box(timeout=3.0):
    return _box("Error", timeout)


def _written_message(pathname, what, timeout=10.0):
    """The program's message after a file was written: it must come, name
    the file, and be no error box. Answers its text."""
    error = _error_box(1.0)
    if error:
        raise StepFailure("after %s the program said %r in an error box" % (what, error))
    said = _box("Message", timeout)
    if said is None:
        raise StepFailure("after %s no message said what was written" % what)
    if _plain(os.path.basename(pathname)) not in _plain(said):
        raise StepFailure("the message after %s does not name %s: %r" % (what, os.path.basename(pathname), said))
    return said


# ---- files

def _handed_over(session, pathname, what, timeout=30):
    """Waits for the file to be handed to the desktop's handler and to be
    there, not empty."""
    def probe():
        if pathname not in session.opened_files():
            raise NotYet("handed to the desktop: %s" % (session.opened_files()[-3:] or "nothing"))
        if not os.path.isfile(pathname) or os.path.getsize(pathname) == 0:
            raise NotYet("%s handed over but %s" % (pathname, "empty" if os.path.isfile(pathname) else "missing"))
        return True
    wait_for("%s written to %s and handed to the desktop" % (what, pathname), probe, timeout)


def _saved_through_dialog(session, asked_before, what):
    asked = session.dialogs_asked()[asked_before:]
    if not any("--save" in line for line in asked):
        raise StepFailure("%s was written without a save dialog asking (asked: %s)" % (what, asked or "nothing"))


def _pdf_pages(pathname):
    info = desktop.run("pdfinfo", pathname)
    match = re.search(r"^Pages:\s*(\d+)", info, re.M)
    if not match:
        raise StepFailure("pdfinfo reads no page count in %s: %s" % (pathname, info.strip()[:200]))
    return int(match.group(1))


def _first_page(pathname, keep):
    """The first page drawn at 60 dpi (kept at keep.png for a person), and
    its count of dark pixels."""
    from PIL import Image
    desktop.run("pdftoppm", "-r", "60", "-f", "1", "-l", "1", "-singlefile", "-png", pathname, keep)
    page = Image.open(keep + ".png").convert("L")
    return sum(1 for v in page.getdata() if v < 128)


def _pdf_text(pathname):
    """The PDF's text; a warning of poppler's is a fault of the file (a
    reader's copy and search then find nothing)."""
    done = desktop._completed(["pdftotext", "-layout", pathname, "-"], 60, text=True)
    if done.returncode != 0 or done.stderr.strip():
        raise StepFailure("pdftotext reads %s with %s: %s" % (
            pathname, "status %d" % done.returncode if done.returncode else "warnings", done.stderr.strip()[:300]))
    return done.stdout


def _pdf_images(pathname):
    """The rows of pdfimages -list: (page, width, height) of each image."""
    out = desktop.run("pdfimages", "-list", pathname)
    images = []
    for line in out.splitlines()[2:]:
        cells = line.split()
        if len(cells) > 4 and cells[0].isdigit():
            images.append((int(cells[0]), int(cells[3]), int(cells[4])))
    return images


def _script_rows(session, name):
    """The show's events: the rows of the script table exported as the
    program's text table into the Desktop folder."""
    rows = tables.export_script_table(session, os.path.join(session.home, name))
    if not rows:
        raise StepFailure("the exported script table %s has no event row" % name)
    return rows


def _column(rows, name):
    if name not in rows[0]:
        raise StepFailure("the script table has no column %r (its columns: %s)" % (name, ", ".join(rows[0])))
    return [row[name] for row in rows]


# ---- prints

def prints(session):
    rows = _script_rows(session, "events-for-prints.txt")
    times, parts, places = (_column(rows, n) for n in ("Event Time", "Part Number", "Position"))

    report = os.path.join(session.home, "cue-list.pdf")
    asked = len(session.dialogs_asked())
    session.answer_dialog(report)
    session.choose("File", "Print", "Report...", CUE_LIST_ROW)
    _handed_over(session, report, "the cue list")
    _saved_through_dialog(session, asked, "the cue list")
    pages = _pdf_pages(report)
    text = _pdf_text(report)
    if "Cue List" not in text:
        raise StepFailure("File > Print > Report... row %s printed no cue list: its text begins %r"
                          % (CUE_LIST_ROW, text.strip()[:200]))
    lines = [line.split() for line in text.splitlines()]
    missing = []
    for row, time_text, part, place in zip(rows, times, parts, places):
        if time_text not in text:
            missing.append("the time %s" % time_text)
        # One line of the list for each event: its position, its part and,
        # once addressed, its rail and pin.
        wanted = [place, part] + [row[n] for n in ("Rail", "Pin") if row.get(n)]
        if not any(all(w in line for w in wanted) for line in lines):
            missing.append("a line with %s" % " ".join(wanted))
    if missing:
        raise StepFailure("the cue list (%s) lacks %s; its text:\n%s" % (report, "; ".join(missing[:6]), text[:1500]))
    ink = _first_page(report, os.path.join(session.out, "prints-cue-list-page1"))
    if ink < 500:
        raise StepFailure("the cue list's first page has only %d dark pixels" % ink)
    # Each event's effect icon is printed as a picture of its own.
    icons = [i for i in _pdf_images(report) if i[0] == 1]
    if not icons:
        raise StepFailure("the cue list's first page holds no image: its effect icons are not printed as pictures")

    labels = os.path.join(session.home, "labels.pdf")
    asked = len(session.dialogs_asked())
    session.answer_dialog(labels)
    session.choose("File", "Print", "Labels...", FIRST_LABELS_ROW)
    _handed_over(session, labels, "the labels")
    _saved_through_dialog(session, asked, "the labels")
    # When the template's page breaks take more sheets than the labels fill,
    # the print says so (read below, once the sheets are counted).
    note = _box("Message", 10)
    label_pages = _pdf_pages(labels)
    if label_pages < 1:
        raise StepFailure("the labels (%s) have %d pages" % (labels, label_pages))
    label_text = _pdf_text(labels)
    unlabelled = sorted({p for p in parts if p not in label_text})
    if unlabelled:
        raise StepFailure("the labels (%s) name no %s; their text begins %r"
                          % (labels, ", ".join(unlabelled), label_text.strip()[:300]))
    label_ink = _first_page(labels, os.path.join(session.out, "prints-labels-page1"))
    if label_ink < 200:
        raise StepFailure("the labels' first page has only %d dark pixels" % label_ink)
    # The sheet holds 30 labels and its template starts a sheet for each
    # rail: no more sheets than rails (one for events without a rail).
    rails = {row.get("Rail", "") for row in rows}
    if label_pages > max(1, len(rails)):
        raise StepFailure("%d labels on sheets of 30 take %d pages for %d rail(s) %s"
                          % (len(rows), label_pages, len(rails), sorted(rails)))
    needed = max(1, -(-len(rows) // 30))
    if label_pages > needed:
        said = _plain(note or "")
        if not note or "newsheet" not in said or "rail" not in said or "sheetsprinted:%d" % label_pages not in said:
            raise StepFailure("%d labels took %d sheets of 30 and the print said %r, not that the template starts "
                              "a new sheet at each rail" % (len(rows), label_pages, note))
    elif note:
        raise StepFailure("the labels filled their %d sheet(s), yet the print said %r" % (label_pages, note))
    return ("cue list: %d page(s) naming all %d events' times, parts, positions and addresses, %d dark pixels and "
            "%d icon images on page 1; labels: %d page(s) for %d rail(s), %d dark pixels on page 1, the print said "
            "%r; both read without a warning" % (pages, len(rows), ink, len(icons), label_pages, len(rails), label_ink,
                                                 note))


# ---- the table as a spreadsheet

# The columns a spreadsheet counts with: their cells are numbers (times in
# seconds), not texts.
NUMBER_COLUMNS = ("Event Time", "Effect Time", "Size", "Duration")


def _as_number(text):
    """The number a table text shows: a time in seconds, or a decimal
    before a short unit ("4\"", "75mm"); None for other texts."""
    seconds = tables.seconds(text) if ":" in (text or "") else None
    if seconds is not None:
        return seconds
    match = re.fullmatch(r"(-?\d+(?:\.\d+)?)[A-Za-z\"'%]{0,3}", (text or "").strip())
    return float(match.group(1)) if match else None


def table_xlsx(session):
    compared = _script_rows(session, "events-for-xlsx.txt")
    pathname = os.path.join(session.home, "script-table.xlsx")
    # Read back with openpyxl: a workbook, its first sheet the table.
    rows = tables.export_script_table(session, pathname)
    with open(pathname, "rb") as f:
        if f.read(2) != b"PK":
            raise StepFailure("%s is no XLSX workbook (no zip archive)" % pathname)
    values = tables.xlsx_values(pathname)
    untitled = [i + 1 for i, name in enumerate(values[0]) if not (name or "").strip()]
    if untitled:
        raise StepFailure("the XLSX's columns %s have no title (its titles: %s)" % (untitled, values[0]))
    counted = []
    for name in NUMBER_COLUMNS:
        if name not in values[0]:
            continue
        at = values[0].index(name)
        kinds = {type(row[at]).__name__ for row in values[1:] if at < len(row) and row[at] not in (None, "")}
        if not kinds <= {"int", "float"}:
            raise StepFailure("the XLSX's %s cells are %s, not numbers: %s" % (
                name, sorted(kinds), [row[at] for row in values[1:4] if at < len(row)]))
        counted.append(name)
    if "Event Time" not in counted:
        raise StepFailure("the XLSX has no Event Time column to count with (its titles: %s)" % values[0])
    header = list(rows[0]) if rows else []
    if "Part Number" not in header or "Event Time" not in header:
        raise StepFailure("the XLSX's first row is not the script table's header: %s" % header)
    shown = screen.wait_counts(session)[0]
    if len(rows) != len(compared) or len(rows) != shown:
        raise StepFailure("the XLSX has %d event rows, the text export %d, the show counts %d events"
                          % (len(rows), len(compared), shown))
    for name in ("Event Time", "Effect Time", "Part Number", "Position", "Rail", "Pin", "Size", "Duration"):
        if name not in compared[0]:
            continue
        mine, theirs = [r.get(name, "") for r in rows], [r[name] for r in compared]
        if name in counted:
            # The same numbers: the sheet's seconds are the text's times.
            differ = [(a, b) for a, b in zip(mine, theirs)
                      if (a == "") != (b == "") or (a != "" and abs(float(a) - (_as_number(b) or 0)) > 0.0005)]
        else:
            differ = [(a, b) for a, b in zip(mine, theirs) if a != b]
        if differ:
            raise StepFailure("the XLSX's %s column %s differs from the text export's %s" % (name, mine, theirs))
    return ("%s: %d event rows under a header of %d titled columns, as in the text export and the show's count; "
            "%s hold numbers" % (os.path.basename(pathname), len(rows), len(header), ", ".join(counted)))


# ---- the file type the designer asks for

def table_types(session):
    """A table exported with the type typed in the save dialog's name is
    written as that type; the type chosen in the export form is the type
    written for a name typed without one, which gets that type's extension;
    left as the form starts, that is XLSX."""
    header = list(_script_rows(session, "events-for-types.txt")[0])
    seen = []
    for name, kind in (("script-typed.csv", "csv"), ("script-typed.txt", "txt"), ("script-typed.xlsx", "xlsx")):
        pathname = os.path.join(session.home, name)
        rows = tables.export_script_table(session, pathname)
        with open(pathname, "rb") as f:
            start = f.read(4)
        if (start[:2] == b"PK") != (kind == "xlsx"):
            raise StepFailure("%s, typed in the save dialog, was written as %s" % (
                name, "an XLSX workbook" if start[:2] == b"PK" else "text"))
        if list(rows[0]) != header:
            raise StepFailure("%s has the columns %s, the text export %s" % (name, list(rows[0]), header))
        seen.append("%s: %s, %d rows" % (name, kind.upper(), len(rows)))
    # CSV chosen in the form, no extension typed: a CSV file, named so. The
    # desktop's dialog tells the program nothing but the name, so the form
    # is where the type is chosen; the dialog offers that type's files.
    chosen = os.path.join(session.home, "script-chosen")
    asked = len(session.dialogs_asked())
    rows = tables.export_script_table(session, chosen + ".csv", answer=chosen, file_type="csv")
    with open(chosen + ".csv", "rb") as f:
        start = f.read(4)
    if start[:2] == b"PK":
        raise StepFailure("CSV chosen in the export form was written as an XLSX workbook")
    if list(rows[0]) != header:
        raise StepFailure("script-chosen.csv has the columns %s, the text export %s" % (list(rows[0]), header))
    question = session.dialogs_asked()[asked:]
    offered = re.findall(r"--file-filter=([^|]*?) \|", " ".join(question))
    if not offered or not offered[0].upper().startswith("CSV"):
        raise StepFailure("with CSV chosen, the save dialog offered %s first" % (offered or "no filter"))
    seen.append("script-chosen (CSV chosen in the form): CSV, %d rows; the dialog offered %s"
                % (len(rows), " / ".join(offered)))
    # No extension typed and the form left on its first type: XLSX is the
    # one written, and its name says so.
    bare = os.path.join(session.home, "script-untyped")
    asked = len(session.dialogs_asked())
    written = tables.export_script_table(session, bare + ".xlsx", answer=bare)
    question = session.dialogs_asked()[asked:]
    if not any("--title=Export table as" in line for line in question):
        raise StepFailure("the export's save dialog was not titled after the export: %s" % question)
    seen.append("script-untyped: XLSX, %d rows" % len(written))
    return "; ".join(seen)


# ---- a still picture

def _goto_time(session, seconds):
    """Show > Goto time..., the time typed in its box."""
    session.choose("Show", "Goto time...")
    window, box = _dialog("Go to time")
    desktop.focus(window)
    desktop.type_text("%.3f" % seconds)
    desktop.keys("Return")
    _wait_gone(window, "the Goto time box")


def _render_still(session, pathname):
    """File > Create image or video > Render still image into pathname;
    answers the picture and the message that named it."""
    from PIL import Image
    asked = len(session.dialogs_asked())
    session.answer_dialog(pathname)
    session.choose("File", "Create image or video", "Render still image")
    _handed_over(session, pathname, "the still image")
    _saved_through_dialog(session, asked, "the still image")
    box = _written_message(pathname, "the still image")
    try:
        image = Image.open(pathname)
        image.load()
    except Exception as failure:
        raise StepFailure("%s is no picture: %s" % (pathname, failure))
    return image.convert("RGB"), box


def _burst_pixels(sky, still):
    """Of the sky area, the pixels the bursts changed (some channel by more
    than 32) and how many of those gained light."""
    changed = lighter = 0
    for (r0, g0, b0), (r1, g1, b1) in zip(sky.getdata(), still.getdata()):
        if max(abs(r1 - r0), abs(g1 - g0), abs(b1 - b0)) > 32:
            changed += 1
            if r1 + g1 + b1 > r0 + g0 + b0:
                lighter += 1
    return changed, lighter


def still(session):
    rows = _script_rows(session, "events-for-still.txt")
    launches = [tables.launch_seconds(row) for row in rows]
    breaks = [tables.event_seconds(row) for row in rows]
    # Before the first launch the sky is empty; just after the first break
    # its stars are spread out and still burning.
    if min(launches) <= 0.05:
        raise StepFailure("an event is launched at %.3f s: a still at 0 s would be no empty sky" % min(launches))
    _goto_time(session, 0)
    empty, box0 = _render_still(session, os.path.join(session.home, "still-empty-sky.png"))
    moment = min(breaks) + 0.8
    _goto_time(session, moment)
    image, box1 = _render_still(session, os.path.join(session.home, "still.png"))
    image.save(os.path.join(session.out, "still-bursts.png"))
    sizes = {(1280, 720), (1920, 1080), (3840, 2160)}
    if image.size not in sizes or image.size != empty.size:
        raise StepFailure("the still is %dx%d (the empty sky's %dx%d), not a movie size" % (image.size + empty.size))
    w, h = image.size
    # The sky where the bursts open: the upper part of the picture, well
    # above the horizon (which the default camera puts at three quarters
    # of its height).
    area = (0, 0, w, int(h * 0.55))
    changed, lighter = _burst_pixels(empty.crop(area), image.crop(area))
    share = changed / float(area[2] * area[3])
    if share < 0.01 or lighter < 0.6 * changed:
        raise StepFailure("the still at %.3f s differs from the empty sky at 0 s in %d pixels of the sky (%.2f %%), "
                          "%d of them lighter: no bursts" % (moment, changed, share * 100, lighter))
    return ("%dx%d still at %.3f s: %.1f %% of the sky changed from the empty sky at 0 s, %d of %d pixels lighter; "
            "the program said %r" % (w, h, moment, share * 100, lighter, changed, box1))


# ---- a movie

def _rss_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            match = re.search(r"VmRSS:\s+(\d+)\s+kB", f.read())
    except OSError:
        return None
    return int(match.group(1)) // 1024 if match else None


class _FramesInLog:
    """The last "movie frame N of M" the program wrote, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.offset = os.path.getsize(path) if os.path.exists(path) else 0
        self.frame, self.total, self.begun = 0, None, None

    def read(self):
        with open(self.path, errors="replace") as f:
            f.seek(self.offset)
            text = f.read()
        cut = text.rfind("\n") + 1
        self.offset += len(text[:cut].encode("utf-8", "replace"))
        for line in text[:cut].splitlines():
            match = re.search(r"movie frame (\d+) of (\d+)", line)
            if match:
                self.frame, self.total = int(match.group(1)) + 1, int(match.group(2))
            match = re.search(r"start_time_ (\S+) end_time_ (\S+) total_frame_count_ (\d+)", line)
            if match:
                self.begun = (float(match.group(1)), float(match.group(2)), int(match.group(3)))
        return self.frame


def _probe(pathname):
    """ffprobe's streams of the file (dicts) and its duration in seconds
    (None when it tells none)."""
    out = desktop.run("ffprobe", "-v", "error", "-show_entries",
                      "stream=codec_type,codec_name,width,height:format=duration", "-of", "compact", pathname)
    streams, duration = [], None
    for line in out.splitlines():
        kind, _, rest = line.partition("|")
        values = dict(item.split("=", 1) for item in rest.split("|") if "=" in item)
        if kind == "stream":
            streams.append(values)
        elif kind == "format":
            try:
                duration = float(values.get("duration", ""))
            except ValueError:
                pass
    return streams, duration, " ".join(out.split())


def movie(session):
    pid = session.process.pid
    pathname = os.path.join(session.home, "show.mp4")
    session.choose("File", "Create image or video", "Render movie")
    window, box = _dialog("Render movie")
    where = "the Render movie form"
    form = _Form(window, box, where)
    form.reads("Output format", "MP4 video")
    form.choose("Resolution", "720p")
    form.type("Begin Time", "00:00.000")
    form.type("End Time", "00:%02d.000" % MOVIE_SECONDS)
    form.reads("Slow-motion", "100% (normal)")
    frames = _FramesInLog(session.log_path)
    start_mb = _rss_mb(pid)
    asked = len(session.dialogs_asked())
    session.answer_dialog(pathname)
    _press(box, "Enter", where)
    _wait_gone(window, where)
    progress, _ = _dialog("Progress")
    _saved_through_dialog(session, asked, "the movie")

    def cancel():
        # The progress window's one button, Cancel, has the focus: Return
        # presses it.
        desktop.focus(progress)
        desktop.keys("Return")

    began = time.monotonic()
    peak = start_mb
    while True:
        rss = _rss_mb(pid)
        frames.read()
        if frames.begun and frames.begun[:2] != (0.0, float(MOVIE_SECONDS)):
            cancel()
            raise StepFailure("the movie job renders %.3f s to %.3f s, not the 0 s to %d s the form was given"
                              % (frames.begun[0], frames.begun[1], MOVIE_SECONDS))
        if rss is None:
            raise StepFailure("the program ended while rendering the movie after %d frames; its output ends:\n%s"
                              % (frames.frame, session.tail()))
        peak = max(peak, rss)
        if rss - start_mb > MOVIE_GROWTH_MB:
            grown = rss
            break
        if pathname in session.opened_files():
            grown = None
            break
        if time.monotonic() - began > MOVIE_TIME_LIMIT:
            cancel()
            raise StepFailure("the movie was not done within %d s: %d of %s frames, RSS %d MB to %d MB"
                              % (MOVIE_TIME_LIMIT, frames.frame, frames.total, start_mb, peak))
        time.sleep(0.1)

    if grown is not None:
        at_frame = frames.frame
        cancel()
        cancelled_at = time.monotonic()
        while desktop.geometry_of(progress):
            rss = _rss_mb(pid) or 0
            peak = max(peak, rss)
            if rss - start_mb > MOVIE_CEILING_MB or time.monotonic() - cancelled_at > 10:
                session.kill()
                break
            time.sleep(0.1)
        frames.read()
        how = "the render was cancelled" if session.alive() else "the program was killed"
        per_frame = (grown - start_mb) / float(max(at_frame, 1))
        raise StepFailure("RSS grew from %d MB to %d MB after %d of %s frames (about %d MB a frame; peak %d MB); %s"
                          % (start_mb, grown, at_frame, frames.total, per_frame, peak, how))

    _handed_over(session, pathname, "the movie")
    message = _written_message(pathname, "the movie")
    streams, duration, said = _probe(pathname)
    video = [st for st in streams if st.get("codec_type") == "video"]
    audio = [st for st in streams if st.get("codec_type") == "audio"]
    problems = []
    if len(video) != 1 or video[0].get("codec_name") != "h264":
        problems.append("video %s" % [st.get("codec_name") for st in video])
    elif (video[0].get("width"), video[0].get("height")) != ("1280", "720"):
        problems.append("a picture of %sx%s" % (video[0].get("width"), video[0].get("height")))
    if len(audio) != 1 or audio[0].get("codec_name") != "aac":
        problems.append("sound %s" % [st.get("codec_name") for st in audio])
    if duration is None or abs(duration - MOVIE_SECONDS) > 0.1:
        problems.append("%s s long" % duration)
    if problems:
        raise StepFailure("the movie %s is not H.264 + AAC, 1280x720, %d s: %s (ffprobe: %s)"
                          % (pathname, MOVIE_SECONDS, ", ".join(problems), said))
    return "%s: H.264 + AAC, 1280x720, %.3f s; RSS %d MB at the start, %d MB at the peak; the program said %r" % (
        os.path.basename(pathname), duration, start_mb, peak, message)
