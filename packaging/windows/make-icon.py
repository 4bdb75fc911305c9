#!/usr/bin/env python3
"""Makes amby-control-demo.ico from ../amby-control-demo.svg: the emblem at 256, 48, 32 and 16 pixels,
each stored as a PNG (as Windows Vista and later read icons). Only what that drawing uses is
understood: one path of absolute M, L, A and Z commands, filled even-odd in one colour.
Run it again after the drawing changes: python3 packaging/windows/make-icon.py"""
import math, os, re, struct, sys, zlib

here = os.path.dirname(os.path.abspath(__file__))
svg = open(os.path.join(here, "..", "amby-control-demo.svg"), encoding="utf-8").read()
box = [float(v) for v in re.search(r'viewBox="([^"]+)"', svg).group(1).split()]
path = re.search(r'<path[^>]*\sd="([^"]+)"', svg).group(1)
colour = re.search(r'fill="#([0-9a-fA-F]{6})"', svg).group(1)
rgb = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))


def arc_points(x1, y1, rx, ry, large, sweep, x2, y2):
    """Points along an SVG arc (circles only, as in the drawing), its start left out."""
    if abs(rx - ry) > 1e-9:
        sys.exit("only circular arcs are understood")
    r = rx
    dx, dy = (x1 - x2) / 2, (y1 - y2) / 2
    r = max(r, math.hypot(dx, dy))
    d2 = dx * dx + dy * dy
    f = math.sqrt(max(0.0, (r * r - d2) / d2)) if d2 > 0 else 0.0
    if large == sweep:
        f = -f
    cx, cy = (x1 + x2) / 2 + f * dy, (y1 + y2) / 2 - f * dx
    a1 = math.atan2(y1 - cy, x1 - cx)
    a2 = math.atan2(y2 - cy, x2 - cx)
    delta = a2 - a1
    if sweep and delta < 0:
        delta += 2 * math.pi
    if not sweep and delta > 0:
        delta -= 2 * math.pi
    steps = max(8, int(abs(delta) / (2 * math.pi) * 256))
    return [(cx + r * math.cos(a1 + delta * i / steps), cy + r * math.sin(a1 + delta * i / steps))
            for i in range(1, steps + 1)]


def polygons(d):
    tokens = re.findall(r"[MLAZ]|-?[0-9]*\.?[0-9]+", d)
    result, current, i = [], [], 0
    while i < len(tokens):
        t = tokens[i]
        i += 1
        if t == "M":
            if current:
                result.append(current)
            current = [(float(tokens[i]), float(tokens[i + 1]))]
            i += 2
        elif t == "L":
            current.append((float(tokens[i]), float(tokens[i + 1])))
            i += 2
        elif t == "A":
            rx, ry, _, large, sweep, x, y = (float(v) for v in tokens[i:i + 7])
            i += 7
            current += arc_points(*current[-1], rx, ry, int(large), int(sweep), x, y)
        elif t == "Z":
            result.append(current)
            current = []
        else:
            sys.exit("unexpected path data: " + t)
    if current:
        result.append(current)
    return result


edges = [(p[k], p[(k + 1) % len(p)]) for p in polygons(path) for k in range(len(p))]


def crossings(y):
    """Where the drawing's edges cross the line at height y, left to right."""
    xs = [x1 + (y - y1) * (x2 - x1) / (y2 - y1) for (x1, y1), (x2, y2) in edges if (y1 > y) != (y2 > y)]
    return sorted(xs)


def png(size, samples=4):
    scale = box[2] / size
    coverage = [[0] * size for _ in range(size)]
    for py in range(size):
        for sy in range(samples):
            xs = crossings(box[1] + (py + (sy + 0.5) / samples) * scale)
            # Even-odd: inside between the first and second crossing, the third and fourth, ...
            for left, right in zip(xs[0::2], xs[1::2]):
                for px in range(size):
                    for sx in range(samples):
                        x = box[0] + (px + (sx + 0.5) / samples) * scale
                        if left <= x < right:
                            coverage[py][px] += 1
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            row += bytes(rgb) + bytes([round(255 * coverage[py][px] / (samples * samples))])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


sizes = [256, 48, 32, 16]
images = [png(s) for s in sizes]
header = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
directory = b""
for s, data in zip(sizes, images):
    directory += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(os.path.join(here, "amby-control-demo.ico"), "wb") as out:
    out.write(header + directory + b"".join(images))
