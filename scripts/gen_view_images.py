#!/usr/bin/env python3
"""Draws the images of the 3D view and the timeline's icons.

Usage: gen_view_images.py OUTPUT_FOLDER KEYS_TABLE IMAGE_TABLE...

Every file that the image tables (src/app/views/data/design_view_images.txt,
src/app/views/data/timeline_icons.txt, src/app/views/data/table_icons.txt) name is written into OUTPUT_FOLDER
(the application folder's textures/), except the renderer's evening_sky.jpg
and grass.jpg:

- the buttons of the 3D view: 64 x 64 RGBA PNGs holding a circle with a
  transparent border of 0.135 of the side, and their large look ("large_",
  "overflow_play_button") 128 x 128 filling the square;
- the timeline's icons: "small_" 32 x 32 and "tiny_" 20 x 20, filling it;
- the tables' icons (src/app/views/data/table_icons.txt): 32 x 32, filling
  it;
- mark.png, 256 x 256: a plain band in the top eighth (the marker's wall)
  and below it a disc at (0.5, 0.5625) of radius 0.394 with a ring and an
  arrow (the marker's lid and floor);
- crosshairs_shadow.jpg, 128 x 128: a white crosshair's soft shadow on
  black (through ImageMagick's convert).

Each button and icon is a circle in the key colour of its stem with a white
glyph (KEYS_TABLE, src/app/views/data/view_image_keys.txt); the "_down" form
is darker. Everything is drawn by signed distances with one pixel of
anti-aliasing, so the output is the same on every run.
"""

import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

RENDERERS_OWN = {"evening_sky.jpg", "grass.jpg"}
NORMAL_SIDE, NORMAL_INSET = 64, 0.135
LARGE_SIDE = 128
SMALL_SIDE, TINY_SIDE = 32, 20
# The tables' icons, as large as vdl_icon.png.
ICON_SIDE = 32
DOWN_FILL, DOWN_RIM, DOWN_GLYPH = 0.68, 0.5, 0.87
RIM_SHADE = 0.72


def read_table(path):
    with open(path, encoding="utf-8") as f:
        return "\n".join(line for line in f.read().splitlines() if not line.lstrip().startswith("//"))


def image_names(paths):
    names = []
    for path in paths:
        for name in re.findall(r'\[\d+ "([A-Za-z0-9_]+\.(?:png|jpg))" \d+\]', read_table(path)):
            if name not in names:
                names.append(name)
    return names


def key_table(path):
    keys = {}
    for stem, glyph, colour in re.findall(r'\[([A-Za-z0-9_]+) "([A-Za-z]+)" "([0-9A-Fa-f]{6})"\]', read_table(path)):
        keys[stem] = (glyph, tuple(int(colour[i:i + 2], 16) / 255.0 for i in (0, 2, 4)))
    return keys


def stem_of(name):
    stem = name.rsplit(".", 1)[0]
    for prefix in ("large_", "small_", "tiny_"):
        if stem.startswith(prefix):
            stem = stem[len(prefix):]
    down = stem.endswith("_down")
    return (stem[:-len("_down")] if down else stem), down


# ---- Signed distances (negative inside), in the glyph's unit coordinates --------


