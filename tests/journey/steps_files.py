"""The show's files: a soundtrack added from a WAV file, the show saved,
the program quit and started again and the show opened from its file (with
its camera and the Script window's columns), and a damaged copy of that file
refused with the program's own message.

Each step checks what the program wrote (the show file, the tables it
exports) and what it shows (titles, the timeline's pixels, the words of its
message box)."""
import math
import os
import re
import shutil
import struct
import subprocess
import time
import wave
import zipfile

import desktop
import tables
from desktop import NotYet, StepFailure, wait_for

SONG_SECONDS = 30
SONG_FILE = "Soundtrack tone.wav"
NOT_A_SONG_FILE = "Show notes.wav"
SHOW_FILE = "Journey show.vey"
DAMAGED_FILE = "Journey show (damaged).vey"


def _ask_file(session, pathname, *menu):
    """Chooses the menu item and answers its file dialog with pathname;
    answers how the dialog was asked (zenity's arguments)."""
    asked = len(session.dialogs_asked())
    session.answer_dialog(pathname)
    try:
        session.choose(*menu)
    except StepFailure:
        # No dialog will take the answer: it must not answer the next one.
        open(os.path.join(session.dialogs, "answers.txt"), "w").close()
        raise
    return tables.wait_save_dialog(session, asked, "the file dialog of %s" % " > ".join(menu))


def _message_box(session, known, title, what):
    """Waits for the program's message box about what (a window new since
    known, the show's title still title unless it is None); answers the
    box, its title, its geometry, its words and whether it has the keyboard."""
    def message_box():
        now = session.title()  # fails once the program has ended
        if title is not None and now != title:
            raise StepFailure("the title became %r: %s took the open show's place" % (now, what))
        fresh = _new_windows(known)
        if not fresh:
            raise NotYet("no message box; the title %r" % now)
        return fresh[-1]
    box = wait_for("the program's message about %s" % what, message_box, 20)
    box_title = desktop.title_of(box)
    geometry = desktop.geometry_of(box)

    def words_of_box():
        text = " ".join(desktop.read_text(desktop.crop(desktop.screenshot(), geometry), line=False).split())
        if not text:
            raise NotYet("no words in the message box")
        return text
    text = wait_for("the words of the message box", words_of_box, 10)
    focused = desktop.run("xdotool", "getactivewindow", check=False).strip() == str(box)
    return box, box_title, geometry, text, focused


