"""Reference stills of single bursts in the night-sky scene, rendered by the
console program from show files and measured as a person's eye would judge
them (still_measures.py).

For each effect a show file is made of night_scene.txt (the scene: dark
light, camera 200 m south of the site) with one shell breaking at 5 s; the
console program, started in a temporary working folder with a fresh user
folder, opens it, takes the night sky, and renders 1280 x 720 stills of the
sky alone, of the shell rising 1.5 s before its break, and of 0.5 s, 1.5 s
and 3 s after the break, with the smoke and without it. No line of its
output may say that an asset failed to load. Besides the measures of every
burst, the rising shell must show its tail, the willow its gold trails and
the crossette's stars must split (more bright points late than early).

The same show is rendered again at dusk (the scene's own light and evening
sky): there the smoke the burst leaves must not show darker than the sky
it hangs in.

    reference_stills.py CONSOLE_PROGRAM APP_FOLDER WORK_FOLDER OUTPUT_FOLDER

The stills are kept in OUTPUT_FOLDER for people to look at (the copies under
tests/render/stills/reference/ were made the same way).
"""

import os
import shutil
import subprocess
import sys
import zipfile

import still_measures as m

BREAK = 5.0
SKY_ALONE = 0.5
RISING = -1.5
AFTER_BREAK = (0.5, 1.5, 3.0)
# The rows of the night scene that make its light dark; the dusk scene is
# the night scene without them.
NIGHT_LIGHT = ("sceneAmbientColor", "sceneSunlightColor")


class Effect:
    def __init__(self, name, part, description, size, height, delay, red_stars, look=None):
        self.name = name
        self.part = part
        self.description = description
        self.size = size
        self.height = height
        self.delay = delay
        self.red_stars = red_stars  # the bright saturated red of the stars is measured
        self.look = look  # "trails" (a willow's gold trails) or "split" (a crossette's stars split)


EFFECTS = (
    Effect("red_peony", "G011", '4" Red Peony', '4"', 130, 3.6, True),
    Effect("green_willow", "GW3", '3" Green Willow', '3"', 100, 3.1, False, "trails"),
    Effect("gold_crossette", "GC3", '3" Gold Crossette', '3"', 100, 3.1, False, "split"),
)

# Lines of the program's output that say an asset was not found.
MISSING = ("failed to load", "missing built-in texture", "File not found")


def show_tables(scene, effect):
    rows = [
        "##partsHeader\tpartNumber\tdescription\tsize\tpartType\tduration\theight\tinternalDelay\tnumDevices\tvdl",
        "##partsRow\t%s\t%s\t%s\tshell\t3.5\t%d\t%.1f\t1\t%s"
        % (effect.part, effect.description, effect.size, effect.height, effect.delay, effect.description),
        "##scriptHeader\tactionTime\tpartNumber\tposition",
        "##scriptRow\t00.%02d.000\t%s\tP1" % (int(BREAK), effect.part),
    ]
    return scene + "\n".join(rows) + "\n"


def write_show(path, tables):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("version.txt", b"10100\0")
        z.writestr("show_tables.txt", tables.encode("utf-8"))


def still_name(effect, seconds, smoke, dusk=False):
    return "%s%s_%s%s" % ("dusk_" if dusk else "", effect.name, "sky" if seconds is None else "%.1fs" % seconds,
                          "" if smoke else "_no_smoke")


def dusk_scene(scene):
    return "".join(line for line in scene.splitlines(True) if not any(key in line for key in NIGHT_LIGHT))


def render(program, app, work, effect, scene, dusk=False):
    """Renders the effect's stills in work/out, at night or at dusk; the
    program's output."""
    show = os.path.join(work, ("dusk_" if dusk else "") + effect.name + ".vey")
    write_show(show, show_tables(dusk_scene(scene) if dusk else scene, effect))
    commands = ["c", "[corvelApp 'noWindow]", '[openShow corvel_ "%s"]' % show]
    if not dusk:
        commands.append('[appCommand corvel_ :setSkyImage "%s"]' % os.path.join(app, "textures", "night_sky.jpg"))
    times = AFTER_BREAK if dusk else (RISING,) + AFTER_BREAK

    def still(seconds, smoke):
        at = SKY_ALONE if seconds is None else BREAK + seconds
        return '[waitJob corvel_ [newJob corvel_ :renderStillImage "out/%s" %.2f]]' % (
            still_name(effect, seconds, smoke, dusk), at)

    commands.append(still(None, True))
    commands += [still(s, True) for s in times]
    commands.append("[setPerShowSetting corvel_ 'drawSmoke false]")
    commands += [still(s, False) for s in times]
    commands += ["q", "q"]
    env = dict(os.environ, CORVEL3D_USER_DIR=os.path.join(work, "user"))
    env.pop("DISPLAY", None)
    done = subprocess.run([program], input="\n".join(commands) + "\n", capture_output=True, text=True, cwd=work,
                          env=env, timeout=600)
    return done.returncode, done.stdout + done.stderr


