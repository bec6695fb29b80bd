#!/usr/bin/env python3
"""Rewrites a font's character map so that the digits 0-9 use its tabular figures.

Usage: tabular_digits.py IN.ttf OUT.ttf

The interface draws changing numbers (values, meters, counters) and wants every digit
to have one advance width, so that a number does not shift sideways as it changes.
The text renderer here cannot switch OpenType features on, so the font itself is
changed: U+0030..U+0039 are pointed at the glyphs zero.tf .. nine.tf in every
subtable of the character map. The outlines and everything else stay as they are.
"""
import sys

from fontTools.ttLib import TTFont

TABULAR = ["zero.tf", "one.tf", "two.tf", "three.tf", "four.tf",
           "five.tf", "six.tf", "seven.tf", "eight.tf", "nine.tf"]


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: tabular_digits.py IN.ttf OUT.ttf\n")
        return 2
    source, target = argv[1], argv[2]
    font = TTFont(source)
    glyphs = set(font.getGlyphOrder())
    missing = [name for name in TABULAR if name not in glyphs]
    if missing:
        sys.stderr.write("%s has no tabular digit glyphs: %s\n" % (source, ", ".join(missing)))
        return 1

    widths = {font["hmtx"][name][0] for name in TABULAR}
    if len(widths) != 1:
        sys.stderr.write("%s: the tabular digits differ in width: %s\n" % (source, sorted(widths)))
        return 1

    changed = 0
    for table in font["cmap"].tables:
        if not table.isUnicode():
            continue
        for digit, name in enumerate(TABULAR):
            code = 0x30 + digit
            if code in table.cmap:
                table.cmap[code] = name
                changed += 1
    if changed == 0:
        sys.stderr.write("%s maps no digits\n" % source)
        return 1

    font.save(target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
