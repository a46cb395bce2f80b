"""Every firing system through the dialogs: one show of nine events,
racked, addressed with Addressing > Readdress show... for one module type
of each firing system the Firing system field offers (its first, as the
field chooses it), and its script exported with File > Export > Export
firing system script... Each script is read back by the form of its
firing system (the table FAMILIES, written from the worked scripts in
test/export/golden/): its extension, line ends, first line and one cue
line per event. Both summaries, the addressing's and the export's, name
the firing system and the module type as the fields do. The two firing
systems whose scripts are Access databases (FireOne, Pyroseeking) answer,
before any file dialog, that such files cannot be written here, naming the
firing system.

Before the show is addressed its export is refused with what to do.

A firing system that could not be driven through the dialogs would be
marked console (why) in FAMILIES: the show is then saved, and such systems
are addressed and exported in the console program through the script
functions those dialogs call (the addressing job of the form's answers,
the export's check, the export), each checked in a step of its own. No
firing system needs that today.

    controllers.py GUI_PROGRAM SOURCE_ROOT OUT_FOLDER [--only STEP ...]

runs these steps (see journey.py); the step of a firing system is named
by it ("Cobra", "Fire Pioneer", ...)."""
import json
import os
import re

import desktop
import screen
import steps_addressing
import steps_effects
import tables
from desktop import NotYet, StepFailure, wait_for
from steps import Step
from steps_addressing import Catalogue, one_line

EVENTS = 9

# The form of each firing system's script. ends: "crlf" or "lf"; first: the
# first line; cue: a line of one cue (EVENTS of them: one event a pin), or
# cues: a function of the text answering the number of cues. access: no
# file, the answer names the firing system. fault: what the program does
# wrong for this firing system (its step an expected failure until
# mended). console: why the firing system cannot be driven through the
# dialogs; it is then addressed and exported through the script functions
# those dialogs call, in the console program on the same show.
Family = dict


def _xml_cues(text):
    return len(re.findall(r"<CUE IDX=\"\d+\" TIME=\"\d+\"", text))


def _psoft_cues(text):
    return len(json.loads(text)["fireworkPlan"])


# The lines of a Galaxis script of format 2.6: the header, 15000 cue
# records of 70 lines, 1000 position lines, 1000 blocks of 10 module and
# of 10 device lines, 1000 lockouts, 1000 lines each of headings, x, y and
# z, and 18775 empty lines.
GALAXIS_V26_LINES = 3 + 15000 * 70 + 1000 + 1000 * 10 * 2 + 1000 + 4 * 1000 + 18775


def _galaxis_cues(text):
    """The cue records that fire a pin, read as the Galaxis worked script
    lays them out; the padding of format 2.6 is checked to the line."""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if lines[0] not in ("V2", "V2.6") or not lines[2].isdigit():
        raise StepFailure("the header reads %r, not V2 or V2.6, a date and 10000 + the records" % lines[:3])
    records = int(lines[2]) - 10000
    fired = 0
    for r in range(records):
        record = lines[3 + r * 70:3 + (r + 1) * 70]
        if record[30] != str(10000 + r):
            raise StepFailure("cue record %d has the id %r on its line 31, not %d" % (r, record[30], 10000 + r))
        if record[29].isdigit():
            fired += 1
    if lines[0] == "V2.6" and len(lines) != GALAXIS_V26_LINES:
        raise StepFailure("a script of format 2.6 has %d lines, its fixed tables make %d" % (len(lines),
                                                                                        GALAXIS_V26_LINES))
    return fired


