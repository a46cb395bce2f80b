"""Racks, addresses and the firing script: racks added for the whole show,
the show addressed for one firing system (Cobra), its firing script
exported and held against the script table, then the show addressed for a
second firing system (Galaxis) and exported again.

The firing systems and their module types are read from the catalogue the
program builds its lists from (src/app/addressing/data/firing_catalogue.txt),
so that a step knows which row of the Firing system field a system is and
which module types belong to it."""
import os
import re

import desktop
import tables
from desktop import NotYet, StepFailure, wait_for

FIRST_SYSTEM = "Cobra"
SECOND_SYSTEM = "Galaxis"
FIRST_SCRIPT = "Journey Cobra script"
SECOND_SCRIPT = "Journey Galaxis script"
# A Cobra script's cue line: time, module (channel), pin (cue), description.
COBRA_CUE = re.compile(r"^(\d+):(\d\d):(\d\d(?:\.\d+)?)s,channel (\d+),cue (\d+),")


# ---- the firing-system catalogue

class Catalogue:
    """The firing systems' names in the order the Firing system field lists
    them (systems: those an exporter writes for), and for each system the
    names of the module types its Module or slat type field offers (names:
    those of no system are offered with every system) and the keys the
    show's tables hold for them (keys); controllers maps each controller's
    key to its name."""

    def __init__(self, session):
        path = os.path.join(session.root, "src", "app", "addressing", "data", "firing_catalogue.txt")
        with open(path, encoding="utf-8") as f:
            rows = [[field.strip() for field in line.split("|")] for line in f if not line.startswith("#")]
        by_key = {r[1]: r[2] for r in rows if r[0] == "controller" and len(r) > 2}
        self.controllers = by_key
        # No list offers a controller that no exporter writes for.
        unscripted = {r[1] for r in rows if r[0] == "unscripted" and len(r) > 1}
        self.systems = [r[2] for r in rows if r[0] == "controller" and len(r) > 2 and r[1] not in unscripted]
        if FIRST_SYSTEM not in self.systems or SECOND_SYSTEM not in self.systems:
            raise StepFailure("%s lists the firing systems %s: no %s or %s"
                              % (path, self.systems, FIRST_SYSTEM, SECOND_SYSTEM))
        self.names = {system: [] for system in by_key.values()}
        self.keys = {system: [] for system in by_key.values()}
        common = []
        for r in rows:
            if r[0] == "module" and len(r) > 3:
                if r[3] == "-":
                    common.append(r[2])
                elif r[3] in by_key:
                    self.names[by_key[r[3]]].append(r[2])
                    self.keys[by_key[r[3]]].append(r[1])
        # Each Galaxis base makes four module types: plain and with steppers,
        # for version 2.6 and 2.4.
        bases = [r for r in rows if r[0] == "galaxis" and len(r) > 2]
        if "galaxis" in by_key:
            system = by_key["galaxis"]
            for version, suffix in ((" V2.6", "_v2p6"), (" V2.4", "")):
                for steppers, infix in (("", ""), (" w/Steppers", "_steppers")):
                    for r in bases:
                        self.names[system].append(r[2] + steppers + version)
                        self.keys[system].append("galaxis_" + r[1] + infix + suffix)
        for system in self.names:
            self.names[system] += common


def reads_as_any(text, names):
    return any(desktop.reads_as(text, name) for name in names)


# ---- the program's dialogs

def dialog_text(window):
    geometry = desktop.geometry_of(window)
    if not geometry:
        raise NotYet("the window is gone")
    return desktop.read_text(desktop.crop(desktop.screenshot(), geometry), line=False)


def one_line(text):
    return " / ".join(line.strip() for line in text.splitlines() if line.strip())


def wait_message(known, what, timeout=30):
    """The program's next message window (titled Message, or Error) not
    among known, and the words it shows; an Error fails the step with its
    words."""
    def probe():
        for window in desktop.window_ids():
            if window in known or not desktop.geometry_of(window):
                continue
            if desktop.title_of(window) in ("Message", "Error"):
                return window
        raise NotYet("no message (the program's windows: %s)" % [desktop.title_of(w) for w in desktop.window_ids()])
    window = wait_for(what, probe, timeout)
    text = wait_for("the words of %s" % what, lambda: dialog_text(window).strip() or None, 10)
    if desktop.title_of(window) == "Error":
        raise StepFailure("%s is an error: %r" % (what, one_line(text)))
    return window, text


def answer_message(window, label, what):
    tables.click_button(window, label, what)
    tables.wait_closed(window, what)


