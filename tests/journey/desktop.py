"""The desktop a person sits at: the X display the journey runs on, its
windows, the pointer and the keys (xdotool), and what the screen shows.

Every wait here polls what it checks until a time limit and never sleeps a
fixed time in place of a check: the journey runs on a loaded machine."""
import os
import re
import subprocess
import time
from io import BytesIO

from PIL import Image


class StepFailure(Exception):
    """A step saw something other than what it waits for."""


# tesseract runs OpenMP threads that spin while they wait for one another:
# on a busy machine one page took over a minute. One thread reads it in a
# fraction of a second whatever else runs.
_ONE_THREAD = dict(os.environ, OMP_THREAD_LIMIT="1")


def _completed(argv, timeout, **options):
    """The finished command; one that outlasts its time is a StepFailure,
    which a wait treats as "not yet" (a loaded machine is slow, not wrong)."""
    try:
        return subprocess.run(argv, capture_output=True, timeout=timeout, **options)
    except subprocess.TimeoutExpired:
        raise StepFailure("%s took more than %d s" % (" ".join(argv[:3]), timeout))


def run(*argv, check=True, timeout=60):
    done = _completed(argv, timeout, text=True)
    if check and done.returncode != 0:
        raise StepFailure("%s failed (%d): %s" % (" ".join(argv), done.returncode, done.stderr.strip()))
    return done.stdout


class NotYet(Exception):
    """Raised by a probe of wait_for: what it saw instead of what it waits for."""


# Each limit is what an idle machine needs with room to spare; the journey
# also runs beside a whole test run or a build, which makes every step
# several times slower. A wait ends as soon as it sees what it waits for,
# so the margin costs only a failing step its time.
PATIENCE = float(os.environ.get("CORVEL3D_JOURNEY_PATIENCE", "3"))


def wait_for(what, probe, timeout=30.0, every=0.1):
    """Polls probe() until it answers something true and returns that; after
    timeout seconds (times PATIENCE) fails with `what` and what the probe saw
    last (the text of its NotYet or StepFailure, else its answer)."""
    timeout *= PATIENCE
    end = time.monotonic() + timeout
    seen = None
    while True:
        try:
            value = probe()
            if value:
                return value
            seen = value
        except (NotYet, StepFailure) as failure:
            seen = str(failure)
        if time.monotonic() > end:
            raise StepFailure("%s: not seen within %.0f s (seen: %s)" % (what, timeout, seen))
        time.sleep(every)


# ---- windows

def window_ids(classname="corvel3d", visible=True):
    argv = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--classname", classname]
    out = run(*argv, check=False)
    return [int(w) for w in out.split()]


def title_of(window):
    out = run("xprop", "-id", str(window), "_NET_WM_NAME", check=False)
    match = re.search(r'"(.*)"\s*$', out)
    return match.group(1) if match else ""


def geometry_of(window):
    """(x, y, width, height) of the window on the screen, or None."""
    out = run("xwininfo", "-id", str(window), check=False)
    values = {}
    for key, name in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                      ("w", "Width"), ("h", "Height")):
        match = re.search(name + r":\s*(-?\d+)", out)
        if not match:
            return None
        values[key] = int(match.group(1))
    if "IsViewable" not in out:
        return None
    return values["x"], values["y"], values["w"], values["h"]


def window_titled(title):
    for window in window_ids():
        if title_of(window) == title and geometry_of(window):
            return window
    return None


def windows_titled_like(pattern):
    found = []
    for window in window_ids():
        if re.search(pattern, title_of(window)) and geometry_of(window):
            found.append(window)
    return found


