"""The 3D view's camera as a designer meets it: adding effect after effect
to the selected positions leaves the camera where the first add framed it
(the site does not shrink add by add), and undoing a mountain built under
the camera brings the view back down over the ground. The show is left as
it was found (every add and the mountain undone)."""
import time

import desktop
import screen
from desktop import NotYet, StepFailure, wait_for
from steps_effects import close_chooser, open_chooser, row_of_part

# A part the later steps do not add.
PART = "G012"
POSITIONS = 9
ADDS = 10


def _settled_labels(session):
    """The position labels once the camera has come to rest: two readings
    at least a second apart that agree within a pixel."""
    last = {}

    def probe():
        now = time.monotonic()
        labels = screen.position_labels(session)
        if "labels" not in last or now - last["at"] < 1.0:
            last.setdefault("labels", labels)
            last.setdefault("at", now)
            raise NotYet("one reading of the labels so far")
        before, last["labels"], last["at"] = last["labels"], labels, now
        if any(abs(a[0] - b[0]) > 1 or abs(a[1] - b[1]) > 1 for a, b in zip(before, labels)):
            raise NotYet("the labels still move: %s then %s" % (before, labels))
        return labels
    return wait_for("the position labels at rest", probe, 30)


def _across(labels):
    return labels[-1][0] - labels[0][0]


def _count_area(session):
    x, y, w, h = session.view
    return desktop.crop(desktop.screenshot(), (x + w - 104, y + h - 60, 104, 30))


def _wait_count_changed(session, before, what):
    """Waits for the count below the 3D view to read otherwise than in the
    picture `before`. (OCR reads some two-digit counts loosely beside the
    lock button, "18" as "138": the change is what is waited for, the
    count itself is read where it reads well.)"""
    def changed():
        moved = desktop.difference(before, _count_area(session))
        if not moved:
            raise NotYet("the count reads as before")
        return moved
    wait_for(what, changed, 20)


def framing(session):
    before = screen.counts(session)[0]
    session.choose("Edit", "Select special", "Select all positions")
    desktop.focus(session.window)
    spans = []
    for add in range(1, ADDS + 1):
        _, geometry = open_chooser(session)
        # The chooser opens on the filter it was last left with.
        desktop.keys("BackSpace")
        point, _ = wait_for("the chooser's row of %s" % PART, lambda: row_of_part(geometry, PART), 20)
        counted = _count_area(session)
        desktop.click(*point)
        _wait_count_changed(session, counted, "the count after add %d of %s" % (add, PART))
        close_chooser(session)
        try:
            spans.append(_across(_settled_labels(session)))
        except StepFailure as failure:
            if not spans:
                raise
            raise StepFailure("after add %d the nine positions could not be told apart any more (%s): the camera "
                              "moved out add by add; they spanned %s px across" % (add, failure, spans))
    first = spans[0]
    if any(abs(span - first) > 0.1 * first for span in spans):
        raise StepFailure("adding %s to the nine positions %d times, the nine positions spanned %s px across: the "
                          "camera moved more than 10%% from where the first add framed it" % (PART, ADDS, spans))
    for add in range(ADDS):
        counted = _count_area(session)
        desktop.focus(session.window)
        desktop.keys("ctrl+z")
        _wait_count_changed(session, counted, "the count after undo %d" % (add + 1))
    screen.wait_counts(session, count=before)
    return "%d adds of %s to the nine positions: they spanned %s px across, within 10%% of the first; all undone, " \
           "Count: %d again" % (ADDS, PART, spans, before)


def mountain_undo(session):
    before = screen.counts(session)[0]
    labels = _settled_labels(session)
    session.choose("Scenery", "Landscape and water", "Draw mountains")
    # The mountain rises under the middle position, where the camera looks.
    middle = labels[len(labels) // 2]
    desktop.click(middle[0], middle[1] + 25)

    def risen():
        try:
            now = screen.position_labels(session)
        except NotYet:
            return "the labels left their row"
        moved = max(abs(a[1] - b[1]) for a, b in zip(labels, now))
        if moved < 10:
            raise NotYet("the position labels still stand where they stood (%s)" % now)
        return "the labels moved %d px" % moved
    raised = wait_for("the mountain under the positions", risen, 30)
    # Out of the tool's mode, then Control-Z as the hint says.
    desktop.focus(session.window)
    desktop.keys("Return")
    desktop.keys("ctrl+z")

    def back():
        now = screen.position_labels(session)
        if max(abs(a[1] - b[1]) for a, b in zip(labels, now)) > 15 or abs(_across(now) - _across(labels)) > \
                0.1 * _across(labels):
            raise NotYet("the labels stand at %s, before the mountain at %s" % (now, labels))
        return now
    try:
        after = wait_for("the view back over the ground after the undo, the positions where they were", back, 30)
    except StepFailure as failure:
        raise StepFailure("%s: the camera stayed up where the mountain had lifted it" % failure)
    if screen.counts(session)[0] != before:
        raise StepFailure("undoing the mountain changed the count from %d to %d" % (before, screen.counts(session)[0]))
    return "a mountain under the positions (%s), undone: the positions' labels at %s as before (%s)" % (
        raised, after, labels)