def _close_by_return(box, geometry, focused):
    if not focused:
        # The box did not take the keyboard: a person clicks it first.
        desktop.click(geometry[0] + geometry[2] // 2, geometry[1] + 10)
    desktop.keys("Return")
    wait_for("the message box closed by Return",
             lambda: not desktop.geometry_of(box) or (_ for _ in ()).throw(NotYet("it is still open")), 10)


def _script_rows(session, name, while_open=None):
    return tables.export_script_table(session, os.path.join(session.home, name), while_open=while_open)


def _resized_with_a_menu_open(session):
    """The window made smaller and then as it was while one of its menus is
    open, as the desktop does when the screen changes: each time the program
    lays the window out again (its 3D view follows) and builds its menu bar
    anew on its next turn, as it does after a show opens. Answers what was
    done."""
    x, y, w, h = session.geometry
    sizes = []
    for width, height in ((w - 80, h - 60), (w, h)):
        before = desktop.child_window_of_class(session.window, "K_win32GlRenderer")
        desktop.run("xdotool", "windowsize", str(session.window), str(width), str(height))

        def laid_out():
            view = desktop.child_window_of_class(session.window, "K_win32GlRenderer")
            if not view or view == before:
                raise NotYet("the 3D view is still %s" % (view,))
            return view
        view = wait_for("the 3D view laid out again in the window made %dx%d" % (width, height), laid_out, 15)
        sizes.append("%dx%d (3D view %dx%d)" % (width, height, view[2], view[3]))
    session.view = view
    return "the window was made " + ", then ".join(sizes)


def _new_windows(known):
    return [w for w in desktop.window_ids() if w not in known and desktop.geometry_of(w)]


# ---- the soundtrack

def write_song(pathname, seconds=SONG_SECONDS):
    """A tone whose loudness swells and ebbs twice a second: a waveform
    with a shape, so that its drawing on the timeline is more than a band."""
    if shutil.which("sox"):
        subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", "-b", "16", pathname, "synth", str(seconds),
                        "sine", "440", "tremolo", "2", "90"], check=True, capture_output=True, timeout=60)
    else:
        rate = 22050
        frames = bytearray()
        for i in range(rate * seconds):
            t = i / rate
            swell = 0.55 + 0.45 * math.sin(2 * math.pi * 2 * t)
            frames += struct.pack("<h", int(20000 * swell * math.sin(2 * math.pi * 440 * t)))
        with wave.open(pathname, "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(rate)
            out.writeframes(bytes(frames))
    with wave.open(pathname, "rb") as song:
        length = song.getnframes() / song.getframerate()
    if abs(length - seconds) > 0.05:
        raise StepFailure("the song made for the step is %.2f s long, not %d s" % (length, seconds))
    return length


def timeline_strip(session):
    """The part of the window below the 3D view: the timeline."""
    x, y, w, h = session.geometry
    vx, vy, vw, vh = session.view
    return x, vy + vh, w, y + h - (vy + vh)


def _changed_columns(before, after):
    """The columns of two images of one size where at least 3 pixels differ."""
    from PIL import ImageChops
    diff = ImageChops.difference(before, after).convert("L").point(lambda v: 255 if v > 24 else 0)
    pixels = diff.load()
    w, h = diff.size
    return [c for c in range(w) if sum(1 for r in range(h) if pixels[c, r]) >= 3]


def _not_a_song(session):
    """A text file with a sound file's name, chosen in Music > Add song...:
    the program says which file and why, and adds nothing. Answers the
    message."""
    notes = os.path.join(session.home, NOT_A_SONG_FILE)
    with open(notes, "w") as f:
        f.write("Cue the finale when the choir comes in.\n" * 20)
    title = session.title()
    known = set(desktop.window_ids())
    _ask_file(session, notes, "Music", "Add song...")
    box, box_title, geometry, text, focused = _message_box(session, known, title, NOT_A_SONG_FILE)
    desktop.screenshot(os.path.join(session.out, "not-a-song-message.png"))
    stem = os.path.splitext(NOT_A_SONG_FILE)[0]
    if stem.lower() not in text.lower() or not re.search(r"not a sound|not audio", text, re.I):
        raise StepFailure("Music > Add song... with a text file said %r in %r: not the file's name and why"
                          % (text, box_title))
    _close_by_return(box, geometry, focused)
    if session.title() != title:
        raise StepFailure("after refusing %s the title is %r, was %r" % (NOT_A_SONG_FILE, session.title(), title))
    return text


def soundtrack(session):
    refused = _not_a_song(session)
    song = os.path.join(session.home, SONG_FILE)
    length = write_song(song)
    title_before = session.title()
    songs_before = tables.export_table(session, os.path.join(session.home, "songs-before.xlsx"), "Music")
    if songs_before:
        raise StepFailure("the Music table has %d rows after %s was refused: %s" % (
            len(songs_before), NOT_A_SONG_FILE, songs_before))
    strip = timeline_strip(session)
    before = desktop.crop(desktop.screenshot(), strip)

    question = _ask_file(session, song, "Music", "Add song...")
    if "*.wav" not in question.lower():
        raise StepFailure("Music > Add song... asked for a file with %r: no WAV files offered" % question)

    # The song is read in a job of its own: its waveform drawn on the
    # timeline is what shows it done. A 30 s song covers a good part of any
    # zoom of the timeline.
    def drawn():
        columns = _changed_columns(before, desktop.crop(desktop.screenshot(), strip))
        if len(columns) < 100 or columns[-1] - columns[0] < 150:
            raise NotYet("%d columns of the timeline changed%s" % (
                len(columns), " (%d to %d)" % (columns[0], columns[-1]) if columns else ""))
        return columns
    try:
        columns, waveform = wait_for("the song's waveform on the timeline", drawn, 15), None
    except StepFailure as failure:
        columns, waveform = None, str(failure).split("(seen: ")[-1].rstrip(")")

    missing = []
    if waveform:
        missing.append("no waveform on the timeline (%s)" % waveform)
    songs = tables.export_table(session, os.path.join(session.home, "songs-after.xlsx"), "Music")
    stem = os.path.splitext(SONG_FILE)[0]
    named = [row for row in songs if any(stem.lower() in value.lower() for value in row.values())]
    if len(songs) != len(songs_before) + 1 or not named:
        header = list(songs[0].keys()) if songs else "header only"
        missing.append("the exported Music table has %d rows (%d before), none naming %r (%s)" % (
            len(songs), len(songs_before), stem, header if songs else "its rows: none"))
    else:
        given = {k: v for k, v in named[0].items() if "length" in k.lower()}
        if not any(tables.seconds(v) is not None and abs(tables.seconds(v) - length) < 1 for v in given.values()):
            missing.append("the song's row gives its length as %r, not %.0f s" % (given, length))
    title = session.title()
    if not title.endswith(" *"):
        missing.append("the title %r has no unsaved mark (before: %r)" % (title, title_before))
    if missing:
        raise StepFailure("after Music > Add song... answered with %s (a %.0f s WAV): %s" % (
            SONG_FILE, length, "; ".join(missing)))
    # Saving and opening again must keep it (save_reopen looks).
    session.song = stem
    played = _play_a_while(session)
    return ("%s refused (%r); %s added: its row in the Music table, %d columns of the timeline redrawn (%d to %d), "
            "title %r; Space played the show with it from %.3f to %.3f s") % (
        NOT_A_SONG_FILE, refused, SONG_FILE, len(columns), columns[0], columns[-1], title, played[0], played[1])


def _play_a_while(session):
    """Space plays the show for a second of its clock, Space stops it;
    answers the play clock's first and last readings."""
    import screen
    from steps_effects import at_least
    desktop.focus(session.window)
    x, y, w, h = session.view
    desktop.move(x + w // 2, y + h // 3)
    desktop.keys("space")
    start = wait_for("the play clock running", lambda: screen.play_clock(session), 10)
    later = wait_for("the play clock a second on", lambda: at_least(screen.play_clock(session), start + 1.0), 20)
    desktop.keys("space")
    if not session.alive():
        raise StepFailure("the program ended while the show played with its song:\n%s" % session.tail())
    return start, later


def _song_entries(pathname):
    """The asset names song_assets_list.txt of the show file names that the
    file also holds, and the list's text."""
    with zipfile.ZipFile(pathname) as show:
        names = set(show.namelist())
        listed = show.read("song_assets_list.txt").decode("utf-8", "replace") if "song_assets_list.txt" in names else ""
    return [n for n in re.findall(r"asset-audio-[0-9a-f]+\.bin", listed) if n in names], listed


def _files_under(folder):
    return {name for _, _, names in os.walk(folder) for name in names}


# ---- save, quit, start again, open

def _design_title(name):
    return "%s (Design)" % name


def _save_as(session, pathname):
    if os.path.exists(pathname):
        os.remove(pathname)
    _ask_file(session, pathname, "File", "Save as...")

    def written():
        if not os.path.exists(pathname):
            raise NotYet("no %s" % pathname)
        if not zipfile.is_zipfile(pathname):
            raise NotYet("%s (%d bytes) is no whole show file yet" % (pathname, os.path.getsize(pathname)))
        with zipfile.ZipFile(pathname) as show:
            names = show.namelist()
        if "show_tables.txt" not in names:
            raise NotYet("%s holds %s, no show_tables.txt" % (pathname, names))
        return names
    names = wait_for("the show file %s" % pathname, written, 30)
    name = os.path.basename(pathname)
    session.wait_title(lambda t: t == _design_title(name), "the title %r" % _design_title(name), 15)
    return names


def _by_header(rows):
    """The rows with their columns without a header (keyed by their place,
    "#N") keyed by their order among such columns instead: another layout
    puts them elsewhere."""
    unnamed = [k for k in rows[0] if re.fullmatch(r"#\d+", k)]
    names = {k: "(no header %d)" % (i + 1) for i, k in enumerate(unnamed)}
    return [{names.get(k, k): v for k, v in row.items()} for row in rows]


def _compare(before, after):
    """The differences of two exports of the script table, in words: every
    column of the first must be in the second, with the same texts row by
    row (columns the second shows besides are its layout's, not the
    show's)."""
    if len(before) != len(after):
        return ["%d events before, %d after" % (len(before), len(after))]
    if not before:
        return []
    before, after = _by_header(before), _by_header(after)
    columns = list(before[0].keys())
    lost = [c for c in columns if c not in after[0]]
    if lost:
        return ["the columns %s are gone (the table has %s)" % (lost, list(after[0].keys()))]
    differences = []
    for number, (old, new) in enumerate(zip(before, after), 1):
        for column in columns:
            if old[column] != new[column]:
                differences.append("row %d %s: %r before, %r after" % (number, column, old[column], new[column]))
    return differences


# The columns that carry what a show file must keep: when the events fire,
# what, where, and how the firing system reaches them.
KEY_COLUMNS = r"time|part|position|rail|pin|module|cue|address|rack|chain"


# ---- the camera the show file keeps

def _presets(session, name):
    """The camera table's presets as (name, (x, y, z) of the camera), in
    the table's order, from its export into the Desktop folder."""
    rows = tables.export_table(session, os.path.join(session.home, name), "Camera")
    found = []
    for row in rows:
        if "preset" not in row.get("Type", "").lower():
            continue
        numbers = [float(n) for n in re.findall(r"-?\d+(?:\.\d+)?", row.get("Camera Coordinates XYZ", ""))]
        if len(numbers) != 3:
            raise StepFailure("the camera preset %r has no three coordinates: %r"
                              % (row.get("Name"), row.get("Camera Coordinates XYZ")))
        found.append((row.get("Name", ""), tuple(numbers)))
    return found


def _new_preset(session, name):
    """Camera > Add camera preset: the view's camera as a new preset; its
    coordinates and every preset the table holds."""
    before = _presets(session, name + "-a.txt")
    session.choose("Camera", "Add camera preset")

    def added():
        now = _presets(session, name + "-b.txt")
        if len(now) != len(before) + 1:
            raise NotYet("%d presets, %d before" % (len(now), len(before)))
        return now
    now = wait_for("a new camera preset", added, 20)
    fresh = [p for p in now if p not in before]
    return (fresh[0] if fresh else now[-1])[1], now


def _distance(a, b):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(a, b)))


