#!/usr/bin/env python3
"""Writes sample.stl and platform.stl beside this script. Lengths are millimetres.

The sample is a reading lamp: its arm overhangs, and its bulb and shade begin as islands in mid-air.
"""

import math
import struct
from pathlib import Path


def loft(rings):
    """The closed surface through rings of equally many points, each counter-clockwise seen from the next."""
    triangles = []
    for lower, upper in zip(rings, rings[1:]):
        for i in range(len(lower)):
            triangles += [(lower[i - 1], lower[i], upper[i]), (lower[i - 1], upper[i], upper[i - 1])]
    for ring in rings[0][::-1], rings[-1]:
        middle = tuple(sum(axis) / len(ring) for axis in zip(*ring))
        triangles += [(middle, ring[i - 1], ring[i]) for i in range(len(ring))]
    return triangles


def angles(count, start=0, end=2 * math.pi):
    return [start + (end - start) * i / count for i in range(count)]


def turned(x, profile):
    """A solid of revolution about an upright axis, from (radius, height) pairs."""
    return loft([[(x + r * math.cos(a), r * math.sin(a), z) for a in angles(48)] for r, z in profile])


def bent_rod(radius, path):
    """A rod along (x, z, lean) stations, where a lean of 0 runs straight up and of pi straight down."""
    return loft([[(x + radius * math.cos(a) * math.cos(lean), radius * math.sin(a),
                   z - radius * math.cos(a) * math.sin(lean)) for a in angles(24)] for x, z, lean in path])


def lamp():
    base = turned(0, [(6, 0), (6.3, 0.3), (6.3, 1.1), (5.9, 1.6), (4, 2.1), (2.5, 2.8), (1.7, 3.8), (1.5, 5)])
    bend = [(8 - 8 * math.cos(a), 16 + 8 * math.sin(a), a) for a in angles(20, 0, math.pi) + [math.pi]]
    arm = bent_rod(1.1, [(0, 4, 0)] + bend)
    bulb = [(2.2 * math.sin(a), 9.6 - 2.2 * math.cos(a)) for a in angles(8, 0.15, 2.2)]
    shade = [(4.6, 10.4), (5.4, 10.4), (5.2, 11.6), (4.6, 13), (3.6, 14.3), (2.4, 15.2), (1.6, 15.7), (1.6, 17)]
    return base + arm + turned(16, bulb + shade)


def platform():
    def outline(inset, z):
        corners = [(24, 13.5), (-24, 13.5), (-24, -13.5), (24, -13.5)]
        return [(x + (4 - inset) * math.cos(a), y + (4 - inset) * math.sin(a), z)
                for quarter, (x, y) in enumerate(corners)
                for a in (math.pi / 2 * (quarter + step / 8) for step in range(9))]

    return loft([outline(0.4, 0), outline(0, 0.4), outline(0, 3.6), outline(0.4, 4), outline(0.5, 4)])


def write_stl(name, triangles):
    with open(Path(__file__).with_name(name), "wb") as file:
        file.write(struct.pack("<80sI", name.encode(), len(triangles)))
        for a, b, c in triangles:
            file.write(struct.pack("<12fH", 0, 0, 0, *a, *b, *c, 0))


write_stl("sample.stl", lamp())
write_stl("platform.stl", platform())