FAMILIES = [
    Family(system="Apex", ext="sho", ends="crlf", first=r"REM, Script file exported by Corvel3D for ATF and Apex",
           cue=r"\d+,(\d+|na),\d+,[A-Z]?,\d+,\d\d:\d\d:\d\d:\d\d,"),
    # A script made from a show begins with its positions.
    Family(system="Cobra", ext="csv", ends="crlf", first=r"#version 2\.0$",
           cue=r"\d+:\d\d:\d\d\.\d+s,channel \d+,cue \d+,"),
    Family(system="Csv", ext="csv", ends="crlf", first=r"Event Cue\tEvent Time\tDelay\tEffect Time",
           cue=r"\d+\t\d\d:\d\d:\d\d\.\d{3}\t"),
    Family(system="Explo", ext="shw", ends="lf", first=r"Exported from Corvel3D\t$",
           cue=r"\d+/\d+\t\d\d:\d\d\.\d\d\t"),
    Family(system="FireControl", ext="xml", ends="crlf", first=r'<\?xml version="1\.0" encoding="utf-8" \?>$',
           cues=_xml_cues),
    Family(system="FirelinxLT", ext="csv", ends="crlf", first=r"#firelinxLt$",
           cue=r"\d+\t\d\d:\d\d:\d\d\.\d{3}\t"),
    Family(system="Firemaster", ext="txt", ends="crlf", first=r"Firemaster 3$",
           cue=r"\d+;\d+;\d\d\.\d\d\.\d\d,\d\d;"),
    Family(system="FireOne", access=True),
    Family(system="Fire Pioneer", ext="csv", ends="crlf", first=r"Eid;EventDescription;EffectDescription;",
           cue=r"\d+;Event\d+;"),
    Family(system="FireTek", ext="csv", ends="crlf", first=r"Module Address,Slat Address,Pin Address,Ignition Time",
           cue=r"\d+,\d+,\d+,\d+$"),
    Family(system="Galaxis", ext="gs2", ends="crlf", first=r"V2(\.6)?$", cues=_galaxis_cues),
    # The first line names the show's song: empty for a show without one.
    Family(system="Piroshow", ext="txt", ends="crlf", first=r"(.*\.(wav|mp3|ogg|flac))?$",
           cue=r"\d\d:\d\d\.\d{3},\d+,\d+,"),
    Family(system="Pirotex", ext="txt", ends="crlf", first=r"\d+:\d\d:\d\d\.\d\d\d?\t\d+\t\d+\t",
           cue=r"\d+:\d\d:\d\d\.\d\d\d?\t\d+\t\d+\t"),
    Family(system="Pyrodigital", ext="pdm", ends="crlf", first=r"N3[0-9A-F]+$", cue=r"N3[0-9A-F]+$"),
    Family(system="Pyroleda", ext="shw", ends="crlf", first=r"@\d+,\d+,(AUTO|MAN|SLAVE),",
           cue=r"@\d+,\d+,(AUTO|MAN|SLAVE),\d+,\d+,\d+,"),
    Family(system="Pyromac", ext="txt", ends="crlf", first=r"Pyromac firing system$",
           cue=r"\d{4};\d\d,\d\d,\d\d\.\d\d;"),
    Family(system="Pyroneo", ext="csw", ends="crlf", first=r"#m", cue=r"\d+\|\d+\|\d+\|\d+\|\d+\|\d+\|\d+\|"),
    Family(system="RFRemotech", ext="csv", ends="crlf", first=r"NO\.,Firing Point Type,Cue,Module Name,",
           cue=r"\d+,[^,]*,[A-Z]+\d+,"),
    Family(system="RJ Equipamentos", ext="csv", ends="crlf", first=r"Cue,Shot Time,Burst,Module,Chanel,Comment$",
           cue=r"\d+,\d{7},\d{7},\d+,\d+,"),
    Family(system="Pyroseeking", access=True),
    Family(system="PyroSoftware", ext="psoft", ends="crlf", first=r'\{"fireworkName":', cues=_psoft_cues),
    Family(system="Pyrotronix", ext="ptx", ends="crlf", first=r"\d+;\d+:\d\d:\d\d\.\d\d;",
           cue=r"\d+;\d+:\d\d:\d\d\.\d\d;"),
    Family(system="Starfire", ext="star", ends="crlf", first=r"Module\tCue\tFire Time\tDisplay Time",
           cue=r"\d+\t\d+\t\d+\.\d\d\t"),
]


def _plain(text):
    return re.sub(r"[^a-z0-9]", "", text.lower())


def _names(text, system):
    """Whether the words read on the screen name the firing system."""
    return _plain(system) in _plain(text)


def _mentions(text, name):
    """Whether the words read on the screen hold something close to name
    (a module type's name, whose digits and brackets OCR may misread)."""
    import difflib
    got, want = _plain(text), _plain(name)
    if want in got:
        return True
    return any(difflib.SequenceMatcher(None, got[i:i + len(want)], want).ratio() >= 0.8
               for i in range(0, max(1, len(got) - len(want) + 1)))


# ---- the program's answers

def _next_message(known, what, timeout=30):
    """The program's next Message or Error window not among known: the
    window, its title and its words."""
    def probe():
        for window in desktop.window_ids():
            if window not in known and desktop.geometry_of(window) and desktop.title_of(window) in ("Message",
                                                                                                 "Error"):
                return window
        raise NotYet("no message (the program's windows: %s)" % [desktop.title_of(w) for w in desktop.window_ids()])
    window = wait_for(what, probe, timeout)
    text = wait_for("the words of %s" % what, lambda: steps_addressing.dialog_text(window).strip() or None, 10)
    return window, desktop.title_of(window), text


