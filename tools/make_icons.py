#!/usr/bin/env python3
"""Draws the program's pictures: the result window's button icons (16 x 16
PNG, normal and disabled), the directory picker's folder and drive pictures
(16 x 16 PNG) and the program's icon (PNG at the sizes of the icon theme).

Every picture is pixel art written out below, one string per row, one letter
per pixel. The disabled form of each is made from its normal form: grey,
lighter, with a white relief one pixel to the lower right, as disabled
pictures on buttons look; the picker's pictures have no disabled form. Only
the standard library is used.

    tools/make_icons.py                  writes src/gui/resources/icons/*.png
                                         and data/icons/SIZExSIZE/deltrove.png
    tools/make_icons.py --sheet out.png  also writes an enlarged contact sheet
"""

import argparse
import os
import struct
import sys
import zlib

SIZE = 16

# Letter -> (red, green, blue); '.' is transparent.
COLOURS = {
    "k": (24, 24, 32),       # outline
    "K": (72, 72, 80),       # dark grey
    "g": (128, 128, 136),    # grey (text lines)
    "l": (192, 192, 196),    # light grey
    "L": (228, 228, 232),    # lighter grey
    "w": (255, 255, 255),    # white
    "B": (40, 84, 168),      # blue body
    "b": (20, 44, 120),      # dark blue (title bars)
    "h": (48, 104, 208),     # selection blue
    "r": (214, 36, 36),      # red
    "e": (40, 176, 64),      # green lamp
    "y": (244, 204, 84),     # folder yellow
    "Y": (196, 148, 36),     # folder shade
    "o": (252, 232, 156),    # folder light
    "c": (150, 196, 236),    # disc shine
    "m": (200, 120, 220),    # disc shine, violet
}

SAVE = [
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kBkLLLLLLLkBBk.",
    ".kBkLLLLkkLkBBk.",
    ".kBkLLLLkkLkBBk.",
    ".kBkLLLLkkLkBBk.",
    ".kBkkkkkkkkkBBk.",
    ".kBBBBBBBBBBBBk.",
    ".kBwwwwwwwwwwBk.",
    ".kBwggggggggwBk.",
    ".kBwwwwwwwwwwBk.",
    ".kBwggggggggwBk.",
    ".kBwwwwwwwwwwBk.",
    ".kBwwwwwwwwwwBk.",
    ".kkkkkkkkkkkkkk.",
    "................",
]

PRINT = [
    "................",
    "....kkkkkkkk....",
    "....kwwwwwwk....",
    "....kwggggwk....",
    "....kwwwwwwk....",
    "..kkkkkkkkkkkk..",
    ".kLLLLLLLLLLLLk.",
    ".kLLLLLLLLLLeLk.",
    ".kllllllllllllk.",
    ".kgggkkkkkkgggk.",
    ".kkkkwwwwwwkkkk.",
    "....kwggggwk....",
    "....kwwwwwwk....",
    "....kwggggwk....",
    "....kkkkkkkk....",
    "................",
]

MARK_ALL = [
    "................",
    "..kkkkkkkkkkkk..",
    "..kwwwwwwwwwwk..",
    "..kwhhhhhhhhwk..",
    "..kwhwwwwwwhwk..",
    "..kwhhhhhhhhwk..",
    "..kwhwwwwwhhwk..",
    "..kwhhhhhhhhwk..",
    "..kwhwwwwwwhwk..",
    "..kwhhhhhhhhwk..",
    "..kwhwwwwhhhwk..",
    "..kwhhhhhhhhwk..",
    "..kwhwwwwwwhwk..",
    "..kwhhhhhhhhwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
]

COPY = [
    "................",
    ".kkkkkkkk.......",
    ".kwwwwwwk.......",
    ".kwggggwk.......",
    ".kwwwwwwk.......",
    ".kwgggkkkkkkkk..",
    ".kwwwwkwwwwwwk..",
    ".kwgggkwKKKKwk..",
    ".kwwwwkwwwwwwk..",
    ".kwgggkwKKKKwk..",
    ".kkkkkkwwwwwwk..",
    "......kwKKKKwk..",
    "......kwwwwwwk..",
    "......kwKKKwwk..",
    "......kwwwwwwk..",
    "......kkkkkkkk..",
]

