#!/usr/bin/env python3
"""Starts of corvel3d-gui in a row, each as a person makes it: the program
started, its design window waited for with the 3D view drawn, then closed
with the close box of the window's frame. Counts the starts that crashed.

    starts.py GUI_PROGRAM SOURCE_ROOT OUT_FOLDER [N]   (N = 20)

Runs on an X display with a window manager (tests/run_with_window_manager.sh):
the close box is the window manager's, which sends the program
WM_DELETE_WINDOW.

Every start uses the same per-user folder, as one person's starts do: the
first meets an empty folder, each later one the settings, logs and caches
the one before it left (and the crash log of a crash before it). A fresh
folder each time would test only the first start of a new user, the rarest.

A start fails when the program ends before its window is drawn, never shows
it, does not end after the close box, ends with a signal or an exit code
other than 0, or its crash handler writes a crash log. For each failure the
end of the program's output and every new crash log are printed, and the
crash logs are copied into OUT_FOLDER (start-NN-<name>). The last line is
"starts: N passed, M failed"; the exit code is 1 when any start failed."""
import os
import re
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import desktop  # noqa: E402
from desktop import NotYet, StepFailure, wait_for  # noqa: E402
from session import Session  # noqa: E402

# A loaded machine starts slowly: these bound a hang, not a slow start.
WINDOW_SECONDS = 60
DRAWN_SECONDS = 30
END_SECONDS = 30
CRASH_LOG = re.compile(r"^(crashlog\.|crash-report)")


def crash_logs(folder):
    """{pathname: (size, mtime)} of the crash handler's logs (and the
    reports the quality agent kept) under the per-user folder."""
    found = {}
    for top, _, names in os.walk(folder):
        for name in names:
            if CRASH_LOG.match(name):
                path = os.path.join(top, name)
                try:
                    info = os.stat(path)
                except OSError:
                    continue
                found[path] = (info.st_size, info.st_mtime)
    return found


def frame_extents(window):
    out = desktop.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False)
    match = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(int(v) for v in match.groups()) if match else None


def close_as_a_person(session):
    """A click on the close box at the right end of the window's title bar;
    Control+Q where the window has no frame."""
    x, y, w, h = desktop.geometry_of(session.window) or session.geometry
    extents = frame_extents(session.window)
    if not extents or extents[2] < 12:
        desktop.focus(session.window)
        desktop.keys("ctrl+q")
        return "Control+Q"
    left, right, top, bottom = extents
    # The manager's buttons are squares the height of the title bar less
    # its padding; the close box is the last one, a few pixels in. One
    # xdotool call moves and clicks, in that order: desktop.click's
    # mousemove --sync waits 15 s for a pointer that is already there, as
    # it is from the start before.
    desktop.run("xdotool", "mousemove", str(x + w + right - top // 2 - 2), str(y - top // 2), "click", "1")
    return "the close box"


def drawn(session, area):
    def probe():
        colours = desktop.colour_count(desktop.crop(desktop.screenshot(), area))
        if colours < 40:
            raise NotYet("%d colours in the 3D view" % colours)
        return colours
    return wait_for("the 3D view drawn", probe, DRAWN_SECONDS)


def one_start(session, number):
    """None when the start went as it should, else what went wrong."""
    began = time.monotonic()
    try:
        took = session.start(timeout=WINDOW_SECONDS)
    except StepFailure as failure:
        if session.process.poll() is None:
            session.kill()
            return "never showed its window (killed): %s" % failure
        code = session.process.returncode
        session.process = None
        return "ended with %s before its window was shown" % describe(code)
    try:
        area = wait_for("the 3D view inside the window",
                        lambda: desktop.child_window_of_class(session.window, "K_win32GlRenderer"), 20)
        colours = drawn(session, area)
        shown = time.monotonic() - began
    except StepFailure as failure:
        if session.process.poll() is not None:
            code = session.process.returncode
            session.process = None
            return "ended with %s after its window was shown, before its 3D view was drawn" % describe(code)
        session.kill()
        return "its 3D view was never drawn (killed): %s" % failure
    others = [desktop.title_of(w) for w in desktop.window_ids() if w != session.window and desktop.geometry_of(w)]
    how = close_as_a_person(session)
    closed = time.monotonic()
    try:
        code = session.wait_end(END_SECONDS)
        ending = time.monotonic() - closed
    except StepFailure:
        still = [desktop.title_of(w) for w in desktop.window_ids() if desktop.geometry_of(w)]
        session.kill()
        return "did not end within %d s of %s (its windows: %s; killed)" % (END_SECONDS, how, still)
    if code != 0:
        return "ended with %s after %s" % (describe(code), how)
    print("start %02d: window in %.1f s, its 3D view %dx%d drawn (%d colours) in %.1f s%s; ended with 0 %.1f s after %s"
          % (number, took, area[2], area[3], colours, shown, "; also open: %s" % others if others else "", ending, how))
    return None


def describe(code):
    if code is None:
        return "no exit code"
    if code < 0:
        try:
            return "signal %s" % signal.Signals(-code).name
        except ValueError:
            return "signal %d" % -code
    return "exit code %d" % code


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    # The program is started from the person's own folder: a relative name
    # would not find it there.
    gui, root, out = os.path.abspath(argv[1]), os.path.abspath(argv[2]), os.path.abspath(argv[3])
    count = int(argv[4]) if len(argv) > 4 else 20
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        if old.startswith("start-") or old.startswith("program-"):
            os.remove(os.path.join(out, old))
    session = Session(gui, root, out)
    passed = failed = 0
    began = time.monotonic()
    try:
        for number in range(1, count + 1):
            logs_before = crash_logs(session.user)
            problem = one_start(session, number)
            fresh = {path: seen for path, seen in crash_logs(session.user).items() if logs_before.get(path) != seen}
            if fresh and problem is None:
                problem = "ended with 0, but its crash handler wrote %s" % ", ".join(
                    os.path.basename(p) for p in sorted(fresh))
            if problem is None:
                passed += 1
                sys.stdout.flush()
                continue
            failed += 1
            print("start %02d FAILED: the program %s" % (number, problem))
            print("---- its output (%s) ends:\n%s" % (session.log_path, session.tail(30)))
            for path in sorted(fresh):
                kept = os.path.join(out, "start-%02d-%s" % (number, os.path.basename(path)))
                shutil.copyfile(path, kept)
                with open(path, errors="replace") as f:
                    text = f.read()
                lines = text.splitlines()
                print("---- crash log %s (kept as %s, %d lines)%s:" % (
                    path, kept, len(lines), ", the first 200" if len(lines) > 200 else ""))
                print("\n".join(lines[:200]))
            sys.stdout.flush()
    finally:
        session.stop()
    print("%d starts in %.0f s; the programs' output in %s" % (count, time.monotonic() - began, out))
    print("starts: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
