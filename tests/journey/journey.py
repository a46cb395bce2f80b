#!/usr/bin/env python3
"""The designer's journey: one show made, played, addressed, exported,
printed, saved and opened again in corvel3d-gui, driven only with the
pointer and the keys, as a person does it.

    journey.py GUI_PROGRAM SOURCE_ROOT OUT_FOLDER [--only STEP ...]

Runs on an X display with a window manager (tests/run_with_window_manager.sh).
Each step keeps a screenshot, OUT_FOLDER/NN-name.png. A step that fails
names itself and what it saw, keeps its screenshot, and ends the journey;
a step marked as an expected failure reports its reason and the journey
goes on (should it pass, the journey fails: its mark must go)."""
import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import desktop  # noqa: E402
from desktop import StepFailure  # noqa: E402
from session import Session  # noqa: E402
import steps  # noqa: E402


def main(argv, journey=None):
    """Runs the steps of journey (the designer's journey when None)."""
    journey = steps.JOURNEY if journey is None else journey
    if len(argv) < 4:
        print(__doc__)
        return 2
    gui, root, out = os.path.abspath(argv[1]), os.path.abspath(argv[2]), os.path.abspath(argv[3])
    only = argv[argv.index("--only") + 1:] if "--only" in argv else None
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        if old.endswith(".png") and old[:2].isdigit():
            os.remove(os.path.join(out, old))
    session = Session(gui, root, out)
    passed = failed = expected = 0
    began = time.monotonic()
    try:
        for number, step in enumerate(journey, 1):
            if only and step.name not in only and not step.always:
                continue
            shot = os.path.join(out, "%02d-%s.png" % (number, step.name))
            started = time.monotonic()
            try:
                seen = step.run(session)
                outcome = None
            except StepFailure as failure:
                outcome = str(failure)
            except Exception:  # a fault of the journey itself: still named by its step
                outcome = traceback.format_exc()
            try:
                desktop.screenshot(shot)
            except StepFailure:
                pass
            took = time.monotonic() - started
            if step.expected_failure:
                if outcome is None:
                    failed += 1
                    print("UNEXPECTED PASS step %02d %s (%.1f s): its expected-failure mark (%s) must go"
                          % (number, step.name, took, step.expected_failure))
                    break
                expected += 1
                print("XFAIL step %02d %s (%.1f s): %s\n      seen: %s" % (number, step.name, took,
                                                                           step.expected_failure, outcome))
                if not session.alive():
                    steps.restart_after(session, step)
                continue
            if outcome is not None:
                failed += 1
                print("FAIL step %02d %s (%.1f s): %s\n      screenshot: %s" % (number, step.name, took, outcome, shot))
                if session.process is not None:
                    print("---- the program's output ends:\n" + session.tail())
                break
            passed += 1
            print("ok   step %02d %s (%.1f s): %s" % (number, step.name, took, seen or ""))
            sys.stdout.flush()
    finally:
        session.stop()
    print("journey: %d passed, %d failed, %d expected failures, %.0f s; screenshots in %s"
          % (passed, failed, expected, time.monotonic() - began, out))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
