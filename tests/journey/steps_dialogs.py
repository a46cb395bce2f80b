"""The program's small questions as a person meets them: each titled after
what it asks, opening on what stands now, as large as what it holds, and
holding the main window's menus until it is answered; the windows the
menus open stay above the main window; the Language menu offers what
translates."""
import os
import re
import time

import desktop
import menus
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


# ---- a table window over the main window

def _stacking():
    """The managed windows bottom to top, as the manager stacks them."""
    out = desktop.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING", check=False)
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]


def _close_box(window):
    x, y, w, h = desktop.geometry_of(window)
    out = desktop.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False)
    match = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    if not match:
        raise StepFailure("the script window has no frame to close it by")
    left, right, top, bottom = (int(v) for v in match.groups())
    desktop.run("xdotool", "mousemove", str(x + w + right - top // 2 - 2), str(y - top // 2), "click", "1")


def table_window_above(session):
    """Script > Open script window: the window opens over the main window,
    below its menu bar, and stays above it after a click on the main
    window; its close box closes it again."""
    known = set(desktop.window_ids())
    session.choose("Script", "Open script window")
    window = tables.new_window(known, "the script window")
    x, y, w, h = wait_for("the script window's place", lambda: desktop.geometry_of(window), 10)
    my = session.geometry[1]
    vx, vy, vw, vh = session.view
    desktop.click(vx + 10, vy + vh - 10)
    time.sleep(0.8)
    stack = _stacking()
    _close_box(window)
    tables.wait_closed(window, "the script window")
    if y < my + 20:
        raise StepFailure("the script window opens at (%d, %d), over the main window's menu bar" % (x, y))
    if window not in stack or session.window not in stack:
        raise StepFailure("the manager stacks %s, without the script window or the main window" % stack)
    if stack.index(window) < stack.index(session.window):
        raise StepFailure("the script window went behind the main window at a click on it")
    return "the script window opens at (%d, %d), %d x %d, and stays above the main window after a click on it" % (
        x, y, w, h)


# ---- typing into a script cell

# The first row's Notes cell of the script window, from the window's
# upper-left corner, as the window opens on the journey's screen.
_NOTES_CELL = (685, 89)
TYPED_NOTE = "hello"


def cell_typing(session):
    """Script > Open script window, a click on the first row's Notes cell
    and "hello" typed as a quick typist does, then Return: the row's note is
    "hello", every letter in order, and no letter ran its shortcut (h
    spreads the selected events out evenly, l locks addresses, o makes
    letters)."""
    before = tables.export_script_table(session, os.path.join(session.home, "before-cell-typing.txt"))
    known = set(desktop.window_ids())
    session.choose("Script", "Open script window")
    window = tables.new_window(known, "the script window")
    x, y, _, _ = wait_for("the script window's place", lambda: desktop.geometry_of(window), 10)
    # The rows' icons are drawn in after the window opens.
    time.sleep(2.0)
    with_window = set(desktop.window_ids())
    desktop.click(x + _NOTES_CELL[0], y + _NOTES_CELL[1])
    time.sleep(0.8)
    desktop.type_text(TYPED_NOTE, delay=12)
    time.sleep(0.5)
    desktop.screenshot(os.path.join(session.out, "cell-typing.png"))
    desktop.run("xdotool", "key", "Return")
    time.sleep(1.0)
    opened = [desktop.title_of(w) for w in desktop.window_ids() if w not in with_window and desktop.geometry_of(w)]
    if opened:
        tables.close_dialogs(with_window)
    _close_box(window)
    tables.wait_closed(window, "the script window")
    if opened:
        raise StepFailure("typing %r into a script cell opened %s: its letters ran their shortcuts"
                          % (TYPED_NOTE, opened))
    after = tables.export_script_table(session, os.path.join(session.home, "after-cell-typing.txt"))
    if len(after) != len(before):
        raise StepFailure("typing %r into a script cell changed the script from %d rows to %d"
                          % (TYPED_NOTE, len(before), len(after)))
    changed = {key: (before[0].get(key), value) for key, value in after[0].items() if before[0].get(key) != value}
    if list(changed.values()) != [("", TYPED_NOTE)]:
        raise StepFailure("after typing %r into the first row's Notes cell and Return, the row changed %s"
                          % (TYPED_NOTE, changed or "in nothing"))
    session.choose("Edit", "Undo")
    return "typed %r into the first row's Notes cell at 12 ms a letter: the row changed %s; no shortcut ran" % (
        TYPED_NOTE, changed)


# ---- a form over a table window

# Pixels of the place where a closed drop-down was that may still differ
# from what was there before it opened (the pointer, a caret's blink).
_LEFT_OF_A_MENU = 0.02


def _open_drop_down(session, menu, item):
    """Chooses menu > item as a person does and answers the drop-down's
    place on the screen (x, y, w, h) while it was open."""
    titles = session.bar_titles()
    names = [i.label for i in session.bar]
    index = names.index(menu)
    x, y, _, _ = session.geometry
    before = tables.menu_ids()
    desktop.click(x + titles[index], y + 10)
    drop = tables.new_menu(before, "the drop-down of %s" % menu)
    top, _ = menus_row_top(session.bar[index].children, item)
    desktop.move(drop[1] + 30, drop[2] + top + 11)
    time.sleep(0.2)
    desktop.run("xdotool", "click", "1")
    wait_for("the drop-down of %s closed" % menu,
             lambda: drop[0] not in tables.menu_ids() or (_ for _ in ()).throw(NotYet("it is still open")), 10)
    return drop[1:]


def menus_row_top(items, name):
    import menus
    return menus.row_top(menus.visible(items), name)


def _masked(image, box, holes):
    """The crop of the screen image at box with the parts under holes
    (windows in front of the main window, frames included) painted black."""
    from PIL import ImageDraw
    x, y, w, h = box
    part = desktop.crop(image, box)
    for hx, hy, hw, hh in holes:
        hx, hy, hw, hh = hx - 8, hy - 30, hw + 16, hh + 38
        ImageDraw.Draw(part).rectangle((hx - x, hy - y, hx - x + hw - 1, hy - y + hh - 1), fill=(0, 0, 0))
    return part


def form_over_table_window(session):
    """With the script window open over the main window, Show > Goto
    time... opens its question above both windows; the main window's menus
    do not open while it is asked (the form is modal), and the main window
    is drawn again where the Show menu was."""
    known = set(desktop.window_ids())
    session.choose("Script", "Open script window")
    table = tables.new_window(known, "the script window")
    wait_for("the script window's place", lambda: desktop.geometry_of(table), 10)
    form = None
    try:
        desktop.move(session.geometry[0] + 5, session.geometry[1] + session.geometry[3] - 5)
        time.sleep(0.5)
        before = desktop.screenshot()
        known = set(desktop.window_ids())
        drop = _open_drop_down(session, "Show", "Goto time...")
        form = tables.new_window(known, "the question of Goto time...")
        place = wait_for("the question's place", lambda: desktop.geometry_of(form), 10)
        wait_for("the fields of Go to time", lambda: tables.form_fields(form) or _no_field(), 10)
        stack = _stacking()
        if form not in stack or table not in stack:
            raise StepFailure("the manager stacks %s, without the question or the script window" % stack)
        if stack.index(form) < stack.index(table):
            raise StepFailure("the question of Goto time... opened behind the script window")

        # Where the drop-down was, the main window again (but for the
        # windows in front of it).
        holes = [place, desktop.geometry_of(table)]

        def redrawn():
            now = desktop.screenshot()
            left = desktop.difference(_masked(before, drop, holes), _masked(now, drop, holes))
            if left > _LEFT_OF_A_MENU * drop[2] * drop[3]:
                if os.environ.get("JOURNEY_KEEP_CROPS"):
                    _masked(before, drop, holes).save(os.path.join(session.out, "menu-before.png"))
                    _masked(now, drop, holes).save(os.path.join(session.out, "menu-after.png"))
                raise NotYet("%d pixels of the %d x %d drop-down still differ from what was there"
                             % (left, drop[2], drop[3]))
            return left + 1
        left = wait_for("the main window drawn again where the Show menu was", redrawn, 10) - 1

        # The form is modal: the main window's File menu stays shut.
        menus_before = tables.menu_ids()
        x, y, _, _ = session.geometry
        desktop.click(x + session.bar_titles()[0], y + 10)
        time.sleep(1.0)
        opened = [d for d in desktop.override_redirect_windows() if d[0] not in menus_before]
        if opened:
            desktop.keys("Escape")
            raise StepFailure("the main window's File menu opened under the question of Goto time...")
        in_front = _stacking()
        if in_front.index(form) < in_front.index(table):
            raise StepFailure("a click on the main window put the question behind the script window")
        tables.click_button(form, "Cancel", "the question of Goto time...")
        tables.wait_closed(form, "the question of Goto time...")
        form = None
    finally:
        if form is not None:
            tables.close_dialogs(known)
        if desktop.geometry_of(table):
            _close_box(table)
            tables.wait_closed(table, "the script window")
    return ("the question of Goto time... opened at %s above the script window; the main window's menus stayed "
            "shut under it; %d pixels of the Show menu's place differ from before it opened" % (place[:2], left))


# ---- the Language menu

# The language of a translation file, by the end of its name.
_FILE_CODES = {"zh_hans": "zhHans", "zh_hant": "zhHant"}
# A switch to this language, and what its table makes of the menus.
_SWITCH_TO = "es"
_SWITCHED = {"File": "Archivo", "Help": "Ayuda", "View help": "Ayuda de la vista"}


def _translated_codes(root):
    """The languages with a translation table of at least one phrase in the
    application folder, English always."""
    import glob
    codes = {"en"}
    for path in glob.glob(os.path.join(root, "translations", "translations_*.txt")):
        stem = os.path.basename(path)[len("translations_"):-len(".txt")]
        with open(path, encoding="utf-8-sig") as f:
            if re.search(r'\[\s*"', f.read()):
                codes.add(_FILE_CODES.get(stem, stem))
    return codes


def _language_items(session):
    """The Language sub-menu of the templates: [(name, code)] in its order."""
    file_menu = session.bar[0]
    language = next(i for i in file_menu.children if not i.separator and i.label == "Language")
    path = os.path.join(session.root, "src/app/menus/data/menu_bar_templates.txt")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    block = text[text.index("menuItemLanguage"):]
    block = block[:block.index("] undefined]] undefined]") + 1]
    pairs = re.findall(r'\["([^"|]+)" false false (\w+) \[setLanguage', block)
    if len(pairs) != len(language.children):
        raise StepFailure("the journey read %d languages from the templates, not %d" % (len(pairs), len(language.children)))
    return pairs


def _open_language_menu(session):
    """Opens File > Language with the pointer: (its drop-down, the File drop-down)."""
    titles = session.bar_titles()
    x, y, _, _ = session.geometry
    before = tables.menu_ids()
    desktop.click(x + titles[0], y + 10)
    file_drop = tables.new_menu(before, "the drop-down of File")
    top, _ = menus_row_top(session.bar[0].children, "Language")
    desktop.move(file_drop[1] + 30, file_drop[2] + top + 11)
    languages = tables.new_menu(before | {file_drop[0]}, "the drop-down of File > Language")
    return languages, file_drop


def _reads_as_name(text, name):
    """Whether OCR's text is the name; its accents are read as what they
    look like to an English reader ("ñ" reads "fi", "ç" "c")."""
    import unicodedata
    plain = "".join(c for c in unicodedata.normalize("NFKD", name) if not unicodedata.combining(c))
    return any(desktop.reads_as(t, plain) for t in (text, text.replace("fi", "n")))


def _is_cjk(name):
    return any(ord(c) >= 0x2E80 for c in name)


def _glyph_shapes(image):
    """The ink runs of a row (one a glyph for ideographs) as small images."""
    grey = image.convert("L")
    runs = desktop.runs_of(desktop.ink_columns(image), 2)
    return [grey.crop((a, 0, b + 1, grey.height)).resize((12, 12)).tobytes() for a, b in runs]


def _read_bar_title(session, index):
    titles = session.bar_titles()
    x, y, w, _ = session.geometry
    left = (titles[index - 1] + titles[index]) // 2 if index > 0 else 0
    right = (titles[index] + titles[index + 1]) // 2 if index + 1 < len(titles) else w
    return desktop.read_text(desktop.crop(desktop.screenshot(), (x + left, y, right - left, 20)))


def _choose_language(session, name, items):
    languages, _ = _open_language_menu(session)
    names = [n for n, _ in items]
    row = names.index(name)
    desktop.move(languages[1] + 30, languages[2] + menus.FRAME + row * menus.ITEM_HEIGHT + 11)
    time.sleep(0.2)
    desktop.run("xdotool", "click", "1")
    wait_for("the Language menu closed",
             lambda: languages[0] not in tables.menu_ids() or (_ for _ in ()).throw(NotYet("it is still open")), 10)
    session.titles = None


def language_menu(session):
    """File > Language lists only the languages that translate, each name
    drawn in its own script; choosing Spanish turns the menu titles and
    items its table holds into Spanish, and English turns them back."""
    translated = _translated_codes(session.root)
    offered = [(name, code) for name, code in _language_items(session) if code in translated]
    languages, _ = _open_language_menu(session)
    try:
        _, lx, ly, lw, lh = languages
        rows = (lh - 2 * menus.FRAME) // menus.ITEM_HEIGHT
        if rows != len(offered):
            raise StepFailure("File > Language lists %d languages; the translated ones are %d: %s"
                              % (rows, len(offered), [n for n, _ in offered]))
        shot = desktop.screenshot(os.path.join(session.out, "language-menu.png"))
        read = []
        for row, (name, _) in enumerate(offered):
            crop = desktop.crop(shot, (lx + 2, ly + menus.FRAME + row * menus.ITEM_HEIGHT, lw - 4, menus.ITEM_HEIGHT))
            if _is_cjk(name):
                # Boxes for missing glyphs are alike; drawn ideographs are not.
                shapes = _glyph_shapes(crop)
                if len(shapes) < len(name) or len(set(shapes)) < len(set(name)):
                    raise StepFailure("the Language menu's %r shows %d glyph shapes, %d distinct: boxes, not its "
                                      "characters" % (name, len(shapes), len(set(shapes))))
                read.append(name)
                continue
            text = desktop.read_text(crop)
            if not _reads_as_name(text, name):
                raise StepFailure("the Language menu's row %d reads %r, not %r" % (row + 1, text, name))
            read.append(text)
    finally:
        desktop.keys("Escape", "Escape")
        time.sleep(0.5)
        session.titles = None

    spanish = next(name for name, code in offered if code == _SWITCH_TO)
    _choose_language(session, spanish, offered)
    try:
        names = [i.label for i in session.bar]
        seen = {}

        def switched():
            session.titles = None
            for title in ("File", "Help"):
                seen[title] = _read_bar_title(session, names.index(title))
                if not desktop.reads_as(seen[title], _SWITCHED[title]):
                    raise NotYet("the menu bar's %s reads %r" % (title, seen[title]))
            return True
        wait_for("the menu bar in Spanish", switched, 15)
        # An item of a drop-down the table translates.
        titles = session.bar_titles()
        x, y, _, _ = session.geometry
        before = tables.menu_ids()
        desktop.click(x + titles[names.index("Help")], y + 10)
        help_drop = tables.new_menu(before, "the drop-down of Ayuda")
        top, _ = menus_row_top(session.bar[names.index("Help")].children, "View help")
        row = desktop.crop(desktop.screenshot(), (help_drop[1] + 2, help_drop[2] + top, help_drop[3] - 4,
                                                  menus.ITEM_HEIGHT))
        seen["View help"] = desktop.read_text(row)
        desktop.keys("Escape")
        time.sleep(0.3)
        if not desktop.reads_as(seen["View help"], _SWITCHED["View help"]):
            raise StepFailure("in Spanish the Help menu's View help reads %r, not %r"
                              % (seen["View help"], _SWITCHED["View help"]))
    finally:
        _choose_language(session, "English", offered)

    def english():
        session.titles = None
        text = _read_bar_title(session, 0)
        if not desktop.reads_as(text, "File"):
            raise NotYet("the first title reads %r" % text)
        return text
    wait_for("the menu bar in English again", english, 15)
    return ("File > Language lists %s (read %s); in Spanish the bar reads %r ... %r and Help > View help %r; "
            "English again after" % ([n for n, _ in offered], read, seen["File"], seen["Help"], seen["View help"]))