MAXIMIZE = [
    "kkkkk......kkkkk",
    "kBBk........kBBk",
    "kBk..........kBk",
    "kk..kkkkkkkk..kk",
    "k...kwwwwwwk...k",
    "....kwggggwk....",
    "....kwwwwwwk....",
    "....kwggggwk....",
    "....kwwwwwwk....",
    "....kwggggwk....",
    "....kwwwwwwk....",
    "k...kwggggwk...k",
    "kk..kkkkkkkk..kk",
    "kBk..........kBk",
    "kBBk........kBBk",
    "kkkkk......kkkkk",
]

ABORT = [
    "................",
    ".....kkkkkk.....",
    "....krrrrrrk....",
    "...krrrrrrrrk...",
    "..krrwrrrrwrrk..",
    ".krrwwwrrwwwrrk.",
    ".krrrwwwwwwrrrk.",
    ".krrrrwwwwrrrrk.",
    ".krrrrwwwwrrrrk.",
    ".krrrwwwwwwrrrk.",
    ".krrwwwrrwwwrrk.",
    "..krrwrrrrwrrk..",
    "...krrrrrrrrk...",
    "....krrrrrrk....",
    ".....kkkkkk.....",
    "................",
]

# The window buttons: a small window with its position 1..9 in it.
WINDOW = [
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kbbbbbbbbbbwbk.",
    ".kbbbbbbbbbbbbk.",
    ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.",
    ".kkkkkkkkkkkkkk.",
    "................",
]
DIGIT_LEFT, DIGIT_TOP = 5, 6

DIGITS = {
    1: ["..k..", ".kk..", "k.k..", "..k..", "..k..", "..k..", "kkkkk"],
    2: [".kkk.", "k...k", "....k", "...k.", "..k..", ".k...", "kkkkk"],
    3: ["kkkkk", "...k.", "..k..", "...k.", "....k", "k...k", ".kkk."],
    4: ["...k.", "..kk.", ".k.k.", "k..k.", "kkkkk", "...k.", "...k."],
    5: ["kkkkk", "k....", "kkkk.", "....k", "....k", "k...k", ".kkk."],
    6: ["..kk.", ".k...", "k....", "kkkk.", "k...k", "k...k", ".kkk."],
    7: ["kkkkk", "....k", "...k.", "..k..", ".k...", ".k...", ".k..."],
    8: [".kkk.", "k...k", "k...k", ".kkk.", "k...k", "k...k", ".kkk."],
    9: [".kkk.", "k...k", "k...k", ".kkkk", "....k", "...k.", ".kk.."],
}

# The directory picker: open folders of the chain, closed subfolders, and the
# drives by kind (removable, fixed, network, CD-ROM).
FOLDER_OPEN = [
    "................",
    "................",
    ".kkkk...........",
    "kYYYYk..........",
    "kYYYYYkkkkkkk...",
    "kYYYYYYYYYYYYk..",
    "kYYkkkkkkkkkkkkk",
    "kYkoooooooooooyk",
    "kYkooooooooooyk.",
    "kkoyyyyyyyyyyyk.",
    "kkoyyyyyyyyyyk..",
    "kkyyyyyyyyyyyk..",
    "kkyyyyyyyyyyk...",
    "kkkkkkkkkkkkk...",
    "................",
    "................",
]

FOLDER_CLOSED = [
    "................",
    "................",
    "..kkkk..........",
    ".kooook.........",
    "kooooookkkkkkkk.",
    "kyyyyyyyyyyyyyYk",
    "kyoooooooooooyYk",
    "kyoyyyyyyyyyyyYk",
    "kyoyyyyyyyyyyyYk",
    "kyoyyyyyyyyyyyYk",
    "kyoyyyyyyyyyyyYk",
    "kyoyyyyyyyyyyyYk",
    "kYYYYYYYYYYYYYYk",
    ".kkkkkkkkkkkkkk.",
    "................",
    "................",
]

