#!/usr/bin/python3
"""Writes the program's custom mouse cursors into icons/ of the application
folder: 32 x 32 cursor files of one 32-bit bitmap with its AND mask.

Each cursor is a union of simple shapes (polygons, thick lines, rings,
rectangles) filled white; the pixels that touch the shapes from outside
become a black outline, so every cursor shows on light and dark ground.

    scripts/gen_cursors.py [FOLDER]     (default: icons/ beside scripts/)
"""
import math
import os
import struct
import sys

SIDE = 32


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def line(x0, y0, x1, y1, width=2.0):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2
    return inside


def ring(cx, cy, rx, ry, width=2.0, start=0.0, end=360.0):
    def inside(x, y):
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
        if not start <= angle <= end:
            return False
        d = math.hypot((x - cx) / rx, (y - cy) / ry)
        return abs(d - 1) * min(rx, ry) <= width / 2
    return inside


def arrow_head(tip_x, tip_y, dx, dy, size=4.0):
    """A filled triangle pointing along (dx, dy) with its point at the tip."""
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    bx, by = tip_x - ux * size, tip_y - uy * size
    return polygon([(tip_x, tip_y), (bx - uy * size * 0.8, by + ux * size * 0.8),
                    (bx + uy * size * 0.8, by - ux * size * 0.8)])


# The pointer every "up arrow" cursor starts from, its point at (1, 1).
POINTER = polygon([(1, 1), (1, 20), (5.5, 16), (9, 23), (12, 21.5), (8.5, 15), (14, 15)])

CURSORS = {
    "back_of_hand": ((16, 14), [
        rect(9, 13, 24, 25), polygon([(9, 24), (24, 24), (21, 30), (12, 30)]),
        rect(9, 5, 12, 14), rect(13, 3, 16, 14), rect(17, 4, 20, 14), rect(21, 7, 24, 14),
        polygon([(9, 20), (4, 13), (6, 11), (11, 16)]),
    ]),
    "rotate_y": ((16, 16), [
        line(16, 3, 16, 29, 2.5), arrow_head(16, 1.5, 0, -1, 4),
        ring(16, 18, 12, 5, 2.5, 20, 340), arrow_head(28.5, 14.5, 0.4, -1, 4.5),
    ]),
    "translate_xz": ((16, 16), [
        line(4, 22, 28, 10, 2.5), line(9, 8, 23, 24, 2.5),
        arrow_head(2, 23, -2, 1, 4.5), arrow_head(30, 9, 2, -1, 4.5),
        arrow_head(7.5, 6.5, -0.9, -1, 4.5), arrow_head(24.5, 25.5, 0.9, 1, 4.5),
    ]),
    "up_arrow": ((1, 1), [POINTER]),
    "up_arrow_with_box": ((1, 1), [POINTER, rect(18, 20, 30, 30)]),
    "up_arrow_with_triangle": ((1, 1), [POINTER, polygon([(24, 18), (31, 30), (17, 30)])]),
    "up_arrow_with_x_axis": ((1, 1), [
        POINTER, line(15, 25, 29, 25, 2), arrow_head(31, 25, 1, 0, 4),
        line(18, 18, 23, 23, 1.6), line(23, 18, 18, 23, 1.6),
    ]),
    "download": ((16, 21), [
        rect(13, 2, 19, 14), polygon([(7, 13), (25, 13), (16, 22)]),
        rect(4, 24, 28, 27), rect(4, 19, 7, 27), rect(25, 19, 28, 27),
    ]),
    "download_target_cursor": ((16, 16), [
        ring(16, 16, 11, 11, 2), line(16, 1, 16, 9, 2), line(16, 23, 16, 31, 2),
        line(1, 16, 9, 16, 2), line(23, 16, 31, 16, 2), rect(15, 15, 17, 17),
    ]),
}


def draw(shapes):
    """Rows of None (nothing), 'fill' or 'edge', row 0 at the top."""
    filled = [[any(s(x + 0.5, y + 0.5) for s in shapes) for x in range(SIDE)] for y in range(SIDE)]
    grid = [[None] * SIDE for _ in range(SIDE)]
    for y in range(SIDE):
        for x in range(SIDE):
            if filled[y][x]:
                grid[y][x] = "fill"
            elif any(0 <= y + dy < SIDE and 0 <= x + dx < SIDE and filled[y + dy][x + dx]
                     for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
                grid[y][x] = "edge"
    return grid


def cursor_file(hot, grid):
    colours = {None: 0x00000000, "fill": 0xFFFFFFFF, "edge": 0xFF000000}
    pixels = b"".join(struct.pack("<I", colours[grid[y][x]]) for y in reversed(range(SIDE)) for x in range(SIDE))
    mask_rows = []
    for y in reversed(range(SIDE)):
        bits = 0
        for x in range(SIDE):
            bits = bits << 1 | (1 if grid[y][x] is None else 0)
        mask_rows.append(struct.pack(">I", bits))
    header = struct.pack("<IiiHHIIiiII", 40, SIDE, 2 * SIDE, 1, 32, 0, len(pixels) + SIDE * 4, 0, 0, 0, 0)
    image = header + pixels + b"".join(mask_rows)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIDE, SIDE, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    return directory + entry + image


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "icons")
    os.makedirs(folder, exist_ok=True)
    for name, (hot, shapes) in CURSORS.items():
        with open(os.path.join(folder, name + ".cur"), "wb") as f:
            f.write(cursor_file(hot, draw(shapes)))


if __name__ == "__main__":
    main()
