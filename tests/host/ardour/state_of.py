#!/usr/bin/env python3
"""Prints the plug-in's state as a host saved it in an Ardour session, after checking it.

usage: state_of.py vst3|lv2 SESSION.ardour PLUGIN_ID

The plug-in's own chunk is a framework binary block ("VC2!", a 32-bit little-endian length, then
UTF-8 XML). A VST3 host keeps it, wrapped, in the session file; an LV2 host keeps it in a state file
of the session's folder, as the framework's own base-64 text ("<length>.<characters>"). Output: one header line, then "param <id> <value>" lines in
id order. Exits 1 with a reason when the state is missing or is not what the plug-in writes."""
import base64
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

MAGIC = b"VC2!"


def fail(reason):
    print("state: " + reason, file=sys.stderr)
    sys.exit(1)


FRAMEWORK_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def framework_base64(text):
    """The framework's MemoryBlock text: six bits per character, least significant bits first."""
    size, _, chars = text.partition(".")
    if not size.isdigit():
        fail("the state text has no length")
    number = 0
    for i, c in enumerate(chars):
        value = FRAMEWORK_BASE64.find(c)
        if value < 0:
            fail("the state text holds %r" % c)
        number |= value << (6 * i)
    size = int(size)
    return (number & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def processor_of(root, kind, plugin_id):
    for proc in root.iter("Processor"):
        if proc.get("type") == kind and proc.get("unique-id") == plugin_id:
            return proc
    fail("no processor of the plug-in in the session")


def chunk_of(kind, session_file, plugin_id):
    root = ET.parse(session_file).getroot()
    proc = processor_of(root, kind, plugin_id)
    if kind == "vst3":
        for chunk in proc.iter("chunk"):
            return base64.b64decode(chunk.text or "")
        fail("the plug-in's processor holds no chunk")
    lv2 = proc.find("lv2")
    if lv2 is None or not lv2.get("state-dir"):
        fail("the plug-in's processor names no state folder")
    state_file = os.path.join(os.path.dirname(session_file), "plugins", proc.get("id"), lv2.get("state-dir"),
                              "state.ttl")
    if not os.path.isfile(state_file):
        fail("no state file %s" % state_file)
    with open(state_file, encoding="utf-8") as f:
        m = re.search(r'<%s:StateString> "([^"]*)"' % re.escape(plugin_id), f.read())
    if not m:
        fail("the state file holds no state text of the plug-in")
    return framework_base64(m.group(1))


def plugin_xml(blob):
    at = blob.find(MAGIC)
    if at < 0:
        fail("no framework state block in the chunk")
    (size,) = struct.unpack_from("<I", blob, at + 4)
    text = blob[at + 8 : at + 8 + size]
    if len(text) != size:
        fail("the state block is shorter than its length says")
    return ET.fromstring(text.rstrip(b"\0").decode("utf-8"))


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("vst3", "lv2"):
        fail("usage: state_of.py vst3|lv2 SESSION PLUGIN_ID")
    state = plugin_xml(chunk_of(sys.argv[1], sys.argv[2], sys.argv[3]))
    if state.tag != "PARAMETERS":
        fail("root element is %s, not PARAMETERS" % state.tag)
    for name in ("stateVersion", "accentHue", "ampSynced", "soundName"):
        if state.get(name) is None:
            fail("no %s in the state" % name)
    hue = float(state.get("accentHue"))
    if not 0.0 <= hue <= 1.0:
        fail("accentHue %s is outside 0..1" % state.get("accentHue"))
    params = {p.get("id"): p.get("value") for p in state.iter("PARAM")}
    if len(params) != 36:
        fail("%d parameters in the state, not 36" % len(params))
    print("stateVersion %s, accentHue %s, ampSynced %s, soundName \"%s\", %d parameters"
          % (state.get("stateVersion"), state.get("accentHue"), state.get("ampSynced"),
             state.get("soundName"), len(params)))
    for key in sorted(params):
        print("param %s %s" % (key, params[key]))


main()