def measure(effect, out, failures):
    def still(seconds, smoke=True):
        return m.load(os.path.join(out, still_name(effect, seconds, smoke) + ".png"))

    def fail(text):
        failures.append("%s: %s" % (effect.name, text))

    sky = still(None)
    tail = m.tail_pixels(still(RISING, smoke=False), sky)
    print("%s: %d pixels of the rising shell's tail %.1f s before the break" % (effect.name, tail, -RISING))
    if tail < m.TAIL_PIXELS:
        fail("%.1f s before the break the rising shell shows only %d pixels of its tail" % (-RISING, tail))
    if effect.look == "split":
        # Counted without smoke, whose lit puffs are no stars.
        first = m.bright_points(still(AFTER_BREAK[0], smoke=False), sky)
        last = m.bright_points(still(AFTER_BREAK[-1], smoke=False), sky)
        print("%s: %d bright points %.1f s after the break, %d at %.1f s" %
              (effect.name, first, AFTER_BREAK[0], last, AFTER_BREAK[-1]))
        if last < m.SPLIT_GROWTH * first:
            fail("the stars did not split: %d bright points at %.1f s, %d at %.1f s" %
                 (first, AFTER_BREAK[0], last, AFTER_BREAK[-1]))
    for seconds in AFTER_BREAK:
        frame = still(seconds)
        plain = still(seconds, smoke=False)
        mask = m.burst_mask(frame, sky)
        area = m.burst_area(mask)
        at = "%.1f s after the break" % seconds
        # By 3 s the stars of a 3" shell may have burnt out; the 4" peony's
        # still burn.
        burning = area >= 500
        if not burning and (seconds != AFTER_BREAK[-1] or effect.red_stars):
            fail("%s the burst covers only %d pixels" % (at, area))
        stars = m.brightest_stars(frame, sky, mask) if burning else []
        if burning and len(stars) < m.STARS:
            fail("%s only %d stars" % (at, len(stars)))
        if effect.red_stars:
            for star, colour in m.star_colour_faults(frame, stars):
                fail("%s the star at %s is %s, not a bright red" % (at, star, colour))
        for star in stars:
            glow = m.glow_levels(frame, sky, star)
            if glow < m.GLOW_LEVELS:
                fail("%s round the star at %s the picture is only %.0f levels above the sky" % (at, star, glow))
        if seconds == AFTER_BREAK[-1]:
            squares = m.new_flat_squares(frame, sky, plain)
            if squares:
                fail("%s %d flat squares the smoke drew, the first at %s" % (at, len(squares), squares[0]))
        if effect.look == "trails" and seconds >= 1.5:
            gold = m.gold_share(plain, sky)
            if gold < m.TRAIL_SHARE:
                fail("%s only %.1f %% of the burst is the gold of its trails" % (at, gold * 100))
        share = m.grey_share(plain, sky)
        if share >= m.GREY_SHARE:
            fail("%s %.1f %% of the burst without smoke is dull grey" % (at, share * 100))
        print("%s %s: %d burst pixels, stars %s, smallest glow %.0f, %.1f %% grey without smoke" %
              (effect.name, at, area, [frame.getpixel(s) for s in stars[:3]],
               min(m.glow_levels(frame, sky, s) for s in stars) if stars else 0, share * 100))


def measure_dusk(effect, out, failures):
    """At dusk the smoke hangs in a bright sky: where the frame without smoke
    shows only sky, the smoke must not darken it by more than the measure
    allows."""
    sky = m.load(os.path.join(out, still_name(effect, None, True, dusk=True) + ".png"))
    for seconds in AFTER_BREAK:
        frame = m.load(os.path.join(out, still_name(effect, seconds, True, dusk=True) + ".png"))
        plain = m.load(os.path.join(out, still_name(effect, seconds, False, dusk=True) + ".png"))
        darker, at = m.smoke_darkening(frame, sky, plain)
        print("%s at dusk %.1f s after the break: the smoke is at most %d levels darker than the sky (at %s)" %
              (effect.name, seconds, darker, at))
        if darker > m.SMOKE_DARKER_LEVELS:
            failures.append("%s: at dusk %.1f s after the break the smoke at %s is %d levels darker than the sky" %
                            (effect.name, seconds, at, darker))


def main():
    program, app, work, output = sys.argv[1:5]
    program = os.path.abspath(program)
    work = os.path.abspath(work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "out"))
    os.makedirs(output, exist_ok=True)
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "night_scene.txt"), encoding="utf-8") as f:
        scene = f.read()
    failures = []
    out = os.path.join(work, "out")
    for effect in EFFECTS:
        for dusk in (False, True):
            status, said = render(program, app, work, effect, scene, dusk)
            if status != 0:
                failures.append("%s: the console program ended with %d" % (effect.name, status))
            for line in said.splitlines():
                if any(word in line for word in MISSING):
                    failures.append("%s: the program said: %s" % (effect.name, line.strip()))
            times = AFTER_BREAK if dusk else (RISING,) + AFTER_BREAK
            names = [still_name(effect, None, True, dusk)] + [still_name(effect, s, smoke, dusk) for s in times
                                                              for smoke in (True, False)]
            missing = [n for n in names if not os.path.exists(os.path.join(out, n + ".png"))]
            if missing:
                failures.append("%s: no still %s" % (effect.name, ", ".join(missing)))
                continue
            for n in names:
                shutil.copy(os.path.join(out, n + ".png"), os.path.join(output, n + ".png"))
            (measure_dusk if dusk else measure)(effect, out, failures)
    for failure in failures:
        print("FAIL: " + failure)
    print("stills kept in %s" % output)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
