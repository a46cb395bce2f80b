"""The show's tables as a person gets them out of the program, and the
program's own dialogs as a person answers them.

    export_script_table(session, pathname) -> [{header: text, ...}, ...]

        The script table (one dict per event row, in the table's order),
        exported through File > Export > Export any window...: the form's
        Table field left on (or set to) Script, its Enter button clicked, the
        save dialog answered with pathname, then the written file read back.
        The pathname's extension picks the file type, as the save dialog
        reads it: ".txt" the program's text table (tab-separated), ".csv" a
        CSV file, ".xlsx" an Excel workbook. Each cell comes back as text (""
        when empty); a column without a header is keyed "#N" (N counted from
        1), a header met again "Name (2)". A file already at pathname is
        removed first. Fails (StepFailure) when the form, the dialog or the
        file does not come, or the file is not the kind asked for.

    export_table(session, pathname, table) does the same for any table the
    form offers (tables_offered(session): "Script", "Racks", "Positions",
    ...).

    export_show_tables(session, pathname) -> {"script": [...], "layout": [...],
    ...}: File > Export > Export show..., the show's nine tables in one text
    file as the show holds them (every row, whatever a table window shows;
    the keys are the show's own column names), read back by table.

    event_seconds(row) is the time in seconds at which the row's event sits
    on the timeline (its Effect Time, where the time cursor adds it);
    launch_seconds(row) the time it is fired (its Event Time).

The dialog helpers (form_fields, form_buttons, click_button, choose_in_field,
field_text, close_dialogs) find the fields and buttons of a dialog window
from its pixels, as the eye does: a field is a white box in a grey frame, a
button a grey-blue box in a darker frame (blue while it has the focus)."""
import csv
import io
import os
import re

import desktop
from desktop import NotYet, StepFailure, wait_for

# The colours the dialogs' style sheet gives them.
FIELD_FILL = (255, 255, 255)
FIELD_FRAME = (154, 163, 173)
BUTTON_FILL = (228, 231, 235)
BUTTON_FRAME = (140, 150, 160)
FOCUS_FRAME = (47, 111, 192)
FORM_TITLE = "Export a table"


def tables_offered(session):
    """The tables of the form's Table field, in the order its menu lists
    them, read from the interface's script functions that build the form."""
    path = os.path.join(session.root, "kml", "vey_script_functions.us")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"\[setq corvelTableChoices\s*\[array(.*?)\]\]\]", text, re.S)
    if not match:
        raise StepFailure("%s defines no corvelTableChoices: the journey cannot know the Table field's rows" % path)
    return re.findall(r'\[array \[quote \w+\] "\|\|([^"]+)"\]', match.group(1))


# ---- time texts

def seconds(text):
    """Seconds of a time text of the tables ("00:05.000", "1:02:03.5");
    None when it is empty or no time."""
    text = (text or "").strip()
    if not re.fullmatch(r"-?\d+(:\d+)*(\.\d+)?", text):
        return None
    sign = -1 if text.startswith("-") else 1
    total = 0.0
    for part in text.lstrip("-").split(":"):
        total = total * 60 + float(part)
    return sign * total


def event_seconds(row):
    value = seconds(row.get("Effect Time"))
    if value is None:
        raise StepFailure("the script table's row %s has no Effect Time" % brief(row))
    return value


def launch_seconds(row):
    value = seconds(row.get("Event Time"))
    if value is None:
        raise StepFailure("the script table's row %s has no Event Time" % brief(row))
    return value


def brief(row):
    return "{%s}" % ", ".join("%s: %r" % item for item in list(row.items())[:10])


# ---- boxes on the screen

