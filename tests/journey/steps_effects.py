"""Effects on the timeline, then the show played: the chooser adds a 4"
peony at every position, then one more event at a chosen position and
time, and a drag on the timeline moves it."""
import os
import sys
import time

import desktop
import screen
from desktop import NotYet, StepFailure, wait_for

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "render", "stills"))
import still_measures  # noqa: E402  (the measures of the reference stills)

# The generic 4" peony of the generic effects: its row in the chooser reads
# this part number, its size and its subtype.
PEONY = ("G011", '4"', "peony")
# The event added by filtering the chooser.
FILTERED = "G013"
ADDED_AT = 12.0
DRAGGED_TO = 16.0
# The peonies at every position are added at the time cursor of a new show
# (5 s); their bursts fill the sky from then on.
BURSTS_FROM = 5.0


def near(seconds, wanted, within):
    """seconds when it lies within `within` of wanted, else None (one clock
    reading, checked and answered)."""
    return seconds if abs(seconds - wanted) < within else None


def at_least(seconds, least):
    return seconds if seconds >= least else None


def chooser(session):
    for window in desktop.window_ids():
        if desktop.title_of(window) == "Choose effect":
            geometry = desktop.geometry_of(window)
            if geometry:
                return window, geometry
    return None


def open_chooser(session):
    session.choose("Effects", "Choose part and add event")
    return wait_for("the window Choose effect", lambda: chooser(session), 15)


def close_chooser(session):
    window, _ = chooser(session) or (None, None)
    if window:
        desktop.focus(window)
        desktop.keys("Escape")
        wait_for("the chooser closed by Escape", lambda: not chooser(session), 10)


