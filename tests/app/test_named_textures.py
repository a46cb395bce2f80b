#!/usr/bin/env python3
"""Every image file the program's code or its image tables name under
textures/ is in the application folder once the build has run: a name
without its file draws nothing where an icon belongs, and the raster
provider then reports the missing name again at every request.

The names are read from the C++ sources (literals "textures/NAME.EXT") and
from the views' image tables (rows [index "NAME.EXT" flags]), so a name
added to either without its file fails here. Files the program itself
writes under textures/ are left out.

Usage: test_named_textures.py SOURCE_ROOT APP_FOLDER
"""

import os
import re
import sys

IMAGE = r"[A-Za-z0-9_]+\.(?:png|jpg|exr)"
IN_CODE = re.compile(r'"textures/(' + IMAGE + r')"')
IN_TABLE = re.compile(r'\[\d+ "(' + IMAGE + r')" \d+\]')
# Written, not read: the renderer's diffraction pass leaves its result here.
WRITTEN = {"impulse_texture_1.exr"}


def named(source_root):
    """{file name: first place it is named}"""
    found = {}
    for folder, _, files in os.walk(os.path.join(source_root, "src")):
        for name in sorted(files):
            path = os.path.join(folder, name)
            if name.endswith((".cpp", ".h")):
                pattern = IN_CODE
            elif name.endswith(".txt") and os.path.basename(folder) == "data" and "views" in folder:
                pattern = IN_TABLE
            else:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    for image in pattern.findall(line):
                        found.setdefault(image, "%s:%d" % (os.path.relpath(path, source_root), number))
    return found


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    source_root, app_folder = argv[1], argv[2]
    names = named(source_root)
    # The walk must see the names it is meant for, or it checks nothing.
    for expected in ("vdl_icon.png", "rack_icon_blue.png", "unknown_vdl_icon.png", "play_button.png"):
        if expected not in names:
            print("the walk found no mention of %s: it reads the wrong places" % expected)
            return 1
    missing = [(image, where) for image, where in sorted(names.items())
               if image not in WRITTEN and not os.path.isfile(os.path.join(app_folder, "textures", image))]
    for image, where in missing:
        print("textures/%s, named at %s, is not in %s" % (image, where, os.path.join(app_folder, "textures")))
    print("%d image files named, %d missing" % (len(names), len(missing)))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
