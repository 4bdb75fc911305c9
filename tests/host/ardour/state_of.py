#!/usr/bin/env python3
"""Prints the plug-in's state as a host saved it in an Ardour session, after checking it.

usage: state_of.py vst3 SESSION.ardour PLUGIN_ID

The plug-in's own chunk is a framework binary block ("VC2!", a 32-bit little-endian length, then
UTF-8 XML) inside the host's wrapping. Output: one header line, then "param <id> <value>" lines in
id order. Exits 1 with a reason when the state is missing or is not what the plug-in writes."""
import base64
import struct
import sys
import xml.etree.ElementTree as ET

MAGIC = b"VC2!"


def fail(reason):
    print("state: " + reason, file=sys.stderr)
    sys.exit(1)


def chunk_of(session_file, plugin_id):
    root = ET.parse(session_file).getroot()
    for proc in root.iter("Processor"):
        if proc.get("type") == "vst3" and proc.get("unique-id") == plugin_id:
            for chunk in proc.iter("chunk"):
                return base64.b64decode(chunk.text or "")
            fail("the plug-in's processor holds no chunk")
    fail("no processor of the plug-in in the session")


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
    if len(sys.argv) != 4 or sys.argv[1] != "vst3":
        fail("usage: state_of.py vst3 SESSION PLUGIN_ID")
    state = plugin_xml(chunk_of(sys.argv[2], sys.argv[3]))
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