def row_of_part(geometry, number):
    """The screen point of the chooser's row of part `number`, and the words
    on that row."""
    image = desktop.crop(desktop.screenshot(), geometry)
    found = desktop.words(image)
    for text, x, y, w, h in found:
        if text == number:
            row = [t for t, wx, wy, ww, wh in found if abs((wy + wh / 2) - (y + h / 2)) < 8]
            return (geometry[0] + x + w // 2, geometry[1] + y + h // 2), row
    raise NotYet("no row reads %s in the chooser (%s)" % (number, " ".join(t for t, *_ in found[:40])))


def effects(session):
    _, geometry = open_chooser(session)
    point, row = wait_for("the chooser's row of %s" % PEONY[0], lambda: row_of_part(geometry, PEONY[0]), 20)
    words = " ".join(row)
    # OCR reads the grid's small text loosely ("beonv"): a close word will do.
    import difflib
    subtype = max(difflib.SequenceMatcher(None, word.lower(), PEONY[2]).ratio() for word in row)
    if PEONY[1] not in words or subtype < 0.6:
        raise StepFailure("the chooser's row of %s reads %r, not a %s %s" % (PEONY[0], words, PEONY[1], PEONY[2]))
    desktop.click(*point)
    screen.wait_counts(session, count=9, selected=9)
    session.wait_title(lambda t: t.endswith(" *"), "the unsaved mark in the title")
    close_chooser(session)

    # One position, a time on the ruler, the chooser filtered by typing.
    labels = wait_for("the nine position labels", lambda: screen.position_labels(session), 10)
    fifth = labels[4]
    desktop.click(fifth[0], fifth[1] - 8)
    screen.wait_counts(session, count=9, selected=0)
    x0, per_second, ruler_y = wait_for("the timeline's ruler", lambda: screen.timeline(session), 10)
    desktop.click(x0 + ADDED_AT * per_second, ruler_y + 3)
    at = wait_for("the time cursor moved near %.0f s" % ADDED_AT,
                  lambda: near(screen.clock(session), ADDED_AT, 0.5), 10)
    window, geometry = open_chooser(session)
    desktop.type_text(FILTERED)

    def filtered():
        image = desktop.crop(desktop.screenshot(), geometry)
        numbers = sorted({t for t, *_ in desktop.words(image) if len(t) == 4 and t[0] == "G" and t[1:].isdigit()})
        if numbers != [FILTERED]:
            raise NotYet("the chooser lists %s" % numbers)
        return numbers
    wait_for("the chooser filtered to %s" % FILTERED, filtered, 15)
    desktop.keys("Return")
    screen.wait_counts(session, count=10, selected=1)
    close_chooser(session)

    # The new event, alone at its time, dragged along the timeline.
    from_x = x0 + at * per_second
    row_y = wait_for("the new event's line on the timeline", lambda: screen.event_row_at(session, int(from_x + 15)), 10)
    to_x = x0 + DRAGGED_TO * per_second
    desktop.drag(from_x, row_y, to_x, row_y)
    wait_for("the event's line moved to %.0f s" % DRAGGED_TO,
             lambda: screen.event_row_at(session, int(to_x + 15)) == row_y, 10)

    import tables
    rows = tables.export_script_table(session, os.path.join(session.home, "after-drag.csv"))
    times = sorted(tables.event_seconds(row) for row in rows)
    if len(rows) != 10:
        raise StepFailure("the script table has %d events, not 10" % len(rows))
    moved = [t for t in times if abs(t - DRAGGED_TO) < 0.5]
    if len(moved) != 1 or any(abs(t - at) < 0.05 for t in times):
        raise StepFailure("after the drag the events' times are %s: none moved from %.3f to about %.0f s"
                          % (times, at, DRAGGED_TO))
    session.show_rows = rows
    return "9 events of %s from one click, one of %s at %.3f s dragged to %.3f s; Count: 10" % (
        PEONY[0], FILTERED, at, moved[0])


def view_sky(session):
    """The part of the 3D view above the site's horizon."""
    x, y, w, h = session.view
    return desktop.crop(desktop.screenshot(), (x, y, w, int(h * 0.7)))


def burst_stars(session, sky):
    """The brightest stars of the red peonies' bursts, their light over the
    sky before anything rose: bright saturated red, as the reference stills
    measure them. Shots are taken until one shows them so (a shot may catch
    the white flash of a break, or the moment before the breaks); they are
    kept as play-burst-N.png, the sky as play-sky.png, for a person to look
    at."""
    sky.save(os.path.join(session.out, "play-sky.png"))

    shots = []

    def bright_red():
        shot = view_sky(session)
        shots.append(shot)
        shot.save(os.path.join(session.out, "play-burst-%d.png" % len(shots)))
        mask = still_measures.burst_mask(shot, sky)
        stars = still_measures.brightest_stars(shot, sky, mask)
        if len(stars) < still_measures.STARS:
            raise NotYet("only %d stars" % len(stars))
        wrong = still_measures.star_colour_faults(shot, stars)
        if wrong:
            raise NotYet("%d of the 20 brightest stars not a bright red, such as %s" % (len(wrong), wrong[0][1]))
        return [shot.getpixel(star) for star in stars[:3]]
    return wait_for("the red peonies' brightest stars a bright red", bright_red, 15)


def play(session):
    session.choose("Show", "Goto beginning")
    wait_for("the cursor at 0 s", lambda: screen.clock(session) < 0.05, 10)
    desktop.focus(session.window)
    x, y, w, h = session.view
    desktop.move(x + w // 2, y + h // 3)
    desktop.keys("space")
    wait_for("the play clock running", lambda: screen.play_clock(session) is not None, 10)
    # The sky before the shells rise, for the bursts' own light (taken while
    # playing: the exposure of playback is not that of editing).
    sky = view_sky(session)
    # The first bursts break a little after the peonies' event time. The
    # screenshots start a little before it: reading the clock takes seconds
    # on a busy machine, and a shot taken after such a reading caught the
    # stars already burning out (a shot before the break shows no stars and
    # is taken again).
    start = wait_for("the play clock nearing the first bursts",
                     lambda: at_least(screen.play_clock(session), BURSTS_FROM - 1.5), 20)
    stars = burst_stars(session, sky)
    # Three screenshots at least a second apart, each waited for until it
    # differs from the one before: a busy machine draws fewer frames, but a
    # playing show keeps changing its sky.
    shots = [view_sky(session)]
    changes = []
    for _ in range(2):
        taken = time.monotonic()

        def next_shot():
            if time.monotonic() - taken < 1.0:
                raise NotYet("less than a second since the last screenshot")
            shot = view_sky(session)
            changed = desktop.difference(shots[-1], shot)
            if changed < 200:
                raise NotYet("%d pixels of the sky changed" % changed)
            return shot, changed
        shot, changed = wait_for("the sky changing while the show plays", next_shot, 20)
        shots.append(shot)
        changes.append(changed)
    playing = wait_for("the play clock read", lambda: screen.play_clock(session), 10)
    if playing < start + 1.5:
        raise StepFailure("the play clock went from %.3f to only %.3f s while the sky was watched" % (start, playing))
    desktop.keys("space")

    # Stopped: the sky keeps still.
    def still():
        first = view_sky(session)
        time.sleep(0.5)
        moved = desktop.difference(first, view_sky(session))
        if moved:
            raise NotYet("%d pixels of the sky still change" % moved)
        return True
    wait_for("the view still after Space", still, 10)
    return ("the play clock ran from %.3f to %.3f s; the sky changed %s pixels between screenshots, and keeps still "
            "after Space; the brightest red stars %s" % (start, playing, changes, stars))
