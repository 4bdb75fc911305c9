#!/usr/bin/env python3
"""Rewrites the scale points of an LV2 plug-in description into the parameters' own units.

The framework's LV2 description gives each list parameter its range in the parameter's own units
(lv2:minimum 0, lv2:maximum 23) but its scale points as positions 0..1 (rdf:value 0.0434783),
while the plug-in reads every value a host sends in its own units. A host offering the list would
therefore send 0.04 for the second choice, which the plug-in takes as the first. This puts each
scale point at minimum + i * (maximum - minimum) / (points - 1), the value the plug-in reads back as
the i-th choice.

The list parameters to rewrite are named on the command line (the build passes the same list that
a test checks against the plug-in's parameter layout). The file is written only when every one of
them was found as a list and no other parameter has points outside 0..1; otherwise the file is left
as it is and the status is 1, so that a changed layout of the description fails the build instead
of leaving the points at 0..1.

usage: lv2-plain-scale-points.py path/to/dsp.ttl LIST_ID[;LIST_ID...] [LIST_ID...]"""
import os
import re
import sys

BLOCK_RE = re.compile(r"plug:(\S+)\n\ta lv2:Parameter ;.*?(?=\n\n|\Z)", re.S)
VALUE_RE = re.compile(r"(rdf:value )([-0-9.e+]+)( ;)")


class Bad(Exception):
    pass


def number(block, name, ident):
    m = re.search(r"lv2:%s ([-0-9.e+]+)" % name, block)
    if not m:
        raise Bad("plug:%s: no lv2:%s" % (ident, name))
    return float(m.group(1))


def plain(ident, block, expected, done):
    """The block with its points in the parameter's units; records an expected list in done."""
    if "lv2:scalePoint" not in block:
        return block
    low, high = number(block, "minimum", ident), number(block, "maximum", ident)
    positions = [float(m.group(2)) for m in VALUE_RE.finditer(block)]
    count = len(positions)
    if count < 2:
        raise Bad("plug:%s: %d scale points" % (ident, count))
    units = [low + i * (high - low) / (count - 1) for i in range(count)]

    if ident not in expected:
        # Toggles have points too: 0 and 1 over 0..1, the same in either scale.
        if (low, high) == (0.0, 1.0):
            return block
        raise Bad("plug:%s has %d scale points over %g..%g but is not a list parameter the build "
                  "expects" % (ident, count, low, high))

    if all(abs(p - u) < 1e-4 for p, u in zip(positions, units)):
        done.add(ident)   # already in the parameter's units
        return block
    for i, p in enumerate(positions):
        if abs(p - i / (count - 1)) > 1e-4:
            raise Bad("plug:%s: unexpected scale point %g at %d of %d" % (ident, p, i, count))

    index = iter(units)

    def replace(m):
        v = next(index)
        return m.group(1) + ("%d" % round(v) if abs(v - round(v)) < 1e-9 else repr(v)) + m.group(3)

    done.add(ident)
    return VALUE_RE.sub(replace, block)


def rewrite(text, expected):
    """The rewritten text; raises Bad unless exactly the expected lists were found."""
    done = set()
    fixed = BLOCK_RE.sub(lambda m: plain(m.group(1), m.group(0), expected, done), text)
    missing = sorted(expected - done)
    if missing:
        raise Bad("list parameters not found with scale points: %s (found: %s)"
                  % (", ".join(missing), ", ".join(sorted(done)) or "none"))
    return fixed


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    path = argv[1]
    expected = {ident for arg in argv[2:] for ident in arg.split(";") if ident}
    if not expected:
        sys.exit("%s: no list parameters named" % path)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    try:
        fixed = rewrite(text, expected)
    except Bad as e:
        sys.exit("%s: %s" % (path, e))
    if fixed != text:
        with open(path + ".new", "w", encoding="utf-8") as f:
            f.write(fixed)
        os.replace(path + ".new", path)


if __name__ == "__main__":
    main(sys.argv)
