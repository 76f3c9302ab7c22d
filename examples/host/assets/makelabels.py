#!/usr/bin/env python3
"""Draws side-labels.png and height-labels.png, the two images that a host lends to the 3D view, beside this script.

Each holds its labels one below the other as an 8-bit distance field: the value 0.5 is the edge of a stroke, so the text
stays sharp at any zoom. The letters are round-ended strokes, whose distance field is simply the distance to a line.
"""
import math
import pathlib
import struct
import zlib

EDGE_TEXELS = 8  # the field falls from 1 to 0 over this distance
STROKE = 0.15  # like every length of the font, in letter heights
LETTER_GAP = 0.34


def arc(x, y, radius_x, radius_y, start, end):
    """Points of an ellipse about (x, y) between two angles in degrees."""
    angles = (math.radians(start + (end - start) * step / 24) for step in range(25))
    return [(x + radius_x * math.cos(angle), y + radius_y * math.sin(angle)) for angle in angles]


# Every glyph is a list of polylines that start at x = 0 and stand on y = 0.
FONT = {
    "A": [[(0, 0), (0.38, 1), (0.76, 0)], [(0.12, 0.3), (0.64, 0.3)]],
    "B": [[(0, 0), (0, 1)] + arc(0.32, 0.765, 0.25, 0.235, 90, -90) + [(0, 0.53)],
          arc(0.34, 0.265, 0.28, 0.265, 90, -90) + [(0, 0)]],
    "C": [arc(0.44, 0.5, 0.44, 0.5, 48, 312)],
    "E": [[(0.56, 1), (0, 1), (0, 0), (0.56, 0)], [(0, 0.52), (0.46, 0.52)]],
    "F": [[(0.56, 1), (0, 1), (0, 0)], [(0, 0.52), (0.46, 0.52)]],
    "G": [arc(0.44, 0.5, 0.44, 0.5, 48, 320) + [(0.78, 0.46), (0.46, 0.46)]],
    "H": [[(0, 0), (0, 1)], [(0.68, 0), (0.68, 1)], [(0, 0.52), (0.68, 0.52)]],
    "I": [[(0, 0), (0, 1)]],
    "K": [[(0, 0), (0, 1)], [(0.62, 1), (0, 0.36)], [(0.22, 0.58), (0.66, 0)]],
    "L": [[(0, 1), (0, 0), (0.54, 0)]],
    "N": [[(0, 0), (0, 1), (0.7, 0), (0.7, 1)]],
    "O": [arc(0.43, 0.5, 0.43, 0.5, 0, 360)],
    "R": [[(0, 0), (0, 1)] + arc(0.32, 0.73, 0.28, 0.27, 90, -90) + [(0, 0.46)], [(0.32, 0.46), (0.64, 0)]],
    "T": [[(0, 1), (0.72, 1)], [(0.36, 1), (0.36, 0)]],
    "0": [arc(0.3, 0.68, 0.3, 0.32, 0, 180) + arc(0.3, 0.32, 0.3, 0.32, 180, 360) + [(0.6, 0.68)]],
    "1": [[(0, 0.78), (0.28, 1), (0.28, 0)]],
    "2": [arc(0.29, 0.72, 0.28, 0.28, 165, -38) + [(0, 0), (0.6, 0)]],
    "3": [arc(0.28, 0.765, 0.27, 0.235, 155, -90), arc(0.29, 0.265, 0.3, 0.265, 90, -160)],
    "4": [[(0.48, 0), (0.48, 1), (0, 0.28), (0.64, 0.28)]],
    "5": [[(0.54, 1), (0.1, 1)] + arc(0.27, 0.32, 0.32, 0.32, 132, -148)],
    "6": [arc(0.3, 0.31, 0.3, 0.31, 0, 360), [(0.04, 0.46), (0.38, 1)]],
    "7": [[(0, 1), (0.6, 1), (0.18, 0)]],
    "8": [arc(0.3, 0.77, 0.25, 0.23, 0, 360), arc(0.3, 0.27, 0.3, 0.27, 0, 360)],
}


def typeset(text):
    """The line segments of a text, centred on the origin."""
    segments, pen = [], 0
    for character in text:
        for line in FONT[character]:
            points = [(pen + x, y - 0.5) for x, y in line]
            segments += zip(points, points[1:])
        pen += max(x for line in FONT[character] for x, _ in line) + LETTER_GAP
    middle = (pen - LETTER_GAP) / 2
    return [[(x - middle, y) for x, y in segment] for segment in segments]


def distance_to_segment(x, y, start, end):
    dx, dy = end[0] - start[0], end[1] - start[1]
    along = ((x - start[0]) * dx + (y - start[1]) * dy) / (dx * dx + dy * dy or 1)
    along = min(max(along, 0), 1)
    return math.hypot(x - start[0] - along * dx, y - start[1] - along * dy)


def draw_band(text, width, height, letter_height):
    rows = [bytearray(width) for _ in range(height)]
    radius = STROKE * letter_height / 2
    reach = radius + EDGE_TEXELS / 2
    for segment in typeset(text):
        start, end = ((width / 2 + x * letter_height, height / 2 - y * letter_height) for x, y in segment)
        for y in range(int(min(start[1], end[1]) - reach), math.ceil(max(start[1], end[1]) + reach)):
            for x in range(int(min(start[0], end[0]) - reach), math.ceil(max(start[0], end[0]) + reach)):
                value = 0.5 + (radius - distance_to_segment(x + 0.5, y + 0.5, start, end)) / EDGE_TEXELS
                rows[y][x] = max(rows[y][x], round(255 * min(value, 1)))
    return rows


def write_png(name, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 0, 0, 0, 0)
    pixels = zlib.compress(b"".join(b"\0" + row for row in rows), 9)
    pathlib.Path(__file__).with_name(name).write_bytes(
        b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b""))


def write_labels(name, texts, width, band_height, letter_height):
    write_png(name, [row for text in texts for row in draw_band(text, width, band_height, letter_height)])


# The view shows these on the platform's sides at -y, +y, -x and +x; loading mirrors y, so an STL file's front is +y.
write_labels("side-labels.png", ["BACK", "FRONT", "LEFT", "RIGHT"], 1024, 256, 128)
write_labels("height-labels.png", [str(height) for height in range(0, 90, 10)], 256, 92, 68)