def refused_export(session, what):
    """File > Export > Export firing system script... answered with an
    error before any file dialog: its words."""
    asked = len(session.dialogs_asked())
    known = set(desktop.window_ids())
    session.choose("File", "Export", "Export firing system script...")
    window, title, text = _next_message(known, what)
    if title != "Error":
        tables.close_dialogs(known)
        raise StepFailure("%s came as a %s, not an error: %r" % (what, title, one_line(text)))
    # The error box is closed with Return, as a person closes it.
    desktop.focus(window)
    desktop.keys("Return")
    tables.wait_closed(window, what)
    if len(session.dialogs_asked()) != asked:
        raise StepFailure("%s came after a file dialog asked: %s" % (what, session.dialogs_asked()[asked:]))
    return text


# ---- the script files

def _keep(session, path):
    """A copy of the script in the journey's folder, for a person to read."""
    import shutil
    shutil.copyfile(path, os.path.join(session.out, "script-" + os.path.basename(path).replace(" ", "-")))


def _check_script(path, family):
    """What is wrong with the script file at path for its family (a list
    of words, empty when it reads as that firing system's script), and the
    number of cues it holds."""
    with open(path, "rb") as f:
        data = f.read()
    wrong = []
    if not path.endswith("." + family["ext"]):
        wrong.append("it is named %s, not *.%s" % (os.path.basename(path), family["ext"]))
    crlf, lf = data.count(b"\r\n"), data.count(b"\n")
    if family["ends"] == "crlf" and crlf != lf:
        wrong.append("%d of its %d line feeds have no carriage return" % (lf - crlf, lf))
    if family["ends"] == "lf" and crlf:
        wrong.append("%d of its lines end with a carriage return" % crlf)
    text = data.decode("utf-8", "replace").replace("\r\n", "\n")
    first = text.split("\n", 1)[0]
    if not re.match(family["first"], first):
        wrong.append("its first line reads %r" % first[:120])
    try:
        if "cues" in family:
            cues = family["cues"](text)
        else:
            cues = sum(1 for line in text.split("\n") if re.match(family["cue"], line))
    except StepFailure as failure:
        wrong.append(str(failure))
        cues = None
    except (ValueError, KeyError, IndexError) as error:
        wrong.append("it does not read as its form: %s" % error)
        cues = None
    if cues is not None and cues != EVENTS:
        wrong.append("it holds %d cues, the show %d events on %d pins" % (cues, EVENTS, EVENTS))
    return wrong, cues, len(data)


# ---- the steps

def nine_events(session):
    """The show: nine 4" peonies from one click in the chooser, a rack for
    each, then its export asked for before it is addressed."""
    offered = Catalogue(session).systems
    if offered != [family["system"] for family in FAMILIES]:
        raise StepFailure("the Firing system field offers %s; the journey knows the scripts of %s" % (
            offered, [family["system"] for family in FAMILIES]))
    _, geometry = steps_effects.open_chooser(session)
    point, _ = wait_for("the chooser's row of %s" % steps_effects.PEONY[0],
                        lambda: steps_effects.row_of_part(geometry, steps_effects.PEONY[0]), 20)
    desktop.click(*point)
    screen.wait_counts(session, count=EVENTS, selected=EVENTS)
    steps_effects.close_chooser(session)
    known = set(desktop.window_ids())
    session.choose("Racks", "Add racks for show...")
    message, text = steps_addressing.wait_message(known, "the answer of Add racks for show...")
    steps_addressing.answer_message(message, "Ok", "the answer of Add racks for show...")
    steps_addressing.restore_design(session)

    said = refused_export(session, "the export of the show before it is addressed")
    wanted = "No events to export: none of the %d events has an address: address the show first." % EVENTS
    if _plain(wanted) not in _plain(said):
        raise StepFailure("the export before addressing said %r, not %r" % (one_line(said), wanted))
    return "%d events, racked (%s); the export before addressing said %r" % (EVENTS, one_line(text), one_line(said))


def _module_form(session, what):
    """Addressing > Addressing settings > Set module type...: the dialog
    and its two fields (the Firing system, the Module or slat type)."""
    known = set(desktop.window_ids())
    session.choose("Addressing", "Addressing settings", "Set module type...")
    window = tables.new_window(known, what)

    def fields():
        found = tables.form_fields(window)
        if len(found) < 2:
            raise NotYet("%d fields in the dialog" % len(found))
        return found
    return window, wait_for("the fields of %s" % what, fields, 10)


