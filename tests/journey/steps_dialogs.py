"""The program's small questions as a person meets them: each titled after
what it asks."""
import desktop
import tables
from desktop import StepFailure

GO_TO_TIME = "Go to time"


def go_to_time(session):
    known = set(desktop.window_ids())
    session.choose("Show", "Goto time...")
    window = tables.new_window(known, "the question of Goto time...")
    title = desktop.title_of(window)
    tables.click_button(window, "Cancel", "the question of Goto time...")
    tables.wait_closed(window, "the question of Goto time...")
    if title != GO_TO_TIME:
        raise StepFailure("Show > Goto time... asks in a window titled %r, not %r" % (title, GO_TO_TIME))
    return "Show > Goto time... asks in a window titled %r; Cancel closes it" % title
