#!/usr/bin/env python3
"""Rewrites the scale points of an LV2 plug-in description into the parameters' own units.

The framework's LV2 description gives each list parameter its range in the parameter's own units
(lv2:minimum 0, lv2:maximum 23) but its scale points as positions 0..1 (rdf:value 0.0434783),
while the plug-in reads every value a host sends in its own units. A host offering the list would
therefore send 0.04 for the second choice, which the plug-in takes as the first. This puts each
scale point at minimum + i * (maximum - minimum) / (points - 1), the value the plug-in reads back as
the i-th choice, and fails when a list's points are not the evenly spaced positions it expects.

usage: lv2-plain-scale-points.py path/to/dsp.ttl"""
import re
import sys

path = sys.argv[1]
with open(path, encoding="utf-8") as f:
    text = f.read()

block_re = re.compile(r"(plug:\S+\n\ta lv2:Parameter ;.*?)(?=\n\n|\Z)", re.S)
value_re = re.compile(r"(rdf:value )([-0-9.e+]+)( ;)")


def plain(block):
    if "lv2:scalePoint" not in block:
        return block
    low = float(re.search(r"lv2:minimum ([-0-9.e+]+)", block).group(1))
    high = float(re.search(r"lv2:maximum ([-0-9.e+]+)", block).group(1))
    positions = [float(m.group(2)) for m in value_re.finditer(block)]
    count = len(positions)
    if count < 2:
        return block
    for i, p in enumerate(positions):
        if abs(p - i / (count - 1)) > 1e-4:
            if abs(p - (low + i * (high - low) / (count - 1))) < 1e-4:
                return block   # already in the parameter's units
            sys.exit("%s: unexpected scale point %g at %d of %d" % (path, p, i, count))
    index = iter(range(count))

    def replace(m):
        v = low + next(index) * (high - low) / (count - 1)
        return m.group(1) + ("%d" % round(v) if abs(v - round(v)) < 1e-9 else repr(v)) + m.group(3)

    return value_re.sub(replace, block)


fixed = block_re.sub(lambda m: plain(m.group(1)), text)
if fixed != text:
    with open(path + ".new", "w", encoding="utf-8") as f:
        f.write(fixed)
    import os
    os.replace(path + ".new", path)