def open_readdress(session):
    """Addressing > Readdress show...: the dialog and its fields (the Firing
    system, the Module or slat type, the Max. ematches per pin first)."""
    known = set(desktop.window_ids())
    session.choose("Addressing", "Readdress show...")
    window = tables.new_window(known, "the dialog Readdress show")
    if desktop.title_of(window) != "Readdress show":
        raise StepFailure("Readdress show... opened %r, not the dialog Readdress show" % desktop.title_of(window))

    def fields():
        found = tables.form_fields(window)
        if len(found) < 3:
            raise NotYet("%d fields in the dialog" % len(found))
        return found
    return window, wait_for("the fields of Readdress show", fields, 10)


def module_of(box, names):
    text = tables.field_text(box)
    if not reads_as_any(text, names):
        raise NotYet("the field reads %r" % text)
    return text


def module_menu(box):
    """The rows the Module or slat type field's drop-down lists, read from
    the screen; the drop-down is closed again with Escape."""
    before = tables.menu_ids()
    x, y, w, h = box
    desktop.click(x + w // 2, y + h // 2)
    menu = tables.new_menu(before, "the drop-down of the Module or slat type field")
    image = desktop.crop(desktop.screenshot(), menu[1:])
    rows = [line.strip(" .*-") for line in desktop.read_text(image, line=False).splitlines() if line.strip()]
    desktop.keys("Escape")
    wait_for("the drop-down of the Module or slat type field closed",
             lambda: menu[0] not in tables.menu_ids() or (_ for _ in ()).throw(NotYet("it is still open")), 10)
    return rows


def enter_readdress(window):
    """Enter in the dialog Readdress show, then the summary the addressing
    shows (answered Ok): its words."""
    known = set(desktop.window_ids())
    tables.click_button(window, "Enter", "Readdress show")
    tables.wait_closed(window, "the dialog Readdress show", 30)
    message, text = wait_message(known, "the summary of the addressing", 60)
    answer_message(message, "Ok", "the summary of the addressing")
    if "summary of addressing" not in text.lower():
        raise StepFailure("after Readdress show the message reads %r, no summary of the addressing" % one_line(text))
    return text


def restore_design(session):
    """Racks > Add racks for show... arranges the windows for the racks:
    the design window is put back with its shortcut, Shift+1 (Window >
    Arrange design), as a person does once the racks are made."""
    if "(Design)" in session.title() and desktop.geometry_of(session.window) == session.geometry:
        return
    desktop.focus(session.window)
    desktop.keys("shift+1")
    session.wait_title(lambda t: "(Design)" in t, "the design window arranged again by Shift+1", 15)
    wait_for("the design window back at its place %s" % (session.geometry,),
             lambda: desktop.geometry_of(session.window) == session.geometry or
             (_ for _ in ()).throw(NotYet("it is at %s" % (desktop.geometry_of(session.window),))), 15)
    view = getattr(session, "view", None)
    if view:
        def drawn():
            colours = desktop.colour_count(desktop.crop(desktop.screenshot(), view))
            if colours < 40:
                raise NotYet("%d colours in the 3D view" % colours)
            return colours
        wait_for("the 3D view drawn again", drawn, 20)


def export_firing_script(session, stem):
    """File > Export > Export firing system script...: the check's question
    answered Export, the save dialog answered with stem in the home folder.
    Answers (the file written, how the save dialog was asked, the question's
    words, the summary's words)."""
    for name in os.listdir(session.home):
        if os.path.splitext(name)[0] == stem:
            os.remove(os.path.join(session.home, name))
    known = set(desktop.window_ids())
    session.choose("File", "Export", "Export firing system script...")
    question_window, question = wait_message(known, "the check before the firing script's export")
    asked = len(session.dialogs_asked())
    session.answer_dialog(os.path.join(session.home, stem))
    known.add(question_window)
    answer_message(question_window, "Export", "the check before the firing script's export")
    dialog = tables.wait_save_dialog(session, asked, "the save dialog of the firing script")
    summary_window, summary = wait_message(known, "the summary of the firing script's export")
    answer_message(summary_window, "Ok", "the summary of the firing script's export")

    def written():
        found = [n for n in os.listdir(session.home) if os.path.splitext(n)[0] == stem]
        if not found:
            raise NotYet("no %s.* in %s (it holds %s)" % (stem, session.home, sorted(os.listdir(session.home))))
        return os.path.join(session.home, found[0])
    path = wait_for("the firing script %s.*" % stem, written, 15)
    return path, dialog, question, summary


def cue_lines(path):
    """The cue lines of a Cobra script: (seconds, module, pin)."""
    with open(path, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    cues = []
    for line in text.splitlines():
        match = COBRA_CUE.match(line.strip())
        if match:
            h, m, s, rail, pin = match.groups()
            cues.append((int(h) * 3600 + int(m) * 60 + float(s), int(rail), int(pin)))
    return cues


def filters_of(dialog):
    """The file types a save dialog offered (zenity's --file-filter names)."""
    return re.findall(r"--file-filter=([^|]*?) \|", dialog)


def closing_dialogs_on_failure(step):
    """A step that fails leaves no dialog of its own open: the program stays
    usable for the steps after it."""
    def run(session):
        known = set(desktop.window_ids())
        try:
            return step(session)
        except Exception as failure:
            left = tables.close_dialogs(known) if session.alive() else []
            if left and isinstance(failure, StepFailure):
                raise StepFailure("%s (and these windows would not close: %s)" % (failure, left))
            raise
    run.__name__ = step.__name__
    run.__doc__ = step.__doc__
    return run


# ---- the steps

@closing_dialogs_on_failure
def racks_addressing(session):
    catalogue = Catalogue(session)
    known = set(desktop.window_ids())
    session.choose("Racks", "Add racks for show...")
    message, text = wait_message(known, "the answer of Add racks for show...")
    answer_message(message, "Ok", "the answer of Add racks for show...")
    added = re.search(r"racks added\W*(\d+)", text, re.I)
    if not added or int(added.group(1)) < 1:
        raise StepFailure("Add racks for show... answered %r, not a number of racks added" % one_line(text))

    window, fields = open_readdress(session)
    tables.choose_in_field(window, fields[0], catalogue.systems.index(FIRST_SYSTEM), FIRST_SYSTEM,
                           "the Firing system field")
    module = wait_for("the Module or slat type field offering a module type of %s" % FIRST_SYSTEM,
                      lambda: module_of(fields[1], catalogue.names[FIRST_SYSTEM]), 10)
    per_pin = tables.field_text(fields[2]).strip()
    enter_readdress(window)

    rows = tables.export_script_table(session, os.path.join(session.home, "addressed-script.txt"))
    show = tables.export_show_tables(session, os.path.join(session.home, "addressed-show.txt"))
    restore_design(session)
    if not rows:
        raise StepFailure("the exported script table has no event rows")
    missing = [tables.brief(r) for r in rows if not r.get("Rail", "").strip() or not r.get("Pin", "").strip()]
    if missing:
        raise StepFailure("%d of %d events have no rail or no pin after Readdress show: %s"
                          % (len(missing), len(rows), "; ".join(missing[:3])))
    events, racks = show["script"], show.get("layout", [])
    if len(events) != len(rows):
        raise StepFailure("the script table has %d event rows, the show %d events" % (len(rows), len(events)))
    if len(racks) != int(added.group(1)):
        raise StepFailure("Add racks for show... said %s racks were added; the show has %d racks"
                          % (added.group(1), len(racks)))
    addresses = [(r["Rail"].strip(), r["Pin"].strip()) for r in rows]
    if per_pin == "1" and len(set(addresses)) != len(addresses):
        raise StepFailure("with one e-match per pin, events share pins: %s" % sorted(addresses))
    if sorted(addresses) != sorted((e.get("railAddress", ""), e.get("pinAddress", "")) for e in events):
        raise StepFailure("the script table's addresses %s are not the show's %s" % (
            sorted(addresses), sorted((e.get("railAddress"), e.get("pinAddress")) for e in events)))
    # Each event is racked: in a tube of a rack at its own position.
    at = {r.get("rack"): r.get("position") for r in racks}
    unracked = ["%s at %s (rack %r, tube %r)" % (e.get("partNumber"), e.get("position"), e.get("rack"),
                                                 e.get("tube"))
                for e in events if at.get(e.get("rack")) != e.get("position") or not e.get("tube", "").isdigit()]
    if unracked:
        raise StepFailure("%d of %d events are in no rack at their position: %s (the racks: %s)"
                          % (len(unracked), len(events), "; ".join(unracked[:3]), sorted(at.items())[:9]))
    types = sorted({e.get("moduleType") for e in events})
    if any(t not in catalogue.keys[FIRST_SYSTEM] for t in types):
        raise StepFailure("the events' module types are %s, not %s module types" % (types, FIRST_SYSTEM))
    rails = sorted({rail for rail, _ in addresses})
    pins = sorted({pin for _, pin in addresses})
    return "%d racks added, each event in one; %d events addressed for %s (%s, %s per pin): rails %s, pins %s" % (
        len(racks), len(rows), FIRST_SYSTEM, module, per_pin, ",".join(rails), ",".join(pins))


@closing_dialogs_on_failure
def firing_script(session):
    rows = tables.export_script_table(session, os.path.join(session.home, "script-before-export.txt"))
    path, dialog, question, summary = export_firing_script(session, FIRST_SCRIPT)
    if filters_of(dialog) != [FIRST_SYSTEM] or not path.endswith(".csv"):
        raise StepFailure("the save dialog of the firing script offered %s and %s was written, not a %s script (.csv)"
                          % (filters_of(dialog), os.path.basename(path), FIRST_SYSTEM))
    if FIRST_SYSTEM.lower() not in summary.lower():
        raise StepFailure("the export's summary reads %r: no %s" % (one_line(summary), FIRST_SYSTEM))
    unaddressed = [tables.brief(r) for r in rows if not (r.get("Rail", "").isdigit() and r.get("Pin", "").isdigit())]
    if unaddressed:
        raise StepFailure("%d events have no module and pin a %s script can fire: %s"
                          % (len(unaddressed), FIRST_SYSTEM, "; ".join(unaddressed[:3])))
    cues = cue_lines(path)
    if len(cues) != len(rows):
        raise StepFailure("%s has %d cue lines, the script table %d event rows" % (os.path.basename(path), len(cues),
                                                                                   len(rows)))
    wanted = sorted((round(tables.launch_seconds(r), 2), int(r["Rail"]), int(r["Pin"])) for r in rows)
    got = sorted((round(t, 2), rail, pin) for t, rail, pin in cues)
    if got != wanted:
        raise StepFailure("the cues (time, module, pin) of %s are %s; the script table says %s"
                          % (os.path.basename(path), got, wanted))
    with open(path, "rb") as f:
        session.first_script = (path, f.read())
    return "%s: %d cue lines, each at the time, module and pin of its event in the script table; %r" % (
        os.path.basename(path), len(cues), one_line(summary))


@closing_dialogs_on_failure
def second_controller(session):
    catalogue = Catalogue(session)
    window, fields = open_readdress(session)
    before = tables.field_text(fields[1])
    tables.choose_in_field(window, fields[0], catalogue.systems.index(SECOND_SYSTEM), SECOND_SYSTEM,
                           "the Firing system field")
    seen = []

    def followed():
        text = tables.field_text(fields[1])
        if "cobra" in text.lower() or reads_as_any(text, catalogue.names[FIRST_SYSTEM]):
            raise NotYet("it reads %r" % text)
        return text
    try:
        module = wait_for("the Module or slat type field following %s" % SECOND_SYSTEM, followed, 8)
    except StepFailure:
        module = tables.field_text(fields[1])
        offered = module_menu(fields[1])
        seen.append("with Firing system = %s the Module or slat type field still reads %r (with %s it read %r) and "
                    "its list offers %s (%s has %d module types, %s %d)"
                    % (SECOND_SYSTEM, module, FIRST_SYSTEM, before, offered, FIRST_SYSTEM,
                       len(catalogue.names[FIRST_SYSTEM]), SECOND_SYSTEM, len(catalogue.names[SECOND_SYSTEM])))
    addressing = enter_readdress(window)
    if "cobra" in addressing.lower():
        seen.append("after Enter the addressing's summary reads %r" % one_line(addressing))

    path, dialog, question, summary = export_firing_script(session, SECOND_SCRIPT)
    with open(path, "rb") as f:
        data = f.read()
    first = getattr(session, "first_script", None)
    if filters_of(dialog) != [SECOND_SYSTEM]:
        seen.append("the save dialog offered %s" % filters_of(dialog))
    if first and data == first[1]:
        seen.append("%s is byte for byte %s" % (os.path.basename(path), os.path.basename(first[0])))
    elif cue_lines(path):
        seen.append("%s holds %d %s cue lines" % (os.path.basename(path), len(cue_lines(path)), FIRST_SYSTEM))
    if "cobra" in question.lower():
        seen.append("the export's check reads %r" % one_line(question))
    if "cobra" in summary.lower() or SECOND_SYSTEM.lower() not in summary.lower():
        seen.append("the export's summary reads %r" % one_line(summary))
    if seen:
        raise StepFailure("; ".join(seen))
    return "%s addressed with %s; %s written (%d bytes): %r" % (SECOND_SYSTEM, module, os.path.basename(path),
                                                               len(data), one_line(summary))