def seg(ax, ay, bx, by, width):
    def d(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2
    return d


def polyline(points, width):
    parts = [seg(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]
    return union(*parts)


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def polygon(points):
    def d(x, y):
        best, inside = float("inf"), False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            dx, dy = xj - xi, yj - yi
            t = max(0.0, min(1.0, ((x - xi) * dx + (y - yi) * dy) / (dx * dx + dy * dy)))
            best = min(best, math.hypot(x - xi - t * dx, y - yi - t * dy))
            if (yi > y) != (yj > y) and x < dx * (y - yi) / dy + xi:
                inside = not inside
            j = i
        return -best if inside else best
    return d


def box(x0, y0, x1, y1):
    return polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def arc(cx, cy, r, a0, a1, width, steps=40):
    pts = [(cx + r * math.cos(a0 + (a1 - a0) * i / steps), cy + r * math.sin(a0 + (a1 - a0) * i / steps))
           for i in range(steps + 1)]
    return polyline(pts, width)


def union(*parts):
    return lambda x, y: min(p(x, y) for p in parts)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def mirrored(shape):
    return lambda x, y: shape(-x, y)


# ---- The glyphs: white shapes inside the unit circle (y downwards) ---------------


def padlock(open_):
    body = minus(box(-0.4, -0.06, 0.4, 0.5), union(disc(0, 0.17, 0.08), box(-0.03, 0.17, 0.03, 0.34)))
    lift = 0.2 if open_ else 0.0
    top = arc(0, -0.16 - lift, 0.25, math.pi, 2 * math.pi, 0.11)
    right = seg(0.25, -0.16 - lift, 0.25, 0.0, 0.11)
    left = seg(-0.25, -0.16 - lift, -0.25, -0.14 - lift if open_ else 0.0, 0.11)
    return union(body, top, right, left)


def arrow_head(tip_x, tip_y, dir_x, dir_y, length, half_width):
    bx, by = tip_x - dir_x * length, tip_y - dir_y * length
    return polygon([(tip_x, tip_y), (bx - dir_y * half_width, by + dir_x * half_width),
                    (bx + dir_y * half_width, by - dir_x * half_width)])


def glyph(name):
    if name == "selectionBox":
        w, a, b, c = 0.09, 0.5, 0.3, 0.1
        dashes = []
        for s in (-a, a):
            for lo, hi in ((-a, -b), (-c, c), (b, a)):
                dashes.append(seg(lo, s, hi, s, w))
                dashes.append(seg(s, lo, s, hi, w))
        return union(*dashes)
    if name == "moveArrows":
        parts = [seg(-0.45, 0, 0.45, 0, 0.09), seg(0, -0.45, 0, 0.45, 0.09)]
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            parts.append(arrow_head(0.62 * dx, 0.62 * dy, dx, dy, 0.24, 0.17))
        return union(*parts)
    if name == "turningArrow":
        a1 = 2 * math.pi * 0.83
        end_x, end_y = 0.4 * math.cos(a1), 0.4 * math.sin(a1)
        tangent = (-math.sin(a1), math.cos(a1))
        head = arrow_head(end_x + tangent[0] * 0.2, end_y + tangent[1] * 0.2, tangent[0], tangent[1], 0.3, 0.2)
        return union(arc(0, 0, 0.4, 0.25, a1, 0.12), head)
    if name == "camera":
        body = union(box(-0.52, -0.24, 0.52, 0.38), box(-0.2, -0.36, 0.12, -0.2))
        return union(minus(body, disc(0, 0.07, 0.22)), disc(0, 0.07, 0.12))
    if name == "plus":
        return union(seg(-0.48, 0, 0.48, 0, 0.2), seg(0, -0.48, 0, 0.48, 0.2))
    if name == "minus":
        return seg(-0.48, 0, 0.48, 0, 0.2)
    if name == "close":
        return union(seg(-0.36, -0.36, 0.36, 0.36, 0.18), seg(-0.36, 0.36, 0.36, -0.36, 0.18))
    if name == "groupDots":
        dots = [disc(0.26 * math.cos(a), 0.26 * math.sin(a), 0.13) for a in (-math.pi / 2, math.pi / 6, 5 * math.pi / 6)]
        return union(ring(0, 0, 0.58, 0.06), *dots)
    if name == "closedPadlock":
        return padlock(False)
    if name == "openPadlock":
        return padlock(True)
    if name == "rewind":
        return union(seg(-0.48, -0.34, -0.48, 0.34, 0.11), polygon([(-0.4, 0), (0.02, -0.36), (0.02, 0.36)]),
                     polygon([(0.04, 0), (0.46, -0.36), (0.46, 0.36)]))
    if name == "play":
        return polygon([(-0.28, -0.46), (0.52, 0), (-0.28, 0.46)])
    if name == "insert":
        return union(seg(0, -0.52, 0, -0.02, 0.14), arrow_head(0, 0.26, 0, 1, 0.3, 0.28),
                     seg(-0.44, 0.46, 0.44, 0.46, 0.12))
    if name == "tabLeft":
        return polyline([(0.16, -0.42), (-0.24, 0), (0.16, 0.42)], 0.18)
    if name == "tabRight":
        return mirrored(glyph("tabLeft"))
    if name == "rack":
        # Three tubes standing on a rail: a rack seen from its side.
        tubes = [box(x - 0.1, -0.5, x + 0.1, 0.22) for x in (-0.34, 0, 0.34)]
        return union(box(-0.54, 0.3, 0.54, 0.46), *tubes)
    if name == "question":
        return union(arc(0, -0.2, 0.26, math.pi, 2.5 * math.pi, 0.13), seg(0, 0.06, 0, 0.2, 0.13),
                     disc(0, 0.44, 0.09))
    raise SystemExit("gen_view_images.py: no glyph %r" % name)


# ---- Pictures: layers of signed distances composited over transparency -----------


def coverage(distance_pixels):
    return max(0.0, min(1.0, 0.5 - distance_pixels))


def over(dst, rgb, a):
    """Straight-alpha source over a straight-alpha destination."""
    r, g, b, da = dst
    out_a = a + da * (1 - a)
    if out_a <= 0:
        return (rgb[0], rgb[1], rgb[2], 0.0)
    mix = [(rgb[k] * a + dst[k] * da * (1 - a)) / out_a for k in range(3)]
    return (mix[0], mix[1], mix[2], out_a)


def shade(rgb, f):
    return tuple(c * f for c in rgb)


def button(side, inset, glyph_name, key, down):
    """A circle of the key colour with a darker rim and the white glyph."""
    centre = side / 2.0
    radius = side / 2.0 - inset * side
    rim = max(1.0, 0.07 * radius)
    fill = shade(key, DOWN_FILL if down else 1.0)
    rim_rgb = shade(key, (DOWN_RIM if down else 1.0) * RIM_SHADE)
    white = (DOWN_GLYPH,) * 3 if down else (1.0, 1.0, 1.0)
    shape = glyph(glyph_name)
    pixels = []
    for y in range(side):
        for x in range(side):
            px, py = x + 0.5 - centre, y + 0.5 - centre
            t = math.hypot(px, py)
            a = coverage(t - radius)
            if a <= 0:
                pixels.append((fill[0], fill[1], fill[2], 0.0))
                continue
            p = over((fill[0], fill[1], fill[2], 0.0), fill, a)
            p = over(p, rim_rgb, min(a, coverage(abs(t - (radius - rim / 2)) - rim / 2)))
            p = over(p, white, min(a, coverage(shape(px / radius, py / radius) * radius)))
            pixels.append(p)
    return pixels


def mark(side=256):
    """The position marker's texture: the wall band on top, the lid below."""
    band = side // 8
    cx, cy, radius = 0.5 * side, 0.5625 * side, 0.394 * side
    paper, ink, wall = (0.96, 0.96, 0.96), (0.3, 0.3, 0.32), (0.85, 0.85, 0.85)
    arrow = union(arrow_head(0, -0.78, 0, -1, 0.42, 0.3), seg(0, -0.42, 0, 0.3, 0.12))
    pixels = []
    for y in range(side):
        for x in range(side):
            if y < band:
                pixels.append((wall[0], wall[1], wall[2], 1.0))
                continue
            px, py = x + 0.5 - cx, y + 0.5 - cy
            t = math.hypot(px, py)
            a = coverage(t - radius)
            p = over((paper[0], paper[1], paper[2], 0.0), paper, a)
            p = over(p, ink, min(a, coverage(abs(t - 0.84 * radius) - 0.05 * radius)))
            p = over(p, ink, min(a, coverage(arrow(px / radius, py / radius) * radius)))
            pixels.append(p)
    return pixels


def crosshairs_shadow(side=128):
    """A crosshair's shadow: white, blurred, on black (grey levels)."""
    c = side / 2.0
    shape = union(seg(-0.9, 0, -0.18, 0, 0.05), seg(0.18, 0, 0.9, 0, 0.05), seg(0, -0.9, 0, -0.18, 0.05),
                  seg(0, 0.18, 0, 0.9, 0.05), ring(0, 0, 0.55, 0.04), disc(0, 0, 0.04))
    sigma = 2.5
    levels = []
    for y in range(side):
        for x in range(side):
            d = max(0.0, shape((x + 0.5 - c) / c, (y + 0.5 - c) / c) * c)
            levels.append(math.exp(-d * d / (2 * sigma * sigma)))
    return levels


# ---- Files -------------------------------------------------------------------------


def byte(v):
    return max(0, min(255, int(math.floor(v * 255 + 0.5))))


def write_png(path, side, pixels):
    raw = bytearray()
    for y in range(side):
        raw.append(0)
        for r, g, b, a in pixels[y * side:(y + 1) * side]:
            raw += bytes((byte(r), byte(g), byte(b), byte(a)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    write_whole(path, png)


def write_jpeg(path, side, levels):
    ppm = b"P6\n%d %d\n255\n" % (side, side) + bytes(byte(v) for v in levels for _ in range(3))
    with tempfile.TemporaryDirectory() as scratch:
        source, target = os.path.join(scratch, "in.ppm"), os.path.join(scratch, "out.jpg")
        with open(source, "wb") as f:
            f.write(ppm)
        subprocess.run(["convert", source, "-strip", "-quality", "95", "-type", "TrueColor", target], check=True)
        with open(target, "rb") as f:
            write_whole(path, f.read())


def write_whole(path, data):
    """A whole new file or none: written beside the target, then renamed."""
    temporary = path + ".part"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def draw(name, keys):
    stem, down = stem_of(name)
    if name == "mark.png":
        return 256, mark()
    if stem not in keys:
        raise SystemExit("gen_view_images.py: %s: no key colour for %r" % (name, stem))
    glyph_name, key = keys[stem]
    if name.startswith("large_") or name.startswith("overflow_"):
        side, inset = LARGE_SIDE, 0.0
    elif name.startswith("small_"):
        side, inset = SMALL_SIDE, 0.0
    elif name.startswith("tiny_"):
        side, inset = TINY_SIDE, 0.0
    elif name.endswith("_icon.png") or name.startswith("rack_icon_"):
        side, inset = ICON_SIDE, 0.0
    else:
        side, inset = NORMAL_SIDE, NORMAL_INSET
    return side, button(side, inset, glyph_name, key, down)


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    folder, keys = argv[1], key_table(argv[2])
    names = [n for n in image_names(argv[3:]) if n not in RENDERERS_OWN]
    if not names:
        sys.stderr.write("gen_view_images.py: the tables name no images\n")
        return 1
    os.makedirs(folder, exist_ok=True)
    for name in names:
        path = os.path.join(folder, name)
        if name == "crosshairs_shadow.jpg":
            write_jpeg(path, 128, crosshairs_shadow())
        elif name.endswith(".png"):
            side, pixels = draw(name, keys)
            write_png(path, side, pixels)
        else:
            raise SystemExit("gen_view_images.py: no drawing for %s" % name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
