#!/usr/bin/env python3
"""Draws the Tavo Vivor logo picture: the wordmark "TAVO VIVOR" in the display face.

Usage: make_logo.py DISPLAY_FACE.ttf OUT.png

The picture is 4178 x 896 pixels, 8-bit RGB without alpha, the letters white on the
red 0xB9031A. The interface never shows the picture as it is: it turns it into a
coverage mask (white = 255, red = 0) and fills that with the theme's ink colour, so
the letters must be pure white on pure red with anti-aliased edges between the two.
"""
import sys

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 4178, 896
BACKGROUND = (0xB9, 0x03, 0x1A)
INK = (0xFF, 0xFF, 0xFF)
TEXT = "TAVO VIVOR"
# Room left free around the letters, in pixels.
MARGIN_X, MARGIN_Y = 40, 150


def fitted_font(path):
    """The largest size of the face at which the wordmark fits inside the margins."""
    low, high = 8, HEIGHT * 2
    while high - low > 1:
        size = (low + high) // 2
        left, top, right, bottom = ImageFont.truetype(path, size).getbbox(TEXT)
        if right - left <= WIDTH - 2 * MARGIN_X and bottom - top <= HEIGHT - 2 * MARGIN_Y:
            low = size
        else:
            high = size
    return ImageFont.truetype(path, low)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: make_logo.py DISPLAY_FACE.ttf OUT.png\n")
        return 2
    font = fitted_font(argv[1])
    image = Image.new("RGB", (WIDTH, HEIGHT), BACKGROUND)
    draw = ImageDraw.Draw(image)
    left, top, right, bottom = draw.textbbox((0, 0), TEXT, font=font)
    x = (WIDTH - (right - left)) // 2 - left
    y = (HEIGHT - (bottom - top)) // 2 - top
    draw.text((x, y), TEXT, font=font, fill=INK)
    image.save(argv[2], format="PNG")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