DRIVE_REMOVABLE = [
    "................",
    "....kkkkkkkk....",
    "....kLLLLLLk....",
    "....kLkkkkLk....",
    "....kLkkkkLk....",
    ".kkkkkkkkkkkkkk.",
    ".kBBBBBBBBBBBBk.",
    ".kBwwwwwwwwwwBk.",
    ".kBwggggggggwBk.",
    ".kBwwwwwwwwwwBk.",
    ".kBwggggggwwwBk.",
    ".kBwwwwwwwwwwBk.",
    ".kBBBBBBBBBBBBk.",
    ".kBBBBBBBBBBeBk.",
    ".kkkkkkkkkkkkkk.",
    "................",
]

DRIVE_FIXED = [
    "................",
    "................",
    "................",
    "................",
    "..kkkkkkkkkkkk..",
    ".kLLLLLLLLLLLLk.",
    "kLwwwwwwwwwwwwLk",
    "klllllllllllllLk",
    "kKKKKKKKKKKKKKKk",
    "kllllllllllllllk",
    "klgglgglllllelKk",
    "kllllllllllllllk",
    "kkkkkkkkkkkkkkkk",
    "................",
    "................",
    "................",
]

DRIVE_NETWORK = [
    "................",
    "..kkkkkkkkkkkk..",
    ".kLLLLLLLLLLLLk.",
    "kLwwwwwwwwwwwwLk",
    "kKKKKKKKKKKKKKKk",
    "klgglgglllllelKk",
    "kkkkkkkkkkkkkkkk",
    ".......kk.......",
    ".......kk.......",
    ".......kk.......",
    "kkkkkkkkkkkkkkkk",
    "................",
    "...kkkk..kkkk...",
    "...kBBk..kBBk...",
    "...kkkk..kkkk...",
    "................",
]

DRIVE_CDROM = [
    "................",
    ".....kkkkkk.....",
    "...kkllcclLkk...",
    "..klllcclLLLLk..",
    ".klllcclLLLLLLk.",
    ".kmmlcclLLLLLLk.",
    "kLmmmllkkkLLLLLk",
    "kLLmmlk..klLLLLk",
    "kLLLLlk..klLLLLk",
    "kLLLLLkkkklmmlLk",
    ".kLLLLLLlllmmmk.",
    ".kLLLLLLLcclmmk.",
    "..kLLLLLLccllk..",
    "...kkLLLlcckk...",
    ".....kkkkkk.....",
    "................",
]

# The picker's pictures by file name, in the order of their resource numbers
# 1129 to 1134.
PICKER = [("folder_open", FOLDER_OPEN), ("folder_closed", FOLDER_CLOSED),
          ("drive_removable", DRIVE_REMOVABLE), ("drive_fixed", DRIVE_FIXED),
          ("drive_network", DRIVE_NETWORK), ("drive_cdrom", DRIVE_CDROM)]


def window_with_digit(digit):
    rows = [list(row) for row in WINDOW]
    for y, line in enumerate(DIGITS[digit]):
        for x, letter in enumerate(line):
            if letter != ".":
                rows[DIGIT_TOP + y][DIGIT_LEFT + x] = letter
    return ["".join(row) for row in rows]


def to_pixels(art, name):
    if len(art) != SIZE or any(len(row) != SIZE for row in art):
        sys.exit(f"{name}: the picture is not {SIZE} x {SIZE}")
    pixels = []
    for row in art:
        for letter in row:
            if letter == ".":
                pixels.append((0, 0, 0, 0))
            elif letter in COLOURS:
                pixels.append(COLOURS[letter] + (255,))
            else:
                sys.exit(f"{name}: unknown colour letter {letter!r}")
    return pixels