def _move_camera(session):
    """Zooms the 3D view in with the wheel, as a person frames the bursts."""
    x, y, w, h = session.view
    desktop.move(x + w // 2, y + h // 3)
    for _ in range(4):
        desktop.click(x + w // 2, y + h // 3, button=4)
        time.sleep(0.2)


def save_reopen(session):
    first, _ = _new_preset(session, "camera-before-move")
    _move_camera(session)
    camera, presets = _new_preset(session, "camera-before-save")
    if _distance(first, camera) < 0.5:
        raise StepFailure("the wheel in the 3D view did not move the camera: %s before, %s after" % (first, camera))
    before = _script_rows(session, "script-before-save.xlsx")
    if not before:
        raise StepFailure("the script table has no events: nothing for the show file to keep")
    keys = [c for c in before[0] if re.search(KEY_COLUMNS, c, re.I)]
    if not any(re.search("time", c, re.I) for c in keys) or not any(re.search("position", c, re.I) for c in keys):
        raise StepFailure("the script table has no time or position column to compare (its columns: %s)"
                          % list(before[0]))
    import steps_addressing
    script = _firing_script_bytes(session, steps_addressing, "script-before-save")
    show = os.path.join(session.home, SHOW_FILE)
    names = _save_as(session, show)
    size = os.path.getsize(show)
    session.saved_show = show
    song = getattr(session, "song", None)
    if song:
        stored, listed = _song_entries(show)
        if not stored:
            raise StepFailure("the saved show holds no song: its song_assets_list.txt reads %r, its entries %s"
                              % (listed[:200], sorted(names)))

    known = set(desktop.window_ids())
    session.choose("File", "Quit")

    def asked_or_ended():
        if session.process.poll() is not None:
            return "ended"
        if _new_windows(known):
            return "asked"
        raise NotYet("the program runs on, nothing asked (title %r)" % desktop.title_of(session.window))
    question = None
    if wait_for("the program's end after File > Quit", asked_or_ended, 30) == "asked":
        box = _new_windows(known)[-1]
        question = desktop.title_of(box)
        desktop.focus(box)
        # Save is the default button; Tab moves to Don't save.
        desktop.keys("Tab", "Return")
    code = session.wait_end(30)
    if code != 0:
        raise StepFailure("after File > Quit the program ended with %s; its output ends:\n%s" % (code, session.tail()))

    import steps_start
    # Opened as on another machine: nothing of the show waits in the cache.
    session.fresh_user_folder()
    session.start()
    session.view = steps_start.gl_area(session)
    _ask_file(session, show, "File", "Open...")
    session.wait_title(lambda t: t == _design_title(SHOW_FILE), "the opened show's title %r" % _design_title(SHOW_FILE),
                       30)
    heard = ""
    if song:
        songs = tables.export_table(session, os.path.join(session.home, "songs-after-open.xlsx"), "Music")
        if not any(song.lower() in value.lower() for row in songs for value in row.values()):
            raise StepFailure("the opened show's Music table has no row naming %r (its rows: %s)" % (song, songs))
        missing = [n for n in stored if n not in _files_under(session.user)]
        if missing:
            raise StepFailure("the opened show's song %s is not in the fresh per-user folder %s"
                              % (missing, session.user))
        played = _play_a_while(session)
        heard = "; its song %r back in the Music table and the fresh per-user folder, played %.3f to %.3f s" % (
            song, played[0], played[1])

    after = _script_rows(session, "script-after-open.xlsx")
    differences = _compare(before, after)
    if differences:
        raise StepFailure("the script table of the opened show differs from the saved one: %s"
                          % "; ".join(differences[:8]))
    # The Script window comes back with the columns it had, in their order.
    if list(after[0]) != list(before[0]):
        raise StepFailure("the opened show's Script window shows the columns %s, the saved one showed %s"
                          % (list(after[0]), list(before[0])))
    # The view comes back where it was: a preset added now sits on the one
    # added before the save, and the presets saved are all there.
    reopened_camera, reopened_presets = _new_preset(session, "camera-after-open")
    if reopened_presets[:-1] != presets:
        raise StepFailure("the opened show's camera presets are %s, the saved show had %s" % (reopened_presets[:-1],
                                                                                             presets))
    moved = _distance(camera, reopened_camera)
    if moved > 0.01:
        raise StepFailure("the opened show's camera is at %s, %.3f m from where it was saved (%s)"
                          % (reopened_camera, moved, camera))
    # The preset only probed the camera: taken back, the show is as it opened,
    # with nothing to ask about when another show is opened.
    desktop.keys("ctrl+z")

    def unchanged():
        title = session.title()
        if title.endswith("*"):
            raise NotYet("the title reads %r" % title)
        return title
    wait_for("the opened show unchanged after the preset's undo", unchanged, 10)
    # What the controller fires must not depend on the table having been on
    # screen, saved or opened: the same script, byte for byte.
    reopened = _firing_script_bytes(session, steps_addressing, "script-after-open")
    if reopened != script:
        raise StepFailure("the firing script of the opened show differs from the one exported before the save: %s"
                          % _first_difference(script, reopened))
    if question is not None:
        # The show was saved a moment before: nothing was left to ask about.
        raise StepFailure("File > Quit right after the save asked %r about unsaved changes (answered Don't save; "
                          "the show opened again the same)" % question)
    return ("saved %s (%d bytes: %s), quit with 0, started again, opened it: %d events the same in the same %d "
            "columns (%s); its firing script the same %d bytes%s; the camera back within %.4f m of %s, %d presets kept"
            % (SHOW_FILE, size, ", ".join(sorted(names)), len(after), len(before[0]), ", ".join(keys), len(script),
               heard, moved, camera, len(presets)))


def _firing_script_bytes(session, steps_addressing, stem):
    """The firing script exported under stem in the home folder, as bytes."""
    path = steps_addressing.export_firing_script(session, stem)[0]
    with open(path, "rb") as f:
        return f.read()


def _first_difference(before, after):
    """The first line that differs between two scripts, in words."""
    old, new = before.split(b"\n"), after.split(b"\n")
    for number, (a, b) in enumerate(zip(old, new), 1):
        if a != b:
            return "line %d reads %r before the save, %r after the open" % (number, a, b)
    return "%d lines before the save, %d after the open" % (len(old), len(new))


# ---- a show whose idle backup lies beside it

def backup_question(session):
    """A show whose idle backup lies beside its file, as when the program
    ended without saving or dropping the show's changes: File > Open asks
    whether to open it with them, naming the backup and where it is; the
    designer opens the show as it was saved."""
    show = getattr(session, "saved_show", None)
    if not show or not os.path.exists(show):
        show = os.path.join(session.home, SHOW_FILE)
        _save_as(session, show)
        session.saved_show = show
    with zipfile.ZipFile(show) as z:
        tables_text = z.read("show_tables.txt")
    backup = os.path.splitext(show)[0] + "_bkp~.txt"
    with open(backup, "wb") as out:
        out.write(tables_text)
    try:
        before = _script_rows(session, "script-before-backup.xlsx")
        known = set(desktop.window_ids())
        _ask_file(session, show, "File", "Open...")
        box, box_title, geometry, text, focused = _message_box(session, known, None, os.path.basename(backup))
        desktop.screenshot(os.path.join(session.out, "backup-question.png"))
        plain = re.sub(r"[^a-z0-9]", "", text.lower())
        if "bkp" not in plain or "besidetheshowfile" not in plain:
            raise StepFailure("opening %s beside its backup %s asked %r: not where the backup is"
                              % (os.path.basename(show), os.path.basename(backup), text))
        # Open as saved: the second button.
        tables.click_button(box, "Open as saved", "the backup question")
        wait_for("the question closed", lambda: not desktop.geometry_of(box) or
                 (_ for _ in ()).throw(NotYet("it is still open")), 10)
        title = session.wait_title(lambda t: os.path.splitext(SHOW_FILE)[0] in t, "the show opened again")
        if title.endswith("*"):
            raise StepFailure("opened as saved, the show's title %r marks unsaved changes" % title)
        # File at once, the show just opened; File stays open while the
        # program builds its menu bar again under it.
        resized = []
        after = _script_rows(session, "script-after-backup.xlsx",
                             lambda s: resized.append(_resized_with_a_menu_open(s)) or resized[-1])
        differences = _compare(before, after)
        if differences:
            raise StepFailure("opened as saved, the script table changed: %s" % "; ".join(differences[:8]))
    finally:
        if os.path.exists(backup):
            os.remove(backup)
    return ("File > Open of %s asked %r%s; Open as saved opened it as saved: title %r, %d events unchanged; "
            "File stayed open while %s" % (SHOW_FILE, text, "" if focused else " (it took the keys only once clicked)",
                                           title, len(after), resized[0] if resized else "(no menu opened)"))


# ---- a damaged show file

def damaged_file(session):
    show = getattr(session, "saved_show", None)
    if not show or not os.path.exists(show):
        show = os.path.join(session.home, SHOW_FILE)
        _save_as(session, show)
        session.saved_show = show
    with open(show, "rb") as f:
        data = f.read()
    damaged = os.path.join(session.home, DAMAGED_FILE)
    # Half a show file: what a full disk or a broken copy leaves.
    with open(damaged, "wb") as out:
        out.write(data[:len(data) // 2])

    title = session.title()
    before = _script_rows(session, "script-before-damaged.xlsx")
    known = set(desktop.window_ids())
    _ask_file(session, damaged, "File", "Open...")

    box, box_title, geometry, text, focused = _message_box(session, known, title, DAMAGED_FILE)
    desktop.screenshot(os.path.join(session.out, "damaged-file-message.png"))
    if not re.search(r"damaged|incomplete|corrupt|truncated|unreadable|cannot be (read|opened)|not a (valid )?show",
                     text, re.I):
        raise StepFailure("the message box %r says %r: nothing about a damaged file" % (box_title, text))
    _close_by_return(box, geometry, focused)

    after_title = session.title()
    if after_title != title:
        raise StepFailure("after the message the title is %r, was %r" % (after_title, title))
    others = [desktop.title_of(w) for w in _new_windows(known)]
    if others:
        raise StepFailure("after the message windows are still open: %s" % others)
    after = _script_rows(session, "script-after-damaged.xlsx")
    differences = _compare(before, after)
    if differences:
        raise StepFailure("after refusing %s the open show's script table changed: %s"
                          % (DAMAGED_FILE, "; ".join(differences[:8])))
    return "%s (%d of %d bytes) refused with the box %r: %r%s; closed by Return; title %r and %d events unchanged" % (
        DAMAGED_FILE, len(data) // 2, len(data), box_title, text,
        "" if focused else " (it took the keys only once clicked)", after_title, len(after))


# ---- a show file whose times do not read

TIMES_FILE = "Journey bad times.vey"
SAVED_TIMES_FILE = "Journey bad times saved.vey"


def unreadable_times(session):
    """A show file whose script rows hold times no reader takes (a word, a
    sign): opening it names those rows, and its firing script is refused
    naming them, never fired at 00:00. Saved and opened again, the rows are
    still without a time and named again."""
    rows = [["##scriptHeader", "actionTime", "partNumber", "position", "railAddress", "pinAddress", "moduleType"]]
    for i, time_text in enumerate(["abc", "-1", "4", "5"]):
        rows.append(["##scriptRow", time_text, "P%d" % i, "pos11", "10", str(i + 1), "cobra_18m_100ths"])
    path = os.path.join(session.home, TIMES_FILE)
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("version.txt", b"10100\0")
        z.writestr("show_tables.txt", "".join("\t".join(r) + "\n" for r in rows).encode("utf-8"))
        z.writestr("song_assets_list.txt", b"[]")
        z.writestr("model_assets_list.txt", b"[]")
    known = set(desktop.window_ids())
    _ask_file(session, path, "File", "Open...")
    box, box_title, geometry, text, focused = _message_box(session, known, None, TIMES_FILE)
    if re.search(r"save\s*the\s*changes", text, re.I):
        # The open show has changes since it was saved: Return saves them to
        # its own file, and the open goes on.
        known = set(desktop.window_ids())
        _close_by_return(box, geometry, focused)
        box, box_title, geometry, text, focused = _message_box(session, known, None, TIMES_FILE)
    desktop.screenshot(os.path.join(session.out, "unreadable-times-message.png"))
    if not re.search(r"could\s*not\s*be\s*read", text, re.I) or "abc" not in text:
        raise StepFailure("opening %s said %r (box %r): not that the times of its rows could not be read"
                          % (TIMES_FILE, text, box_title))
    _close_by_return(box, geometry, focused)
    # Saved as it is and opened again, those rows are still without a time
    # (written blank, never read back as 00:00) and named again.
    saved = os.path.join(session.home, SAVED_TIMES_FILE)
    _save_as(session, saved)
    known = set(desktop.window_ids())
    _ask_file(session, saved, "File", "Open...")
    box, box_title, geometry, again, focused = _message_box(session, known, None, SAVED_TIMES_FILE)
    desktop.screenshot(os.path.join(session.out, "unreadable-times-reopened.png"))
    if not re.search(r"could\s*not\s*be\s*read", again, re.I) or len(re.findall(r"no time", again)) != 2:
        raise StepFailure("saved as %s and opened again, the show said %r (box %r): not that the two rows are still "
                          "without a time" % (SAVED_TIMES_FILE, again, box_title))
    _close_by_return(box, geometry, focused)
    return "opening %s said %r; saved as %s and opened again it said %r; each closed by Return" % (
        TIMES_FILE, text, SAVED_TIMES_FILE, again)
