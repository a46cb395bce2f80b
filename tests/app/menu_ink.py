# The labels a menu draws, for the display scripts: reads a crop of a menu
# (an 8-bit PPM on standard input, without its scroll bar) and prints the
# count of its text pixels, then one line "TOP BOTTOM" for each band of
# pixel rows that holds text. Text pixels are those darker than the menu's
# dividers (c8ced5) in every channel, so enabled and disabled labels both
# count and an empty white menu counts none.
from ppm_image import read

w, h, px = read()
ink = [sum(1 for x in range(w) if max(px(x, y)) < 190) for y in range(h)]
print(sum(ink))
y = 0
while y < h:
    if ink[y]:
        top = y
        while y < h and ink[y]:
            y += 1
        print(top, y - 1)
    y += 1
