"""The measures a person's eye applies to a still of a burst, in numbers.

Each measure compares the still with the same frame before the shell rose
(the sky alone), so that only what the burst drew counts: its bright stars
in their colour, the glow round them, no flat square of one colour where a
soft puff belongs, and little dull grey among the stars.
"""

from PIL import Image, ImageChops, ImageFilter

# A pixel belongs to the burst when a channel differs from the sky's by more
# than this many levels.
BURST_LEVELS = 10
STARS = 20
# The brightest stars of a red burst: red at least this, and at least this
# many times green.
STAR_RED = 230
STAR_RED_OVER_GREEN = 2.0
# Round a star (further than a pixel and a half, within four), the picture
# is brighter than the sky there by this many levels: a glow.
GLOW_RADIUS = 4
GLOW_LEVELS = 20
# A flat square: every channel of a 6 x 6 block within 2 levels.
SQUARE_SIDE = 6
SQUARE_LEVELS = 2
# A grey pixel: channels within 12 levels of each other, the brightest 40 to
# 140; at most 3 % of the burst's pixels.
GREY_SPREAD = 12
GREY_VALUES = (40, 140)
GREY_SHARE = 0.03
# A gold trail pixel: red at least 60, leading green by a fifth and blue by
# 60 levels, green at least 0.4 of red (a willow's trails). Of the burst's
# pixels without smoke, a willow's are at least this share gold from 1.5 s.
TRAIL_SHARE = 0.1
# A bright point: a burst pixel whose brightest channel is at least this,
# more than GLOW_RADIUS from every brighter one. A crossette's stars split
# into four: at 3 s it shows this many times the bright points it shows at
# 0.5 s, or more.
POINT_LEVEL = 150
SPLIT_GROWTH = 1.3
# A rising shell's tail: without smoke, at least this many pixels whose
# brightest channel stands this many levels above the sky's, redder than
# blue (the gold of the burning fuse).
TAIL_PIXELS = 10
TAIL_LEVELS = 20
# At dusk, where the frame without smoke shows only sky, the smoke darkens
# the sky by at most this many levels (its brightest channel). Thin white
# smoke in front of a twilight sky scatters forward about as much of the
# sky's light as it takes out of it, and the sky round it lights it: in a
# photograph it shows within about 5 % of the sky's brightness, a dozen
# levels of the bright band at the horizon (120 to 165 there).
SMOKE_DARKER_LEVELS = 12


def load(path):
    return Image.open(path).convert("RGB")


def burst_mask(image, sky):
    """An "L" image: 255 where the picture differs from the sky."""
    difference = ImageChops.difference(image, sky).split()
    widest = ImageChops.lighter(ImageChops.lighter(difference[0], difference[1]), difference[2])
    return widest.point(lambda v: 255 if v > BURST_LEVELS else 0)


def burst_area(mask):
    return mask.histogram()[255]


def value(pixel):
    return max(pixel)


def brightest_stars(image, sky, mask, count=STARS):
    """The centres of the count brightest stars: the burst pixel with the most
    light of the burst's own (over the sky's: a star of the sky behind a glow
    is none of the burst's), then the brightest one more than GLOW_RADIUS
    from every star taken."""
    box = mask.getbbox()
    if not box:
        return []
    pixels = image.load()
    behind = sky.load()
    inside = mask.load()
    candidates = []
    for y in range(box[1], box[3]):
        for x in range(box[0], box[2]):
            if inside[x, y]:
                own = sum(max(0, a - b) for a, b in zip(pixels[x, y], behind[x, y]))
                candidates.append((own, x, y))
    candidates.sort(reverse=True)
    stars = []
    for _, x, y in candidates:
        if all(max(abs(x - sx), abs(y - sy)) > GLOW_RADIUS for sx, sy in stars):
            stars.append((x, y))
            if len(stars) == count:
                break
    return stars


def star_colour_faults(image, stars, red=STAR_RED, ratio=STAR_RED_OVER_GREEN):
    """The stars whose core is not a bright saturated red."""
    pixels = image.load()
    faults = []
    for x, y in stars:
        r, g, _ = pixels[x, y]
        if r < red or r < ratio * g:
            faults.append(((x, y), pixels[x, y]))
    return faults


def glow_levels(image, sky, star):
    """How much brighter than the sky the ring round the star is, on average
    (the brightest channel of each pixel)."""
    pixels = image.load()
    behind = sky.load()
    x0, y0 = star
    total = 0.0
    count = 0
    for dy in range(-GLOW_RADIUS, GLOW_RADIUS + 1):
        for dx in range(-GLOW_RADIUS, GLOW_RADIUS + 1):
            d2 = dx * dx + dy * dy
            x, y = x0 + dx, y0 + dy
            if d2 <= 2 or d2 > GLOW_RADIUS * GLOW_RADIUS:
                continue
            if not (0 <= x < image.width and 0 <= y < image.height):
                continue
            total += value(pixels[x, y]) - value(behind[x, y])
            count += 1
    return total / count if count else 0.0


def _shifted(image, dx, dy):
    return ImageChops.offset(image, -dx, -dy)


