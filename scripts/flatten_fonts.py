#!/usr/bin/python3
"""Writes TrueType fonts whose composite glyphs are plain outlines.

The PDF writer embeds a TrueType font with only the glyphs a document uses,
and drops the components a composite glyph is made of: accented letters (Ä,
Ё, Ş) would print without their accents, some (Е) not at all. Each composite
glyph is replaced here by one simple glyph holding the outlines of all its
components, placed as the composite placed them; hinting instructions of the
composites go with them (the components' own hints no longer apply to the
merged outline).

Usage: flatten_fonts.py OUTPUT_FOLDER FONT_FILE...
Each font is written under its own file name into OUTPUT_FOLDER, through a
temporary file renamed into place, so that a failed run leaves no half font.
"""
import os
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables._g_l_y_f import Glyph


def flatten(font):
    """Replaces every composite glyph by a simple one; answers how many."""
    glyf = font['glyf']
    composites = [name for name in glyf.keys() if glyf[name].isComposite()]
    # Resolve all of them before replacing any: a composite may use another.
    flat = {name: glyf[name].getCoordinates(glyf) for name in composites}
    for name, (coordinates, ends, flags) in flat.items():
        glyph = Glyph()
        glyph.numberOfContours = len(ends)
        glyph.coordinates = coordinates
        glyph.endPtsOfContours = list(ends)
        glyph.flags = flags
        glyph.program = ttProgram.Program()
        glyph.program.fromBytecode(b'')
        glyph.recalcBounds(glyf)
        glyf[name] = glyph
    return len(composites)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    for source in argv[2:]:
        font = TTFont(source)
        count = flatten(font)
        target = os.path.join(folder, os.path.basename(source))
        temporary = target + '.partial'
        font.save(temporary)
        os.replace(temporary, target)
        print('%s: %d composite glyphs flattened' % (target, count))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