def override_redirect_windows():
    """The mapped override-redirect windows (menus' drop-downs, popups) as
    (id, x, y, w, h), in stacking order, bottom first."""
    out = run("xwininfo", "-root", "-children", check=False)
    found = []
    for line in out.splitlines():
        match = re.match(r"\s*(0x[0-9a-f]+) ", line)
        if not match:
            continue
        wid = int(match.group(1), 16)
        info = run("xwininfo", "-id", str(wid), check=False)
        if "Override Redirect State: yes" not in info or "IsViewable" not in info:
            continue
        nums = [int(re.search(k + r":\s*(-?\d+)", info).group(1))
                for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        found.append((wid, *nums))
    return found


def child_window_of_class(window, wm_class):
    """(x, y, w, h) on the screen of the first child of `window` whose name
    is wm_class (as xwininfo -tree prints it), or None."""
    out = run("xwininfo", "-tree", "-id", str(window), check=False)
    for line in out.splitlines():
        if '"%s"' % wm_class not in line:
            continue
        match = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
        if match:
            w, h, x, y = (int(v) for v in match.groups())
            return x, y, w, h
    return None


# ---- the pointer and the keys

def move(x, y):
    x, y = int(x), int(y)
    # --sync waits for the pointer to move: one already there makes it wait 15 s.
    if "X=%d\nY=%d\n" % (x, y) in run("xdotool", "getmouselocation", "--shell", check=False):
        return
    run("xdotool", "mousemove", "--sync", str(x), str(y))


def click(x, y, button=1):
    move(x, y)
    run("xdotool", "click", str(button))


def double_click(x, y):
    move(x, y)
    run("xdotool", "click", "--repeat", "2", "--delay", "80", "1")


def drag(x0, y0, x1, y1, steps=12):
    """A press, a move in steps and a release, at a hand's pace: the program
    sees the pointer arrive before the press (its hover picks what is
    dragged) and each step as a motion of its own."""
    move(x0 + 3, y0)
    time.sleep(0.15)
    move(x0, y0)
    time.sleep(0.15)
    run("xdotool", "mousedown", "1")
    time.sleep(0.15)
    for i in range(1, steps + 1):
        move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
        time.sleep(0.04)
    time.sleep(0.15)
    run("xdotool", "mouseup", "1")


def keys(*names, delay=60):
    run("xdotool", "key", "--delay", str(delay), *names)


def type_text(text, delay=40):
    run("xdotool", "type", "--delay", str(delay), text)


def focus(window):
    run("xdotool", "windowfocus", "--sync", str(window), check=False)


# ---- the screen

def screenshot(path=None):
    """The whole screen as a PIL image (kept at path when one is given)."""
    data = _completed(["sh", "-c", "xwd -root -silent | convert xwd:- png:-"], 60).stdout
    if not data:
        raise StepFailure("no screenshot could be taken")
    image = Image.open(BytesIO(data)).convert("RGB")
    if path:
        image.save(path)
    return image


def crop(image, box):
    x, y, w, h = box
    return image.crop((x, y, x + w, y + h))


def colour_count(image, quantum=16):
    """How many distinct colours the image has, each channel in steps of
    quantum."""
    small = image.copy()
    small.thumbnail((320, 320))
    return len({(r // quantum, g // quantum, b // quantum) for r, g, b in small.getdata()})


def difference(a, b):
    """How many pixels differ between two images of one size."""
    from PIL import ImageChops
    diff = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v > 24 else 0)
    return sum(1 for v in diff.getdata() if v)


def ink_columns(image, threshold=128):
    """For each column of the image, whether any pixel in it (rows 3 to h-3)
    is darker than threshold."""
    grey = image.convert("L")
    w, h = grey.size
    pixels = grey.load()
    return [any(pixels[c, r] < threshold for r in range(3, h - 3)) for c in range(w)]


def runs_of(flags, gap):
    """The (first, last) indexes of the runs of true flags, runs closer than
    `gap` false flags counting as one."""
    runs, start, last, blank = [], None, 0, 0
    for i, flag in enumerate(list(flags) + [False] * (gap + 1)):
        if flag:
            if start is None:
                start = i
            last, blank = i, 0
        elif start is not None:
            blank += 1
            if blank >= gap:
                runs.append((start, last))
                start = None
    return runs


def ink_runs(image, gap=8):
    """The centres of runs of ink columns, runs at least `gap` columns apart."""
    return [(a + b) // 2 for a, b in runs_of(ink_columns(image), gap)]


def _for_reading(image, scale):
    """Grey, enlarged, and dark text on light: light text on the 3D view's
    dark ground reads badly otherwise."""
    from PIL import ImageOps, ImageStat
    grey = image.convert("L")
    if ImageStat.Stat(grey).mean[0] < 110:
        grey = ImageOps.invert(grey)
    return grey.resize((image.width * scale, image.height * scale))


def _png_for_reading(image, scale):
    data = BytesIO()
    _for_reading(image, scale).save(data, "PNG")
    return data.getvalue()


def read_text(image, scale=3, line=True):
    """The words tesseract reads in the image (one line of text when line)."""
    argv = ["tesseract", "stdin", "stdout"] + (["--psm", "7"] if line else [])
    done = _completed(argv, 60, input=_png_for_reading(image, scale), env=_ONE_THREAD)
    return done.stdout.decode("utf-8", "replace").strip()


def reads_as(text, label):
    """Whether OCR's text starts (give or take a mark before it) with something close to label."""
    import difflib
    def norm(s):
        return re.sub(r"[^a-z0-9]", "", s.lower())
    got, want = norm(text), norm(label)
    if not want:
        return True
    # A check mark or an icon before the label reads as a letter or two.
    best = max(difflib.SequenceMatcher(None, got[i:i + len(want)], want).ratio() for i in range(0, max(1, len(got) - len(want)) + 1) if i <= 4)
    return best >= 0.75


def words(image, scale=2):
    """The words tesseract finds in the image: (text, x, y, w, h) in the
    image's own pixels."""
    done = _completed(["tesseract", "stdin", "stdout", "--psm", "11", "tsv"], 60,
                      input=_png_for_reading(image, scale), env=_ONE_THREAD)
    found = []
    for line in done.stdout.decode("utf-8", "replace").splitlines()[1:]:
        cells = line.split("\t")
        if len(cells) == 12 and cells[11].strip():
            x, y, w, h = (int(v) // scale for v in cells[6:10])
            found.append((cells[11].strip(), x, y, w, h))
    return found