def flat_square_map(image, mask):
    """An "L" image: 255 at the top-left corner of every 6 x 6 block that lies
    in the burst and whose channels each stay within SQUARE_LEVELS."""
    inner = SQUARE_SIDE - 1  # odd sizes only: 5 x 5 blocks, four of them make one 6 x 6
    flat = None
    for channel in image.split():
        high = channel.filter(ImageFilter.MaxFilter(inner))
        low = channel.filter(ImageFilter.MinFilter(inner))
        highest = high
        lowest = low
        for dx, dy in ((1, 0), (0, 1), (1, 1)):
            highest = ImageChops.lighter(highest, _shifted(high, dx, dy))
            lowest = ImageChops.darker(lowest, _shifted(low, dx, dy))
        spread = ImageChops.subtract(highest, lowest).point(lambda v: 255 if v <= SQUARE_LEVELS else 0)
        flat = spread if flat is None else ImageChops.darker(flat, spread)
    # Every pixel of the block in the burst.
    covered = mask.filter(ImageFilter.MinFilter(inner))
    for dx, dy in ((1, 0), (0, 1), (1, 1)):
        covered = ImageChops.darker(covered, _shifted(mask.filter(ImageFilter.MinFilter(inner)), dx, dy))
    flat = ImageChops.darker(flat, covered)
    # The filters centre their blocks: move the result to the top-left corner,
    # and drop the borders, where the offsets wrap round.
    flat = _shifted(flat, -(inner // 2), -(inner // 2))
    edge = Image.new("L", image.size, 0)
    edge.paste(255, (SQUARE_SIDE, SQUARE_SIDE, image.width - SQUARE_SIDE, image.height - SQUARE_SIDE))
    return ImageChops.darker(flat, edge)


def new_flat_squares(with_smoke, sky, without_smoke):
    """The corners of flat squares of the frame with smoke that the same frame
    without smoke does not have."""
    squares = flat_square_map(with_smoke, burst_mask(with_smoke, sky))
    plain = flat_square_map(without_smoke, burst_mask(without_smoke, sky))
    new = ImageChops.subtract(squares, plain)
    box = new.getbbox()
    if not box:
        return []
    found = []
    data = new.load()
    for y in range(box[1], box[3]):
        for x in range(box[0], box[2]):
            if data[x, y]:
                found.append((x, y))
    return found


def burst_share(image, sky, holds):
    """The share of the burst's pixels whose colour holds(r, g, b)."""
    mask = burst_mask(image, sky)
    box = mask.getbbox()
    if not box:
        return 0.0
    pixels = image.load()
    inside = mask.load()
    area = 0
    held = 0
    for y in range(box[1], box[3]):
        for x in range(box[0], box[2]):
            if not inside[x, y]:
                continue
            area += 1
            if holds(*pixels[x, y][:3]):
                held += 1
    return held / area if area else 0.0


def is_grey(r, g, b):
    top = max(r, g, b)
    return top - min(r, g, b) < GREY_SPREAD and GREY_VALUES[0] <= top <= GREY_VALUES[1]


def is_gold(r, g, b):
    return r >= 60 and r >= 1.2 * g and r - b >= 60 and g >= 0.4 * r


def grey_share(image, sky):
    """The share of the burst's pixels that are dull grey."""
    return burst_share(image, sky, is_grey)


def gold_share(image, sky):
    """The share of the burst's pixels in a trail's gold."""
    return burst_share(image, sky, is_gold)


def bright_points(image, sky):
    """How many bright points the burst shows."""
    mask = burst_mask(image, sky)
    box = mask.getbbox()
    if not box:
        return 0
    pixels = image.load()
    inside = mask.load()
    candidates = []
    for y in range(box[1], box[3]):
        for x in range(box[0], box[2]):
            if inside[x, y] and value(pixels[x, y]) >= POINT_LEVEL:
                candidates.append((sum(pixels[x, y]), x, y))
    candidates.sort(reverse=True)
    points = []
    for _, x, y in candidates:
        if all(max(abs(x - px), abs(y - py)) > GLOW_RADIUS for px, py in points):
            points.append((x, y))
    return len(points)


def tail_pixels(image, sky):
    """How many pixels of the still stand out of the sky in a gold light."""
    pixels = image.load()
    behind = sky.load()
    count = 0
    for y in range(image.height):
        for x in range(image.width):
            r, g, b = pixels[x, y]
            if value((r, g, b)) - value(behind[x, y]) >= TAIL_LEVELS and r > b:
                count += 1
    return count


def smoke_darkening(with_smoke, sky, without_smoke):
    """The most levels by which the frame with smoke is darker than the sky
    where the frame without smoke shows only sky, and where."""
    mask = burst_mask(with_smoke, sky)
    box = mask.getbbox()
    if not box:
        return 0, None
    pixels = with_smoke.load()
    plain = without_smoke.load()
    behind = sky.load()
    darkest = (0, None)
    for y in range(box[1], box[3]):
        for x in range(box[0], box[2]):
            if max(abs(a - b) for a, b in zip(plain[x, y], behind[x, y])) > BURST_LEVELS:
                continue
            darker = value(behind[x, y]) - value(pixels[x, y])
            if darker > darkest[0]:
                darkest = (darker, (x, y))
    return darkest