def disabled(pixels):
    """Grey and lighter, with a white relief where the shape ends to the lower right."""
    out = []
    for y in range(SIZE):
        for x in range(SIZE):
            r, g, b, a = pixels[y * SIZE + x]
            if a:
                lum = (299 * r + 587 * g + 114 * b) // 1000
                grey = 128 + lum * 112 // 255
                out.append((grey, grey, grey, 255))
            elif x > 0 and y > 0 and pixels[(y - 1) * SIZE + x - 1][3]:
                out.append((255, 255, 255, 255))
            else:
                out.append((0, 0, 0, 0))
    return out


def png(width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # no filter
        for x in range(width):
            raw.extend(pixels[y * width + x])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def icons():
    """(file name, pixels) of every icon, in the order of the buttons."""
    tools = [("save", SAVE), ("print", PRINT), ("mark_all", MARK_ALL),
             ("copy", COPY), ("maximize", MAXIMIZE), ("abort", ABORT)]
    tools += [(f"window_{k}", window_with_digit(k)) for k in range(1, 10)]
    result = []
    for name, art in tools:
        normal = to_pixels(art, name)
        result.append((f"{name}.png", normal))
        result.append((f"{name}_disabled.png", disabled(normal)))
    for name, art in PICKER:
        result.append((f"{name}.png", to_pixels(art, name)))
    return result


# The program's icon: a text page with one line marked as a hit, under a
# magnifying glass. Drawn from shapes in a unit square at every size of the
# icon theme, each pixel sampled APP_SAMPLES x APP_SAMPLES times for smooth
# edges. Each shape is (kind, parameters, (red, green, blue, alpha)), painted
# in this order.
APP_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
APP_SAMPLES = 4

PAGE_TEXT_LINES = [(0.27, 0.20, 0.58), (0.27, 0.30, 0.52), (0.27, 0.50, 0.56),
                   (0.27, 0.60, 0.44), (0.27, 0.70, 0.54)]


def app_icon_shapes():
    outline = COLOURS["k"] + (255,)
    shapes = [
        ("rect", (0.14, 0.06, 0.70, 0.90, 0.05), outline),
        ("rect", (0.17, 0.09, 0.67, 0.87, 0.03), COLOURS["w"] + (255,)),
    ]
    for left, top, right in PAGE_TEXT_LINES:
        shapes.append(("rect", (left, top, right, top + 0.045, 0.0), COLOURS["g"] + (255,)))
    # The hit: its line on the selection colour.
    shapes.append(("rect", (0.22, 0.37, 0.62, 0.45, 0.015), (250, 196, 40, 255)))
    shapes.append(("rect", (0.27, 0.39, 0.57, 0.43, 0.0), COLOURS["k"] + (255,)))
    # The glass: handle, dark rim, blue ring, then a light lens over the page.
    shapes += [
        ("segment", (0.74, 0.76, 0.92, 0.93, 0.075), outline),
        ("segment", (0.74, 0.76, 0.92, 0.93, 0.05), COLOURS["b"] + (255,)),
        ("ring", (0.60, 0.60, 0.26, 0.17), outline),
        ("ring", (0.60, 0.60, 0.245, 0.185), COLOURS["B"] + (255,)),
        ("disc", (0.60, 0.60, 0.17), (196, 224, 255, 96)),
        ("disc", (0.55, 0.53, 0.06), (255, 255, 255, 110)),
    ]
    return shapes


def covers(kind, p, x, y):
    if kind == "disc":
        cx, cy, r = p
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "ring":
        cx, cy, outer, inner = p
        return inner * inner < (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer
    if kind == "segment":
        x0, y0, x1, y1, half = p
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= half * half
    left, top, right, bottom, r = p  # a rectangle with rounded corners
    if not (left <= x <= right and top <= y <= bottom):
        return False
    nx = min(max(x, left + r), right - r)
    ny = min(max(y, top + r), bottom - r)
    return (x - nx) ** 2 + (y - ny) ** 2 <= r * r


def bounds(kind, p):
    if kind in ("disc", "ring"):
        return p[0] - p[2], p[1] - p[2], p[0] + p[2], p[1] + p[2]
    if kind == "segment":
        return (min(p[0], p[2]) - p[4], min(p[1], p[3]) - p[4],
                max(p[0], p[2]) + p[4], max(p[1], p[3]) + p[4])
    return p[:4]


def app_icon(size):
    """The pixels of the program's icon at size x size, straight (not premultiplied) RGBA."""
    shapes = [(kind, p, colour, bounds(kind, p)) for kind, p, colour in app_icon_shapes()]
    n = APP_SAMPLES
    pixels = []
    for py in range(size):
        for px in range(size):
            x0, y0, x1, y1 = px / size, py / size, (px + 1) / size, (py + 1) / size
            near = [s for s in shapes if s[3][0] <= x1 and s[3][2] >= x0 and
                    s[3][1] <= y1 and s[3][3] >= y0]
            total = [0.0, 0.0, 0.0, 0.0]  # premultiplied sums
            for sy in range(n):
                y = (py + (sy + 0.5) / n) / size
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size
                    r = g = b = a = 0.0  # premultiplied, painted over
                    for kind, p, (cr, cg, cb, ca), _ in near:
                        if covers(kind, p, x, y):
                            alpha = ca / 255
                            r, g, b = (cr * alpha + r * (1 - alpha), cg * alpha + g * (1 - alpha),
                                       cb * alpha + b * (1 - alpha))
                            a = alpha + a * (1 - alpha)
                    total[0] += r
                    total[1] += g
                    total[2] += b
                    total[3] += a
            a = total[3] / (n * n)
            if a <= 0:
                pixels.append((0, 0, 0, 0))
                continue
            pixels.append(tuple(min(255, round(c / (n * n) / a)) for c in total[:3]) +
                          (round(a * 255),))
    return pixels


def contact_sheet(path, entries, scale=6):
    """Normal forms above disabled ones, on button grey and on white."""
    cell = SIZE * scale + 8
    pairs = []  # each picture with its disabled form, where it has one
    for entry in entries:
        if entry[0].endswith("_disabled.png"):
            pairs[-1].append(entry)
        else:
            pairs.append([entry])
    width, height = cell * len(pairs), cell * 4
    backgrounds = [(212, 208, 200), (212, 208, 200), (255, 255, 255), (255, 255, 255)]
    pixels = []
    for y in range(height):
        band = y // cell
        for x in range(width):
            column, inner_x, inner_y = x // cell, x % cell - 4, y % cell - 4
            colour = backgrounds[band]
            if 0 <= inner_x < SIZE * scale and 0 <= inner_y < SIZE * scale:
                icon = pairs[column][band % 2 % len(pairs[column])][1]
                r, g, b, a = icon[(inner_y // scale) * SIZE + inner_x // scale]
                if a:
                    colour = (r, g, b)
            pixels.append(colour + (255,))
    with open(path, "wb") as out:
        out.write(png(width, height, pixels))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "src", "gui", "resources", "icons"))
    parser.add_argument("--app-out", default=os.path.join(here, "..", "data", "icons"),
                        help="where the program's icon goes, one SIZExSIZE folder per size")
    parser.add_argument("--sheet", help="also write an enlarged contact sheet to this file")
    args = parser.parse_args()
    entries = icons()
    os.makedirs(args.out, exist_ok=True)
    for name, pixels in entries:
        with open(os.path.join(args.out, name), "wb") as out:
            out.write(png(SIZE, SIZE, pixels))
    for size in APP_ICON_SIZES:
        folder = os.path.join(args.app_out, f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "deltrove.png"), "wb") as out:
            out.write(png(size, size, app_icon(size)))
    if args.sheet:
        contact_sheet(args.sheet, entries)


if __name__ == "__main__":
    main()
