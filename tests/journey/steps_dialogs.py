"""The program's small questions as a person meets them: each titled after
what it asks, opening on what stands now, as large as what it holds, and
holding the main window's menus until it is answered; the windows the
menus open stay above the main window; the Language menu offers what
translates."""
import re
import time

import desktop
import steps_addressing
import tables
from desktop import NotYet, StepFailure, wait_for

GO_TO_TIME = "Go to time"

# A time the journey's show holds, away from its start so that a box that
# opens on 0.0 cannot pass for one that opens on the play head.
_MOVED_TO = 12.5
# A message box of one line is no larger than this (pixels): the default
# dialog box is 700 x 435.
_ONE_LINE_BOX = (560, 200)


def _no_field():
    raise NotYet("no text box seen in the window")


def _open_go_to_time(session):
    known = set(desktop.window_ids())
    session.choose("Show", "Goto time...")
    window = tables.new_window(known, "the question of Goto time...")
    fields = wait_for("the time box of Go to time", lambda: tables.form_fields(window) or _no_field(), 10)
    return window, fields[0]


def _answer_go_to_time(session, text):
    window, _ = _open_go_to_time(session)
    desktop.focus(window)
    desktop.keys("ctrl+a")
    desktop.type_text(text)
    known = set(desktop.window_ids())
    desktop.keys("Return")
    tables.wait_closed(window, "the question of Goto time...")
    return known


def _seconds_read(text):
    """Seconds of a time the box shows ("00:12.500", "12.5"), or None."""
    match = re.search(r"(?:(\d+)\s*[:;]\s*)?(\d+)\s*[.,]\s*(\d+)", text)
    if not match:
        return None
    minutes = int(match.group(1) or 0)
    return minutes * 60 + int(match.group(2)) + float("0." + match.group(3))


def _refusal_box(known):
    """The box that says a time was refused: (window, its geometry)."""
    def probe():
        fresh = [w for w in desktop.window_ids() if w not in known and desktop.geometry_of(w)]
        if not fresh:
            raise NotYet("no box came")
        return fresh[-1]
    window = wait_for("the box that refuses a time", probe, 10)
    return window, desktop.geometry_of(window)


def go_to_time(session):
    window, _ = _open_go_to_time(session)
    title = desktop.title_of(window)
    tables.click_button(window, "Cancel", "the question of Goto time...")
    tables.wait_closed(window, "the question of Goto time...")
    if title != GO_TO_TIME:
        raise StepFailure("Show > Goto time... asks in a window titled %r, not %r" % (title, GO_TO_TIME))

    _answer_go_to_time(session, "%.3f" % _MOVED_TO)
    window, box = _open_go_to_time(session)
    shown = wait_for("the time in the box of Go to time", lambda: tables.field_text(box) or _no_field(), 10)
    tables.click_button(window, "Cancel", "the question of Goto time...")
    tables.wait_closed(window, "the question of Goto time...")
    seconds = _seconds_read(shown)

    # A time the show cannot read: the box that says so is titled after the
    # command, as large as its one line, and closed with OK.
    known = _answer_go_to_time(session, "no time")
    refusal, geometry = _refusal_box(known)
    refused_title = desktop.title_of(refusal)
    tables.click_button(refusal, "OK", "the box that refuses a time")
    tables.wait_closed(refusal, "the box that refuses a time")

    # Back to the start, where the next steps expect the play head.
    _answer_go_to_time(session, "0")
    if seconds is None or abs(seconds - _MOVED_TO) > 0.01:
        raise StepFailure("after going to %.3f s Go to time opens on %r, not on the play head's time"
                          % (_MOVED_TO, shown))
    if refused_title != GO_TO_TIME:
        raise StepFailure("the box that refuses a time is titled %r, not after the command (%r)"
                          % (refused_title, GO_TO_TIME))
    width, height = geometry[2], geometry[3]
    if width > _ONE_LINE_BOX[0] or height > _ONE_LINE_BOX[1]:
        raise StepFailure("the box that refuses a time is %d x %d for one line of text" % (width, height))
    return ("Go to time opens on %r after a move to %.3f s; a refused time is said in a %d x %d box titled %r "
            "with OK" % (shown, _MOVED_TO, width, height, refused_title))


# ---- a long form

def _scroll_to_end(window):
    x, y, w, h = desktop.geometry_of(window)
    desktop.move(x + w // 2, y + h // 2)
    for _ in range(12):
        desktop.run("xdotool", "click", "5")


def readdress_form(session):
    """Addressing > Readdress show...: its last field can be reached (the
    form grows, and scrolls what is left) and changed; while it is open the
    main window's menus do not open; Cancel keeps the show as it was."""
    window, _ = steps_addressing.open_readdress(session)
    geometry = desktop.geometry_of(window)
    try:
        # The main window's File menu under the open form.
        before = {d[0] for d in desktop.override_redirect_windows()}
        x, y, w, h = session.geometry
        titles = session.bar_titles()
        desktop.click(x + titles[0], y + 10)
        time.sleep(1.0)
        opened = [d for d in desktop.override_redirect_windows() if d[0] not in before]
        if opened:
            desktop.keys("Escape")
            raise StepFailure("the main window's File menu opened under the Readdress show form")
        _scroll_to_end(window)
        fields = wait_for("the fields of Readdress show at its end",
                          lambda: tables.form_fields(window) or _no_field(), 10)
        last = max(fields, key=lambda b: (b[1], b[0]))
        before_text = tables.field_text(last)
        menus = tables.menu_ids()
        lx, ly, lw, lh = last
        desktop.click(lx + lw // 2, ly + lh // 2)
        tables.new_menu(menus, "the drop-down of the form's last field")
        desktop.keys("Down", "Down", "Return")

        def changed():
            text = tables.field_text(last)
            if text == before_text:
                raise NotYet("it still reads %r" % text)
            return text
        after_text = wait_for("the form's last field changed", changed, 10)
        tables.click_button(window, "Cancel", "Readdress show")
        tables.wait_closed(window, "the dialog Readdress show")
    except StepFailure:
        tables.close_dialogs(set())
        raise
    return ("the Readdress show form (%d x %d) holds the main window's menus; its last field went from %r to %r"
            % (geometry[2], geometry[3], before_text, after_text))
