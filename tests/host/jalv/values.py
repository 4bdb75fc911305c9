#!/usr/bin/env python3
"""The values an LV2 host must hear from the plug-in, and whether it heard them.

usage: values.py defaults DSP_TTL            the plug-in's writable parameters with their defaults
       values.py state DSP_TTL DIR           writes DIR as a host saves the plug-in's state (its
                                             manifest.ttl and state.ttl), with other values for two
                                             parameters in three and the defaults for the rest, and
                                             prints those values
       values.py heard DUMP EXPECTED         compares what a host printed of the plug-in's messages
                                             (jalv's --dump) with what `defaults` or `state` printed

The parameters are the plug-in's patch:writable properties, as its description (dsp.ttl) names them.
Expected values are lines "URI<TAB>label<TAB>value<TAB>range". A host hears a value from a patch:Set
the plug-in sends on its output port; the last one for each property counts. `heard` exits 1 when a
property was not heard or was heard with another value than the plug-in holds."""
import os
import re
import struct
import sys

PLUGIN_MAGIC = b"VC2!"
FRAMEWORK_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def fail(reason):
    print("values: " + reason, file=sys.stderr)
    sys.exit(2)


def number(text):
    return float(text.strip().rstrip(";").strip())


def parameters(dsp_ttl):
    """The writable properties in the description's order: URI, label, default, minimum, maximum and
    the scale points of a list (None for a continuous one)."""
    with open(dsp_ttl, encoding="utf-8") as f:
        text = f.read()
    prefix = re.search(r"^@prefix plug:\s*<([^>]*)>", text, re.M)
    writable = re.search(r"patch:writable\s+(.*?);", text, re.S)
    if not prefix or not writable:
        fail("%s names no writable parameters" % dsp_ttl)
    names = [n.strip()[len("plug:"):] for n in writable.group(1).split(",")]
    blocks = {m.group(1): m.group(2) for m in re.finditer(r"^plug:(\w+)\n(.*?)\s\.\n", text, re.M | re.S)}
    result = []
    for name in names:
        block = blocks.get(name)
        if block is None:
            fail("the description does not describe plug:%s" % name)
        head = block.split("lv2:scalePoint")[0]
        field = lambda key: re.search(r"%s\s+([^;\n]+)" % key, head)
        label, default, lower, upper = (field(k) for k in ("rdfs:label", "lv2:default", "lv2:minimum", "lv2:maximum"))
        if not (label and default and lower and upper):
            fail("plug:%s has no label, default, minimum or maximum" % name)
        points = None
        if "lv2:enumeration" in head:
            points = sorted(number(v) for v in re.findall(r"rdf:value\s+([-\d.e]+)", block))
            if len(points) < 2:
                fail("plug:%s is a list of fewer than two values" % name)
        result.append((prefix.group(1) + name, label.group(1).strip().strip('"'), number(default.group(1)),
                       number(lower.group(1)), number(upper.group(1)), points))
    return result


def print_expected(rows):
    for uri, label, value, lower, upper in rows:
        print("%s\t%s\t%.9g\t%.9g" % (uri, label, value, upper - lower))


def other_value(i, default, lower, upper, points):
    """A value of the parameter other than its default, on a grid that any step of the range keeps."""
    if points:
        at = points.index(default) if default in points else 0
        return points[(at + 1 + i % (len(points) - 1)) % len(points)]
    for fraction in ((0.25, 0.75) if i % 2 else (0.75, 0.25)):
        value = lower + fraction * (upper - lower)
        if value != default:
            return value
    fail("no value other than the default in %g..%g" % (lower, upper))


def framework_base64(blob):
    """The framework's MemoryBlock text: the length, a dot, six bits per character, least
    significant bits first."""
    bits = int.from_bytes(blob, "little")
    chars = (len(blob) * 8 + 5) // 6
    return "%d.%s" % (len(blob), "".join(FRAMEWORK_BASE64[(bits >> (6 * i)) & 63] for i in range(chars)))


def write_state(directory, plugin_uri, values):
    """The plug-in's state as it writes it (its parameter tree as XML in the framework's binary block)
    in a state folder as LV2 hosts save one."""
    params = "".join('<PARAM id="%s" value="%.9g"/>' % (uri.rsplit(":", 1)[1], v) for uri, v in values)
    xml = ('<?xml version="1.0" encoding="UTF-8"?>\n<PARAMETERS accentHue="0.25" stateVersion="1" ampSynced="0" '
           'soundName="Host check">%s</PARAMETERS>' % params).encode("utf-8") + b"\0"
    blob = PLUGIN_MAGIC + struct.pack("<I", len(xml) - 1) + xml
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "manifest.ttl"), "w", encoding="utf-8") as f:
        f.write("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
                "<state.ttl>\n\ta pset:Preset ;\n\tlv2:appliesTo <%s> ;\n\trdfs:seeAlso <state.ttl> .\n" % plugin_uri)
    with open(os.path.join(directory, "state.ttl"), "w", encoding="utf-8") as f:
        f.write("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <%s> ;\n\tstate:state [\n"
                "\t\t<%s:StateString> \"%s\"\n\t] .\n" % (plugin_uri, plugin_uri, framework_base64(blob)))


def heard_values(dump):
    """The last value of each property in the plug-in's patch:Set messages to the host."""
    with open(dump, encoding="utf-8", errors="replace") as f:
        text = re.sub(r"\x1b\[[0-9;]*m", "", f.read())
    heard = {}
    for message in re.split(r"^## ", text, flags=re.M):
        if not message.startswith("Plugin => UI") or not re.search(r"\ba patch:Set\b", message):
            continue
        prop = re.search(r"patch:property\s+<([^>]+)>", message)
        value = re.search(r'patch:value\s+"?([-+\d.eE]+|nan|inf)"?(\^\^\S+)?', message)
        if prop and value:
            heard[prop.group(1)] = float(value.group(1))
    return heard


def compare(dump, expected_file):
    heard = heard_values(dump)
    problems = 0
    count = 0
    with open(expected_file, encoding="utf-8") as f:
        for line in f:
            uri, label, value, span = line.rstrip("\n").split("\t")
            count += 1
            want = float(value)
            if uri not in heard:
                print("FAIL: the host heard no value of \"%s\" (the plug-in holds %g)" % (label, want))
                problems += 1
            elif not abs(heard[uri] - want) <= max(1e-5, 1e-5 * float(span)):
                print("FAIL: the host heard %g for \"%s\", the plug-in holds %g" % (heard[uri], label, want))
                problems += 1
    if count == 0:
        fail("no expected values in %s" % expected_file)
    if problems:
        print("   %d of %d values heard as the plug-in holds them" % (count - problems, count))
        sys.exit(1)
    print("   the host heard all %d values as the plug-in holds them" % count)


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "defaults":
        print_expected((p[0], p[1], p[2], p[3], p[4]) for p in parameters(args[1]))
    elif len(args) == 3 and args[0] == "state":
        params = parameters(args[1])
        rows = []
        for i, (uri, label, default, lower, upper, points) in enumerate(params):
            value = default if i % 3 == 0 else other_value(i, default, lower, upper, points)
            rows.append((uri, label, value, lower, upper))
        write_state(args[2], params[0][0].rsplit(":", 1)[0], [(r[0], r[2]) for r in rows])
        print_expected(rows)
    elif len(args) == 3 and args[0] == "heard":
        compare(args[1], args[2])
    else:
        fail("usage: values.py defaults DSP_TTL | state DSP_TTL DIR | heard DUMP EXPECTED")


main()
