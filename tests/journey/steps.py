"""The journey's steps in the order a designer takes them. Each step is a
function of the session that answers a short account of what it saw, or
raises StepFailure saying what it saw instead.

A step the program cannot pass yet is marked as an expected failure, with
its reason; the change that mends one removes its mark."""


class Step:
    def __init__(self, name, run, expected_failure=None, always=False):
        self.name = name
        self.run = run
        self.expected_failure = expected_failure
        # Run also when only some steps are asked for (the start).
        self.always = always


def restart_after(session, step):
    """After an expected failure that ended the program, starts it again
    so that the journey goes on."""
    session.kill()
    session.start()


import steps_addressing  # noqa: E402
import steps_camera  # noqa: E402
import steps_choosers  # noqa: E402
import steps_dialogs  # noqa: E402
import steps_effects  # noqa: E402
import steps_files  # noqa: E402
import steps_outputs  # noqa: E402
import steps_start  # noqa: E402

JOURNEY = [
    Step("start", steps_start.start, always=True),
    Step("effects", steps_effects.effects),
    Step("chooser_drag", steps_choosers.chooser_drag),
    Step("chooser_clicks", steps_choosers.chooser_clicks),
    Step("filter_focus", steps_choosers.filter_focus),
    Step("camera_framing", steps_camera.framing),
    Step("mountain_undo", steps_camera.mountain_undo),
    Step("go_to_time", steps_dialogs.go_to_time),
    Step("table_window_above", steps_dialogs.table_window_above),
    Step("cell_typing", steps_dialogs.cell_typing),
    Step("form_over_table_window", steps_dialogs.form_over_table_window),
    Step("language_menu", steps_dialogs.language_menu),
    Step("play", steps_effects.play),
    Step("soundtrack", steps_files.soundtrack),
    Step("racks_addressing", steps_addressing.racks_addressing),
    Step("readdress_form", steps_dialogs.readdress_form),
    Step("firing_script", steps_addressing.firing_script),
    Step("prints", steps_outputs.prints),
    Step("table_xlsx", steps_outputs.table_xlsx),
    Step("table_types", steps_outputs.table_types),
    Step("still", steps_outputs.still),
    Step("save_reopen", steps_files.save_reopen),
    Step("backup_question", steps_files.backup_question),
    Step("damaged_file", steps_files.damaged_file),
    Step("second_controller", steps_addressing.second_controller),
    Step("movie", steps_outputs.movie),
    Step("unreadable_times", steps_files.unreadable_times),
]