def _near(pixel, colour, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def _boxes(image, fill, frames, min_width=24):
    """The boxes of the image drawn as a frame of one of the frame colours
    around the fill colour: (x, y, w, h) in the image's pixels, top to
    bottom, then left to right. A box cut off by the image's edge (or by a
    scrolled form's edge) is left out."""
    pixels = image.load()
    width, height = image.size
    found = []
    for y in range(height - 2):
        x = 0
        while x < width:
            if not any(_near(pixels[x, y], frame) for frame in frames):
                x += 1
                continue
            start = x
            while x < width and any(_near(pixels[x, y], frame) for frame in frames):
                x += 1
            end = x - 1
            if end - start + 1 < min_width:
                continue
            middle = (start + end) // 2
            if not _near(pixels[middle, y + 1], fill):
                continue
            # Down the inside of the left side (text starts further in) to
            # the bottom side.
            bottom = None
            for yy in range(y + 1, min(height, y + 80)):
                if any(_near(pixels[start + 2, yy], frame) for frame in frames):
                    bottom = yy
                    break
                if not _near(pixels[start + 2, yy], fill):
                    break
            if bottom is None or bottom - y < 8:
                continue
            found.append((start, y, end - start + 1, bottom - y + 1))
    found.sort(key=lambda b: (b[1], b[0]))
    return found


def _window_image(window):
    geometry = desktop.geometry_of(window)
    if not geometry:
        raise NotYet("the window %s is gone" % window)
    return geometry, desktop.crop(desktop.screenshot(), geometry)


def form_fields(window):
    """The fields (text boxes and choice fields) of the dialog window, as
    screen boxes in reading order."""
    (x, y, _, _), image = _window_image(window)
    return [(x + bx, y + by, w, h) for bx, by, w, h in _boxes(image, FIELD_FILL, (FIELD_FRAME, FOCUS_FRAME))]


def form_buttons(window):
    """The dialog's buttons as screen boxes, left to right, each with
    whether it has the focus: [(x, y, w, h, focused)]."""
    (x, y, _, _), image = _window_image(window)
    pixels = image.load()
    found = []
    for bx, by, w, h in _boxes(image, BUTTON_FILL, (BUTTON_FRAME, FOCUS_FRAME)):
        focused = _near(pixels[bx + w // 2, by], FOCUS_FRAME)
        found.append((x + bx, y + by, w, h, focused))
    found.sort(key=lambda b: b[0])
    return found


def field_text(box):
    """What a field shows, read from the screen."""
    x, y, w, h = box
    return desktop.read_text(desktop.crop(desktop.screenshot(), (x + 2, y + 2, w - 4, h - 4)))


def click_button(window, label, what):
    """Clicks the dialog's button that reads label."""
    def find():
        buttons = form_buttons(window)
        seen = []
        for x, y, w, h, _ in buttons:
            text = desktop.read_text(desktop.crop(desktop.screenshot(), (x + 2, y + 2, w - 4, h - 4)))
            if desktop.reads_as(text, label):
                return x + w // 2, y + h // 2
            seen.append(text)
        raise NotYet("the buttons of %s read %s" % (what, seen or "nothing (no button seen)"))
    point = wait_for("the button %s of %s" % (label, what), find, 15)
    desktop.click(*point)


def new_window(known, what, timeout=15):
    """The program's first mapped window not among known (ids)."""
    def probe():
        fresh = [w for w in desktop.window_ids() if w not in known and desktop.geometry_of(w)]
        if not fresh:
            raise NotYet("no new window (the program's windows: %s)"
                         % [desktop.title_of(w) for w in desktop.window_ids()])
        return fresh[-1]
    return wait_for(what, probe, timeout)


def new_menu(known, what, timeout=10):
    """A drop-down (override-redirect window) that was not open before:
    (id, x, y, w, h)."""
    def probe():
        fresh = [d for d in desktop.override_redirect_windows() if d[0] not in known and d[3] > 2 and d[4] > 2]
        if not fresh:
            raise NotYet("no new drop-down")
        return fresh[-1]
    return wait_for(what, probe, timeout)


def menu_ids():
    return {d[0] for d in desktop.override_redirect_windows()}


def wait_closed(window, what, timeout=15):
    wait_for("%s closed" % what, lambda: (not desktop.geometry_of(window)) or
             (_ for _ in ()).throw(NotYet("%r is still open" % desktop.title_of(window))), timeout)


def choose_in_field(window, box, index, label, what):
    """Picks row `index` (from 0) of the choice field's drop-down with the
    keys (Down to it, Return), as its menu lists it, and waits for the field
    to read label."""
    before = menu_ids()
    x, y, w, h = box
    desktop.click(x + w // 2, y + h // 2)
    menu = new_menu(before, "the drop-down of %s" % what)
    for _ in range(index + 1):
        desktop.keys("Down")
    desktop.keys("Return")
    wait_for("the drop-down of %s closed" % what,
             lambda: menu[0] not in menu_ids() or (_ for _ in ()).throw(NotYet("it is still open")), 10)

    def reads():
        text = field_text(box)
        if not desktop.reads_as(text, label):
            raise NotYet("%s reads %r" % (what, text))
        return text
    return wait_for("%s reading %s" % (what, label), reads, 10)


def close_dialogs(known):
    """Closes the program's windows that are not among known (the windows
    before a step's action) with Escape, as a person does with a dialog left
    open: a choice field's drop-down first, then the dialog. Answers the
    titles of those still open."""
    def left():
        return [w for w in desktop.window_ids() if w not in known and desktop.geometry_of(w)]
    for _ in range(3):
        windows = left()
        if not windows:
            return []
        for window in windows:
            desktop.focus(window)
            desktop.keys("Escape")
        try:
            wait_for("the dialogs closed", lambda: not [w for w in windows if desktop.geometry_of(w)], 3)
        except StepFailure:
            pass
    return [desktop.title_of(w) for w in left()]


# ---- reading the files

def read_table(pathname):
    """The rows of an exported table file as dicts keyed by its header."""
    if pathname.lower().endswith(".xlsx"):
        import openpyxl
        book = openpyxl.load_workbook(pathname, read_only=True, data_only=True)
        grid = [["" if v is None else _cell_text(v) for v in row]
                for row in book.worksheets[0].iter_rows(values_only=True)]
        book.close()
    else:
        with open(pathname, "rb") as f:
            data = f.read()
        if data.startswith(b"\xff\xfe"):
            text = data[2:].decode("utf-16-le")
        else:
            text = data.decode("utf-8-sig")
        delimiter = "," if pathname.lower().endswith(".csv") else "\t"
        grid = list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter))
    grid = [row for row in grid if any(cell.strip() for cell in row)]
    if not grid:
        raise StepFailure("the exported table %s is empty: not even a header" % pathname)
    header = []
    for i, name in enumerate(grid[0]):
        name = name.strip() or "#%d" % (i + 1)
        key, n = name, 1
        while key in header:
            n += 1
            key = "%s (%d)" % (name, n)
        header.append(key)
    rows = []
    for cells in grid[1:]:
        if len(cells) > len(header):
            raise StepFailure("a row of %s has %d cells, its header %d: %r"
                              % (pathname, len(cells), len(header), cells))
        rows.append(dict(zip(header, cells + [""] * (len(header) - len(cells)))))
    return rows


def xlsx_values(pathname):
    """The first sheet of a workbook as rows of its cells' own values
    (numbers stay numbers), the title row first."""
    import openpyxl
    book = openpyxl.load_workbook(pathname, read_only=True, data_only=True)
    grid = [list(row) for row in book.worksheets[0].iter_rows(values_only=True)]
    book.close()
    return [row for row in grid if any(cell not in (None, "") for cell in row)]


def _cell_text(value):
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return str(value)


# ---- exporting

def _remove_namesakes(pathname):
    """Removes every file beside pathname with its stem, so that a file the
    program writes under another extension is never an old one; answers the
    folder and the stem."""
    folder = os.path.dirname(pathname)
    stem = os.path.splitext(os.path.basename(pathname))[0]
    for name in os.listdir(folder):
        if os.path.splitext(name)[0] == stem:
            os.remove(os.path.join(folder, name))
    return folder, stem


# The form's File type rows, in the order its drop-down lists them (the
# common types first), by the extension each writes.
FILE_TYPES = (("xlsx", "Excel workbook (.xlsx)"), ("csv", "CSV, comma-separated (.csv)"),
              ("txt", "Text, tab-separated (.txt)"), ("pdf", "PDF pages (.pdf)"))


def export_script_table(session, pathname, answer=None, file_type=None, while_open=None):
    return export_table(session, pathname, "Script", answer, file_type, while_open)


def export_table(session, pathname, table, answer=None, file_type=None, while_open=None):
    """The rows of the table exported through File > Export > Export any
    window..., its save dialog answered with answer (pathname when None),
    read from pathname, where the program must write it. With file_type
    ("csv", "txt", "xlsx") the form's File type field is set to it first;
    otherwise it is left as the form starts. while_open is handed on to
    session.choose."""
    offered = tables_offered(session)
    if table not in offered:
        raise StepFailure("the Table field offers %s, no %r" % (offered, table))
    kind = os.path.splitext(pathname)[1].lower()
    if kind not in (".txt", ".csv", ".xlsx"):
        raise StepFailure("a table is exported to .txt, .csv or .xlsx, not %r" % pathname)
    folder, stem = _remove_namesakes(pathname)

    known = set(desktop.window_ids())
    session.choose("File", "Export", "Export any window...", while_open=while_open)
    form = new_window(known, "the form %s" % FORM_TITLE)
    if desktop.title_of(form) != FORM_TITLE:
        raise StepFailure("Export any window... opened %r, not the form %s" % (desktop.title_of(form), FORM_TITLE))
    try:
        fields = wait_for("the form's Table field", lambda: form_fields(form) or None, 10)
        shown = field_text(fields[0])
        if not desktop.reads_as(shown, table):
            choose_in_field(form, fields[0], offered.index(table), table, "the Table field")
        if file_type:
            kinds = [k for k, _ in FILE_TYPES]
            if len(fields) < 2:
                raise StepFailure("the form %s has no File type field (it has %d field(s))" % (FORM_TITLE, len(fields)))
            label = FILE_TYPES[kinds.index(file_type)][1]
            if not desktop.reads_as(field_text(fields[1]), label):
                choose_in_field(form, fields[1], kinds.index(file_type), label, "the File type field")
            # The form as answered, for a person to look at.
            geometry = desktop.geometry_of(form)
            if geometry:
                desktop.crop(desktop.screenshot(), geometry).save(
                    os.path.join(session.out, "export-form-%s.png" % file_type))
        asked = len(session.dialogs_asked())
        session.answer_dialog(answer or pathname)
        click_button(form, "Enter", "the form %s" % FORM_TITLE)
        question = wait_save_dialog(session, asked, "the save dialog of the table's export")
    except StepFailure:
        close_dialogs(known)
        raise

    def written():
        beside = sorted(n for n in os.listdir(folder) if os.path.splitext(n)[0] == stem)
        if not os.path.exists(pathname):
            if beside:
                return ("elsewhere", beside)
            others = [desktop.title_of(w) for w in desktop.window_ids() if w not in known and desktop.geometry_of(w)]
            raise NotYet("no %s yet%s" % (pathname, "; the program shows %s" % others if others else ""))
        try:
            return ("rows", read_table(pathname))
        except StepFailure:
            raise
        except Exception as error:  # still being written
            raise NotYet("%s does not read yet: %s" % (pathname, error))
    try:
        what, found = wait_for("the exported %s table %s" % (table, pathname), written, 30)
        if what == "elsewhere":
            filters = re.findall(r"--file-filter=([^|]*?) \|", question)
            raise StepFailure("the save dialog (offering %s) was answered %s; the program wrote %s instead%s"
                              % (_filters_in_brief(filters), os.path.basename(pathname), ", ".join(found),
                                 _kind_of(os.path.join(folder, found[0]))))
        wait_closed(form, "the form %s" % FORM_TITLE, 10)
    except StepFailure:
        close_dialogs(known)
        raise
    rows = found
    return rows


def export_show_tables(session, pathname):
    if not pathname.lower().endswith(".txt"):
        raise StepFailure("the show's tables are exported to a .txt file here, not %r" % pathname)
    folder, stem = _remove_namesakes(pathname)
    known = set(desktop.window_ids())
    asked = len(session.dialogs_asked())
    session.answer_dialog(pathname)
    session.choose("File", "Export", "Export show...")
    wait_save_dialog(session, asked, "the save dialog of Export show...")

    def written():
        if not os.path.exists(pathname):
            others = [desktop.title_of(w) for w in desktop.window_ids() if w not in known and desktop.geometry_of(w)]
            beside = sorted(n for n in os.listdir(folder) if os.path.splitext(n)[0] == stem)
            raise NotYet("no %s yet%s%s" % (pathname, "; beside it %s" % beside if beside else "",
                                             "; the program shows %s" % others if others else ""))
        try:
            return read_show_tables(pathname)
        except StepFailure:
            raise
        except Exception as error:  # still being written
            raise NotYet("%s does not read yet: %s" % (pathname, error))
    return wait_for("the exported show %s" % pathname, written, 30)


def read_show_tables(pathname):
    """The tables of a show's tables text: each "##nameHeader" line names
    the columns of the "##nameRow" lines after it."""
    with open(pathname, "rb") as f:
        data = f.read()
    text = data[2:].decode("utf-16-le") if data.startswith(b"\xff\xfe") else data.decode("utf-8-sig")
    headers, found = {}, {}
    for line in text.splitlines():
        cells = line.split("\t")
        match = re.fullmatch(r"##(\w+?)(Header|Row)", cells[0])
        if not match:
            continue
        name, kind = match.groups()
        if kind == "Header":
            while cells and not cells[-1]:
                cells.pop()
            headers[name] = cells[1:]
            found.setdefault(name, [])
        elif name not in headers:
            raise StepFailure("%s has a row of %s before its header" % (pathname, name))
        else:
            found[name].append(dict(zip(headers[name], cells[1:] + [""] * (len(headers[name]) - len(cells) + 1))))
    if "script" not in found:
        raise StepFailure("%s holds no script table (it holds %s)" % (pathname, sorted(found)))
    return found


def _filters_in_brief(filters):
    """The file types of a save dialog's filters ("TXT (UTF8-BOM-CRLF)" is
    a TXT), each once, in their order."""
    kinds = []
    for name in filters:
        kind = name.split(" ")[0]
        if kind not in kinds:
            kinds.append(kind)
    return "/".join(kinds) or "no filter"


def _kind_of(path):
    with open(path, "rb") as f:
        head = f.read(400)
    if head.startswith(b"PK"):
        return " (a zip archive)"
    text = head.decode("utf-8", "replace")
    return " (its first line: %r)" % text.splitlines()[0] if text else " (empty)"


def _queued_answers(session):
    try:
        with open(os.path.join(session.dialogs, "answers.txt")) as f:
            return [line for line in f.read().splitlines() if line]
    except OSError:
        return []


def wait_save_dialog(session, asked, what, timeout=15):
    """Waits for the file dialog after the asked-th to have taken its
    queued answer; answers how it was asked (zenity's arguments). An answer
    no dialog took would answer the next one: it is dropped then."""
    def taken():
        questions = session.dialogs_asked()
        if len(questions) <= asked:
            raise NotYet("no file dialog asked (%d before)" % asked)
        if _queued_answers(session):
            raise NotYet("the file dialog has not taken its answer yet")
        return questions[asked]
    try:
        return wait_for(what, taken, timeout)
    finally:
        if len(session.dialogs_asked()) <= asked:
            open(os.path.join(session.dialogs, "answers.txt"), "w").close()
