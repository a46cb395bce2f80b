"""The effect chooser and a table's filter box as a hand uses them: a double
click on a row adds the effect once, the row stays under the pointer for
the next click, and the Used column counts the show's events after each
add and each undo; a row dragged onto a position in the 3D view adds one
event there; a click into the script window's filter box takes the
letters typed after it. The show is left as it was found (every add
undone, the filter cleared)."""
import time

import desktop
import screen
from desktop import NotYet, StepFailure, wait_for
from steps_effects import chooser, close_chooser, open_chooser, row_of_part

# A part the later steps do not add.
PART = "G012"
POSITIONS = 9


def _columns(geometry, part_x):
    """The screen x ranges of the Part Number and the Used columns: the
    Used column from its header word to the next word of the header, the
    part numbers (centred near part_x) up to it. OCR reads the header's
    small bold words loosely: only "Used" is looked for."""
    shot = desktop.screenshot()
    gx, gy, gw, gh = geometry
    seen = []
    # The whole chooser first; then its top third (the filter fields and the
    # header) larger, where the rows' words no longer crowd the reading.
    for area, scale in (((gx, gy, gw, gh), 2), ((gx, gy, gw, max(60, gh // 3)), 3)):
        found = desktop.words(desktop.crop(shot, area), scale)
        for text, x, y, w, h in found:
            if text == "Used":
                after = sorted(wx for t, wx, wy, ww, wh in found if abs(wy - y) < 6 and wx > x + w)
                left = gx + x - 4
                right = gx + (after[0] - 4 if after else x + 56)
                return {"Part": (part_x - 20, left), "Used": (left, right)}
        seen = found
    raise NotYet("no column Used in the chooser's header (%s)" % " ".join(t for t, *_ in seen[:30]))


def _cell(columns, header, y):
    """What the cell of the column at the screen row y reads (the row under
    the pointer is drawn light on blue: each cell is read on its own)."""
    left, right = columns[header]
    image = desktop.crop(desktop.screenshot(), (left, int(y) - 11, right - left, 22))
    return desktop.read_text(image, scale=4).strip(" |")


def _row_at(columns, y, number, used):
    part = _cell(columns, "Part", y)
    if part.replace("o", "0").replace("O", "0") != number:
        raise NotYet("the row at y %d is the row of %r, not of %s" % (y, part, number))
    seen = "".join(c for c in _cell(columns, "Used", y) if c.isdigit())
    if seen != used:
        raise NotYet("the Used cell of %s reads %r" % (number, seen))
    return True


def _wait_row(columns, y, number, used):
    wait_for("the row of %s under the pointer, its Used cell reading %r" % (number, used),
             lambda: _row_at(columns, y, number, used), 20)


def _steady(columns, y, count):
    """The row under the pointer counts `count` events of its part, and
    still does after a while: a second add (a double click's second press)
    comes a moment after the first."""
    _wait_row(columns, y, PART, str(count))
    time.sleep(1.5)
    _wait_row(columns, y, PART, str(count))


def _undo(session):
    desktop.focus(session.window)
    desktop.keys("ctrl+z")
    if chooser(session):
        close_chooser(session)


def _open(session):
    _, geometry = open_chooser(session)
    # The chooser opens on the filter it was last left with, all of it
    # selected: it goes.
    desktop.keys("BackSpace")
    point, _ = wait_for("the chooser's row of %s" % PART, lambda: row_of_part(geometry, PART), 20)
    columns = wait_for("the chooser's header", lambda: _columns(geometry, point[0]), 20)
    return point, columns


def chooser_clicks(session):
    before = screen.counts(session)[0]
    # Every position with an event, so that each add puts one at nine.
    session.choose("Edit", "Select special", "Select all positions")
    point, columns = _open(session)
    _wait_row(columns, point[1], PART, "")

    desktop.double_click(*point)
    # The row just used stays where the pointer is, and counts the events.
    _steady(columns, point[1], POSITIONS)
    # So the next click adds the same part again.
    desktop.click(*point)
    _steady(columns, point[1], 2 * POSITIONS)

    for count in (POSITIONS, 0):
        _undo(session)
        point, columns = _open(session)
        _wait_row(columns, point[1], PART, str(count) if count else "")
        close_chooser(session)
    screen.wait_counts(session, count=before)
    return ("a double click on %s added %d events, a click on the same spot %d more; its Used cell read %d, "
            "%d, then %d and empty after each undo; Count: %d again" % (PART, POSITIONS, POSITIONS, POSITIONS,
                                                                       2 * POSITIONS, POSITIONS, before))


# ---- an effect dragged from the chooser onto a position

# The position the fifth label from the left names.
DROP_POSITION = "Pos-05"


def _added(before, after):
    """The rows of after that before does not hold, as (part, position)."""
    left = [(r.get("Part Number", "").strip(), r.get("Position", "").strip()) for r in before]
    added = []
    for row in after:
        key = (row.get("Part Number", "").strip(), row.get("Position", "").strip())
        if key in left:
            left.remove(key)
        else:
            added.append(key)
    return added


def _labels_from_front(session):
    """The nine position labels; when the camera has gone too far out to
    show them, from the Front camera preset (the top one of the buttons at
    the view's right)."""
    try:
        return wait_for("the nine position labels", lambda: screen.position_labels(session), 5)
    except StepFailure:
        pass
    x, y, w, h = session.view
    desktop.click(x + w - 33, y + int(h * 0.37))
    return wait_for("the nine position labels from the front", lambda: screen.position_labels(session), 15)


def chooser_drag(session):
    """A generic effect pressed in the chooser and dragged with the mouse
    onto Pos-05 in the 3D view: one event there, however many positions are
    selected; undone again."""
    import os
    import tables
    before_rows = tables.export_script_table(session, os.path.join(session.home, "before-chooser-drag.txt"))
    before = screen.counts(session)[0]
    labels = _labels_from_front(session)
    target = (labels[4][0], labels[4][1] - 8)
    _open(session)
    window, geometry = chooser(session)
    gx, gy, gw, gh = geometry
    if gx <= target[0] < gx + gw and gy <= target[1] < gy + gh:
        # Out of the way, as a hand moves it by its title: up, above the
        # label (the counts below the view stay in sight).
        top = session.geometry[1] + 30
        desktop.run("xdotool", "windowmove", "--sync", str(window), str(gx), str(top), check=False)
        wait_for("the chooser moved above %s" % DROP_POSITION,
                 lambda: (desktop.geometry_of(window) or (0, 10 ** 6))[1] < gy or None, 10)
        _, geometry = chooser(session)
    # Its part on the screen only: what lies past the edge reads as black.
    screen_width = desktop.screenshot().size[0]
    shown = (geometry[0], geometry[1], min(geometry[2], screen_width - geometry[0]), geometry[3])
    point, _ = wait_for("the chooser's row of %s" % PART, lambda: row_of_part(shown, PART), 20)
    desktop.drag(point[0], point[1], target[0], target[1], steps=20)
    try:
        screen.wait_counts(session, count=before + 1)
        # Nothing more comes a moment later (a choice at the release, or one
        # event per selected position).
        time.sleep(1.5)
        seen = screen.counts(session)[0]
        if seen != before + 1:
            raise StepFailure("the drop made Count: %d from %d, not %d" % (seen, before, before + 1))
    finally:
        close_chooser(session)
    rows = tables.export_script_table(session, os.path.join(session.home, "after-chooser-drag.txt"))
    added = _added(before_rows, rows)
    if added != [(PART, DROP_POSITION)]:
        raise StepFailure("the drop onto %s added %s, not one %s there" % (DROP_POSITION, added, PART))
    desktop.focus(session.window)
    desktop.keys("ctrl+z")
    screen.wait_counts(session, count=before)
    return "%s dragged from the chooser onto %s: Count %d -> %d, its one event there; undone to %d" % (
        PART, DROP_POSITION, before, before + 1, before)


# ---- the keys after a click into a table's filter box

FILTER = "red"


def _script_parts(window):
    """The part numbers the script window's rows read, and the words of
    its filter box."""
    geometry = desktop.geometry_of(window)
    if not geometry:
        raise NotYet("the script window is gone")
    found = desktop.words(desktop.crop(desktop.screenshot(), geometry))
    return sorted(t for t, *_ in found if len(t) == 4 and t[0] == "G" and t[1:].isdigit())


def _filter_box(window):
    """(x, y, w, h) on the screen of the white box at the left of the
    window's top panel (its filter box), found on the row through the
    panel's middle."""
    x, y, w, h = desktop.geometry_of(window)
    band = desktop.crop(desktop.screenshot(), (x, y, w, 40)).load()
    for row in range(8, 32):
        white = [band[c, row] == (255, 255, 255) for c in range(w)]
        for first, last in desktop.runs_of(white, 2):
            if last - first > 60:
                return x + first, y + row - 6, last - first, 12
    raise NotYet("no white box in the script window's top panel")


def filter_focus(session):
    import tables
    known = set(desktop.window_ids())
    before = screen.counts(session)[0]
    session.choose("Script", "Open script window")
    window = tables.new_window(known, "the script window")
    try:
        def listed():
            parts = _script_parts(window)
            if len(set(parts)) < 2:
                raise NotYet("the script window lists %s" % parts)
            return parts
        all_parts = wait_for("the script window's rows", listed, 20)
        bx, by, bw, bh = wait_for("the script window's filter box", lambda: _filter_box(window), 10)
        desktop.click(bx + bw - 6, by + bh // 2)
        desktop.keys("ctrl+a")
        desktop.type_text(FILTER)
        desktop.keys("Return")

        def filtered():
            parts = _script_parts(window)
            if not parts or len(set(parts)) != 1:
                raise NotYet("the script window lists %s" % parts)
            return parts
        parts = wait_for("the script window filtered by %r" % FILTER, filtered, 20)
        others = [desktop.title_of(w) for w in desktop.window_ids() if w not in known and w != window]
        if others:
            raise StepFailure("typing %r in the filter box opened %s" % (FILTER, others))
        after = screen.counts(session)[0]
        if after != before:
            raise StepFailure("typing %r in the filter box changed the count from %d to %d" % (FILTER, before, after))
        # The filter goes again, so that the later steps see every row.
        desktop.click(bx + bw - 6, by + bh // 2)
        desktop.keys("ctrl+a", "BackSpace", "Return")
        wait_for("the script window listing every part again",
                 lambda: set(_script_parts(window)) == set(all_parts) or None, 20)
    finally:
        desktop.focus(window)
        desktop.keys("alt+F4")
        tables.wait_closed(window, "the script window")
    return "a click into the script window's filter box, then %r: it lists %s of %s; still Count: %d" % (
        FILTER, sorted(set(parts)), sorted(set(all_parts)), before)