@steps_addressing.closing_dialogs_on_failure
def set_module_type(session):
    """Addressing > Addressing settings > Set module type...: each firing
    system chosen refills the Module or slat type field with that system's
    module types, its first chosen; Enter stores the pair as the show's, so
    that the form opens on it again."""
    catalogue = getattr(session, "catalogue", None) or Catalogue(session)
    session.catalogue = catalogue
    window, fields = _module_form(session, "the dialog Set module type")
    seen = []
    for system in ("Galaxis", "Apex"):
        tables.choose_in_field(window, fields[0], catalogue.systems.index(system), system, "the Firing system field")
        seen.append(wait_for("the Module or slat type field offering a module type of %s" % system,
                             lambda: steps_addressing.module_of(fields[1], catalogue.names[system][:1]), 10))
    tables.click_button(window, "Enter", "Set module type")
    tables.wait_closed(window, "the dialog Set module type", 15)
    window, fields = _module_form(session, "the dialog Set module type, again")
    system = tables.field_text(fields[0])
    module = tables.field_text(fields[1])
    # Closed with Enter, which stores the pair it shows again.
    tables.click_button(window, "Enter", "Set module type, again")
    tables.wait_closed(window, "the dialog Set module type, again", 15)
    if not desktop.reads_as(system, "Apex") or not desktop.reads_as(module, catalogue.names["Apex"][0]):
        raise StepFailure("after Enter the form opens on %r, %r, not Apex, %s" % (system, module,
                                                                              catalogue.names["Apex"][0]))
    return "the module list followed Galaxis (%s) and Apex (%s); the form opens on them again" % tuple(seen)


def _family_step(family):
    system = family["system"]

    @steps_addressing.closing_dialogs_on_failure
    def run(session):
        catalogue = getattr(session, "catalogue", None) or Catalogue(session)
        session.catalogue = catalogue
        if system not in catalogue.systems:
            raise StepFailure("the Firing system field offers no %s (it offers %s)" % (system, catalogue.systems))
        window, fields = steps_addressing.open_readdress(session)
        tables.choose_in_field(window, fields[0], catalogue.systems.index(system), system, "the Firing system field")
        module = wait_for("the Module or slat type field offering a module type of %s" % system,
                          lambda: steps_addressing.module_of(fields[1], catalogue.names[system]), 10)
        # The module type the field shows, by its name in the catalogue.
        name = [n for n in catalogue.names[system] if desktop.reads_as(module, n)][0]
        addressing = steps_addressing.enter_readdress(window)
        if not _names(addressing, system) or not _mentions(addressing, name):
            raise StepFailure("the summary of the addressing for %s with %s reads %r" % (system, name,
                                                                                    one_line(addressing)))

        stem = "Journey %s script" % system
        if family.get("access"):
            said = refused_export(session, "the export of the %s script" % system)
            if not _names(said, system) or not re.search(r"access", said, re.I) or \
                    not re.search(r"cannot\s*be\s*written", said, re.I):
                raise StepFailure("the export of a %s script said %r: not that its Access files cannot be written "
                                  "here" % (system, one_line(said)))
            made = [n for n in os.listdir(session.home) if os.path.splitext(n)[0] == stem]
            if made:
                raise StepFailure("the refused %s export wrote %s" % (system, made))
            return "addressed with %s; the export, before any file dialog, said %r" % (module, one_line(said))

        path, dialog, question, summary = steps_addressing.export_firing_script(session, stem)
        _keep(session, path)
        offered = steps_addressing.filters_of(dialog)
        wrong, cues, size = _check_script(path, family)
        if offered != [system]:
            wrong.append("the save dialog offered %s" % offered)
        if not _names(summary, system) or not _mentions(summary, name):
            wrong.append("the export's summary does not name %s and %s: %r" % (system, name, one_line(summary)))
        if wrong:
            raise StepFailure("%s (%d bytes), addressed with %s: %s" % (os.path.basename(path), size, module,
                                                                       "; ".join(wrong)))
        return "addressed with %s; %s: %d bytes, %d cues, read as a %s script" % (
            module, os.path.basename(path), size, cues, system)
    run.__name__ = re.sub(r"\W", "_", system.lower())
    return run


SHOW_FILE = "Journey controllers.vey"


