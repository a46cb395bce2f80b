"""The start: the design window of a new show, its 3D view drawn."""
import desktop
from desktop import NotYet, StepFailure, wait_for

# What a person waits for before they call a start slow.
START_SECONDS = 3.0


def gl_area(session):
    return wait_for("the 3D view inside the window",
                    lambda: desktop.child_window_of_class(session.window, "K_win32GlRenderer"), 10)


def shown(session):
    """Starts the program and waits for its design window with the 3D view
    drawn and the menu bar: the seconds the window took and its account."""
    took = session.start()
    x, y, w, h = session.geometry
    area = gl_area(session)
    session.view = area

    def drawn():
        colours = desktop.colour_count(desktop.crop(desktop.screenshot(), area))
        if colours < 40:
            raise NotYet("%d colours in the 3D view" % colours)
        return colours
    colours = wait_for("the 3D view drawn", drawn, 20)
    session.bar_titles()
    return took, "'%s' mapped in %.1f s at %dx%d; the 3D view %dx%d has %d colours" % (
        session.title(), took, w, h, area[2], area[3], colours)


def start(session):
    took, seen = shown(session)
    if took > START_SECONDS:
        raise StepFailure("the design window took %.1f s to map, more than %.0f s" % (took, START_SECONDS))
    return seen
