#!/usr/bin/env python3
"""Writes the particle tables of src/render/particles/data that are computed:
the gaussian curve, the quantiles of the restricted normal distribution
(gaussian_sigma) and the 1024 break directions of the sphere patterns.

The sphere directions begin with six fixed entries; the rest are opposite
pairs from a golden-angle spiral, each the farthest from those before it, so
that every prefix of the table covers the sphere evenly (the patterns take
the first N entries).

Usage: make_particle_tables.py [DATA_FOLDER]
"""
import math
import os
import sys

SAMPLES = 1024

FIXED_SPHERE_POINTS = [
    (-0.698132, 0.714089, 0.051861),
    (0.698132, -0.714089, -0.051861),
    (0.0, 0.072434, -0.997373),
    (0.0, -0.072434, 0.997373),
    (-0.121429, 0.039612, 0.991809),
    (0.626673, 0.616342, 0.476868),
]


def gaussian():
    # exp(-y*y/2) with y = 6x, to 8 decimals.
    return ["%.8f" % round(math.exp(-18.0 * (j / 1023.0) ** 2), 8) for j in range(SAMPLES)]


def phi(y):
    return 0.5 * (1.0 + math.erf(y / math.sqrt(2.0)))


def restricted_normal_quantile(x):
    lo, hi = -3.0, 3.0
    low, span = phi(-3.0), phi(3.0) - phi(-3.0)
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        if (phi(mid) - low) / span < x:
            lo = mid
        else:
            hi = mid
    return 0.5 * (lo + hi)


def gaussian_sigma():
    # The lower half computed, the upper half its mirror: sample 1023 - j is
    # exactly minus sample j.
    half = [restricted_normal_quantile(j / 1023.0) for j in range(SAMPLES // 2)]
    half[0] = -3.0
    values = half + [-v for v in reversed(half)]
    return ["%.8f" % v for v in values]


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def sphere_points():
    # Opposite pairs from a golden-angle spiral over the upper half, each
    # pair the one farthest from those before it: any prefix is balanced (its
    # mean stays near the origin) and spread over the sphere.
    pairs = (SAMPLES - len(FIXED_SPHERE_POINTS)) // 2
    golden = math.pi * (3.0 - math.sqrt(5.0))
    half = []
    for i in range(pairs):
        y = 1.0 - (i + 0.5) / pairs
        r = math.sqrt(max(0.0, 1.0 - y * y))
        t = golden * i
        half.append((r * math.cos(t), y, r * math.sin(t)))
    # Each next pair the one farthest from every direction taken so far.
    points = list(FIXED_SPHERE_POINTS)
    nearest = [max(abs(dot(p, q)) for q in points) for p in half]
    left = set(range(pairs))
    while left:
        i = min(left, key=lambda k: (nearest[k], k))
        left.remove(i)
        p = half[i]
        points.append(p)
        points.append(tuple(-c for c in p))
        for k in left:
            nearest[k] = max(nearest[k], abs(dot(half[k], p)))
    lines = []
    for p in points:
        n = math.sqrt(sum(c * c for c in p))
        lines.append(" ".join("%.6f" % (c / n) for c in p))
    return lines


def write(folder, name, header, lines):
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        for h in header:
            f.write("# " + h + "\n")
        for line in lines:
            f.write(line.replace("-0.000000", "0.000000") + "\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src", "render", "particles", "data")
    write(folder, "gaussian.txt",
          ["The gaussian curve: sample j is exp(-y*y/2) with y = 6 j/1023, to 8 decimals.",
           "Written by scripts/make_particle_tables.py."], gaussian())
    write(folder, "gaussian_sigma.txt",
          ["The gaussian_sigma curve: sample j is the j/1023 quantile of the standard",
           "normal distribution restricted to [-3, 3]. Written by scripts/make_particle_tables.py."],
          gaussian_sigma())
    write(folder, "sphere_points.txt",
          ["The break directions of the sphere patterns: 1024 unit vectors x y z, every",
           "prefix spread over the sphere. Written by scripts/make_particle_tables.py."], sphere_points())


if __name__ == "__main__":
    main()