def _console_script(show, scripts, families, catalogue):
    """The console program's input: the show opened, then for each family
    what its dialogs run: the addressing job of the Readdress show form's
    answers (the firing system, its first module type, one e-match a pin),
    the export's error check, and the export to the file."""
    lines = ["c", "[corvelApp 'noWindow]", '[openShow corvel_ "%s"]' % show]
    for family in families:
        system = family["system"]
        key = [k for k, name in catalogue.controllers.items() if name == system][0]
        module = catalogue.keys[system][0]
        answers = "[[controllerType %s] [moduleType %s] [addressingDefaultMaxEmatchesPerPin \"1\"]]" % (key, module)
        lines += ['"== %s"' % system,
                  "[progn [setf job_ [newJob corvel_ :addressShow [quote %s]]] [startJob corvel_ job_]]" % answers,
                  "[waitJob corvel_ job_]",
                  "[progn [setf status_ [jobStatus corvel_ job_]] [setf job_ undefined] "
                  "[if [valueAt status_ [quote successResult]] \"addressed\" status_]]",
                  "[exportScript corvel_ :getErrorMessage]",
                  '[exportScript corvel_ "%s" :exportFiles]' % os.path.join(scripts, "Journey %s script" % system)]
    return "\n".join(lines + ["q", "q", ""])


def by_script(session):
    """The firing systems not driven through the dialogs: the show saved,
    then addressed and exported for each of them in the console program
    through the script functions the dialogs call; each answer is kept for
    its firing system's step."""
    import subprocess
    import tempfile
    import steps_files
    families = [f for f in FAMILIES if f.get("console")]
    catalogue = Catalogue(session)
    show = os.path.join(session.home, SHOW_FILE)
    steps_files._save_as(session, show)
    work = tempfile.mkdtemp(prefix="corvel-console-", dir=session.work)
    scripts = os.path.join(work, "scripts")
    os.makedirs(scripts)
    console = os.path.join(os.path.dirname(session.gui), "corvel3d-console")
    env = dict(session.env, CORVEL3D_USER_DIR=os.path.join(work, "user"))
    env.pop("DISPLAY", None)
    limit = 240 * desktop.PATIENCE
    try:
        done = subprocess.run([console], input=_console_script(show, scripts, families, catalogue), cwd=work, env=env,
                              capture_output=True, text=True, timeout=limit)
    except subprocess.TimeoutExpired:
        raise StepFailure("the console program did not end within %.0f s" % limit)
    with open(os.path.join(session.out, "console.out"), "w") as f:
        f.write(done.stdout + done.stderr)
    if done.returncode != 0:
        raise StepFailure("the console program ended with %d: %s" % (done.returncode, done.stderr[-800:]))
    # Long texts come in pieces ("...contr" "oller..."): joined again.
    answers = [a.replace('" "', "") for a in done.stdout.split("\n== ")[1:]]
    if len(answers) != len(families):
        raise StepFailure("the console answered %d of %d firing systems (its output in %s)"
                          % (len(answers), len(families), os.path.join(session.out, "console.out")))
    session.console = {"scripts": scripts,
                       "answers": {family["system"]: answer for family, answer in zip(families, answers)}}
    return "%s saved; the console program answered for %d firing systems" % (SHOW_FILE, len(families))


def _scripted_step(family):
    """The check of a firing system exported by the console program."""
    system = family["system"]

    def run(session):
        console = getattr(session, "console", None)
        if not console:
            raise StepFailure("the console program did not run")
        answer = console["answers"][system]
        if "\naddressed\n" not in answer:
            raise StepFailure("the addressing for %s answered %s" % (system, one_line(answer[:400])))
        stem = "Journey %s script" % system
        made = [n for n in os.listdir(console["scripts"]) if os.path.splitext(n)[0] == stem]
        if not made:
            raise StepFailure("no %s script written; the export answered %s" % (system, one_line(answer[-300:])))
        path = os.path.join(console["scripts"], made[0])
        _keep(session, path)
        wrong, cues, size = _check_script(path, family)
        if not re.search(r"controller: %s;" % re.escape(system), answer, re.I):
            wrong.append("the export's summary does not name %s: %s" % (system, one_line(answer[-300:])))
        if wrong:
            raise StepFailure("%s (%d bytes): %s" % (made[0], size, "; ".join(wrong)))
        return "%s: %d bytes, %d cues, read as a %s script" % (made[0], size, cues, system)
    run.__name__ = re.sub(r"\W", "_", system.lower())
    return run


def start(session):
    """The program started; how fast is the designer's journey's concern."""
    import steps_start
    return steps_start.shown(session)[1]


def steps():
    return ([Step("start", start, always=True), Step("nine_events", nine_events, always=True),
             Step("set_module_type", set_module_type)] +
            [Step(family["system"], _family_step(family), expected_failure=family.get("fault"))
             for family in FAMILIES if not family.get("console")] +
            ([Step("by_script", by_script)] if any(family.get("console") for family in FAMILIES) else []) +
            [Step(family["system"], _scripted_step(family), expected_failure=family.get("fault"))
             for family in FAMILIES if family.get("console")])
