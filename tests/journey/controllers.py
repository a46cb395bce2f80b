#!/usr/bin/env python3
"""Every firing system through the dialogs (steps_controllers.py): one show
of nine events addressed and exported for each firing system the program
offers, each script read back in its firing system's form.

    controllers.py GUI_PROGRAM SOURCE_ROOT OUT_FOLDER [--only STEP ...]

Runs on an X display with a window manager (tests/run_with_window_manager.sh),
as journey.py does, and reports the same way."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import journey  # noqa: E402
import steps_controllers  # noqa: E402

if __name__ == "__main__":
    sys.exit(journey.main(sys.argv, steps_controllers.steps()))
