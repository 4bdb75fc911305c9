#!/usr/bin/env python3
"""Independent check of Amby Control's preset (.thrl6p) and backup (.thrl6a) files.

Reads the files with nothing but Python's standard zlib, base64, json and binascii, so that a
fault shared by the plug-in's writer and reader cannot hide. Checks the members and their order,
the fixed values, the Base64 text, the zlib stream, the payload's size and CRC-32, that the file
and the payload are UTF-8 text with CR LF line ends, and that the payload parses as the setlist
of five presets.

Usage: check_archive.py PATH...   (files, or folders searched for *.thrl6a and *.thrl6p)
Exit status 0 when every file passes and at least one was checked, 1 otherwise.
"""

import base64
import binascii
import json
import os
import sys
import zlib

THR30II = 2359298
DEVICE_VERSION = 22020194
GROUPS = ["THRGroupAmp", "THRGroupCab", "THRGroupGate", "THRGroupFX1Compressor",
          "THRGroupFX2Effect", "THRGroupFX3EffectEcho", "THRGroupFX4EffectReverb"]
B64_ALPHABET = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=")


class Bad(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Bad(message)


def unique_members(pairs):
    keys = [k for k, _ in pairs]
    expect(len(set(keys)) == len(keys), "duplicate member in %s" % keys)
    return dict(pairs)


def no_constant(name):
    raise Bad("non-standard JSON constant %s" % name)


def parse_json(text, what):
    try:
        return json.loads(text, object_pairs_hook=unique_members, parse_constant=no_constant)
    except ValueError as e:
        raise Bad("%s is not JSON: %s" % (what, e))


def members(obj, names, what):
    expect(isinstance(obj, dict), "%s is not an object" % what)
    expect(list(obj.keys()) == names, "%s members %s, expected %s" % (what, list(obj.keys()), names))


def integer(value, expected, what):
    expect(isinstance(value, int) and not isinstance(value, bool), "%s is not an integer: %r" % (what, value))
    if expected is not None:
        expect(value == expected, "%s is %r, expected %r" % (what, value, expected))


def text(value, expected, what):
    expect(isinstance(value, str), "%s is not a string: %r" % (what, value))
    if expected is not None:
        expect(value == expected, "%s is %r, expected %r" % (what, value, expected))


def check_tone(tone, what):
    expect(isinstance(tone, dict), "%s tone is not an object" % what)
    expect(list(tone.keys()) == GROUPS + ["global"], "%s tone members %s" % (what, list(tone.keys())))
    for name in GROUPS:
        group = tone[name]
        expect(isinstance(group, dict), "%s %s is not an object" % (what, name))
        expect(list(group.keys())[:1] == ["@asset"], "%s %s does not begin with @asset" % (what, name))
        text(group["@asset"], None, "%s %s @asset" % (what, name))
        for key, value in group.items():
            if key != "@asset":
                expect(isinstance(value, (int, float)), "%s %s %s is not a number or boolean" % (what, name, key))
    members(tone["global"], ["THRPresetParamTempo"], what + " global")
    integer(tone["global"]["THRPresetParamTempo"], 110, what + " tempo")


def check_preset(preset, what, amp_name_rule):
    members(preset, ["meta", "device", "tone", "device_version"], what)
    members(preset["meta"], ["name", "tnid"], what + " meta")
    text(preset["meta"]["name"], None, what + " name")
    integer(preset["meta"]["tnid"], 0, what + " tnid")
    integer(preset["device"], THR30II, what + " device")
    integer(preset["device_version"], DEVICE_VERSION, what + " device_version")
    check_tone(preset["tone"], what)
    if amp_name_rule:
        name = preset["meta"]["name"]
        expect(1 <= len(name) <= 63 and all(" " <= c <= "~" for c in name),
               "%s name %r breaks the amplifier's name rule" % (what, name))


def crlf_text(raw, what):
    """UTF-8 text without a byte-order mark or zero byte, every line ended by CR LF."""
    expect(not raw.startswith(b"\xef\xbb\xbf"), "%s starts with a byte-order mark" % what)
    expect(b"\0" not in raw, "%s holds a zero byte" % what)
    try:
        content = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        raise Bad("%s is not UTF-8: %s" % (what, e))
    expect(content.count("\n") == content.count("\r\n") and content.count("\r") == content.count("\r\n"),
           "%s line ends are not all CR LF" % what)
    return content


def read_text(path):
    with open(path, "rb") as f:
        return crlf_text(f.read(), "file")


def check_backup(path):
    root = parse_json(read_text(path), "file")
    members(root, ["version", "meta", "encoding", "encoded_data", "compression", "schema"], "envelope")
    integer(root["version"], 2, "version")

    meta = root["meta"]
    members(meta, ["device_version", "device", "application", "modifieddate", "name", "appversion"], "envelope meta")
    integer(meta["device_version"], DEVICE_VERSION, "meta device_version")
    integer(meta["device"], THR30II, "meta device")
    text(meta["application"], "", "meta application")
    integer(meta["modifieddate"], None, "meta modifieddate")
    expect(meta["modifieddate"] > 1000000000, "modifieddate %r is not a time" % meta["modifieddate"])
    name = os.path.splitext(os.path.basename(path))[0]
    text(meta["name"], name, "meta name")
    integer(meta["appversion"], 0, "meta appversion")

    text(root["encoding"], "Base64", "encoding")
    text(root["schema"], "L6Setlist", "schema")
    compression = root["compression"]
    members(compression, ["crc32", "decompressed_size", "type"], "compression")
    text(compression["type"], "zlib", "compression type")
    integer(compression["crc32"], None, "crc32")
    integer(compression["decompressed_size"], None, "decompressed_size")
    expect(0 <= compression["crc32"] <= 0xFFFFFFFF, "crc32 out of range")

    encoded = root["encoded_data"]
    text(encoded, None, "encoded_data")
    data = encoded.encode("ascii", "replace")
    expect(set(data) <= B64_ALPHABET and len(data) % 4 == 0, "encoded_data is not plain padded Base64")
    try:
        stream = base64.b64decode(data, validate=True)
    except binascii.Error as e:
        raise Bad("encoded_data does not decode: %s" % e)

    expect(len(stream) >= 2 and stream[0] == 0x78 and (stream[0] * 256 + stream[1]) % 31 == 0,
           "compressed data has no zlib header with a 32K window")
    inflater = zlib.decompressobj()
    try:
        payload = inflater.decompress(stream) + inflater.flush()
    except zlib.error as e:
        raise Bad("compressed data is damaged: %s" % e)
    expect(inflater.eof, "zlib stream is cut short")
    expect(not inflater.unused_data, "bytes after the zlib stream")

    expect(len(payload) == compression["decompressed_size"],
           "payload holds %d bytes, decompressed_size says %d" % (len(payload), compression["decompressed_size"]))
    crc = binascii.crc32(payload) & 0xFFFFFFFF
    expect(crc == compression["crc32"], "payload crc32 is %d, the file says %d" % (crc, compression["crc32"]))

    # The payload is laid out as the envelope is: its size and CRC-32 are those of that text.
    setlist = parse_json(crlf_text(payload, "payload"), "payload")
    members(setlist, ["meta", "presets"], "setlist")
    members(setlist["meta"], ["name"], "setlist meta")
    text(setlist["meta"]["name"], name, "setlist name")
    presets = setlist["presets"]
    expect(isinstance(presets, list) and len(presets) == 5, "setlist does not hold 5 presets")
    for i, preset in enumerate(presets):
        check_preset(preset, "preset %d" % (i + 1), True)


def check_single(path):
    root = parse_json(read_text(path), "file")
    members(root, ["data", "meta", "schema", "version"], "file")
    members(root["meta"], ["original", "pbn", "premium"], "file meta")
    for key in ("original", "pbn", "premium"):
        integer(root["meta"][key], 0, "meta " + key)
    text(root["schema"], "L6Preset", "schema")
    integer(root["version"], 5, "version")
    check_preset(root["data"], "preset", False)


def files_of(paths):
    for path in paths:
        if os.path.isdir(path):
            for entry in sorted(os.listdir(path)):
                if entry.endswith((".thrl6a", ".thrl6p")):
                    yield os.path.join(path, entry)
        else:
            yield path


def main(argv):
    checked = 0
    failed = 0
    for path in files_of(argv[1:]):
        checked += 1
        try:
            if path.endswith(".thrl6a"):
                check_backup(path)
            elif path.endswith(".thrl6p"):
                check_single(path)
            else:
                raise Bad("neither .thrl6a nor .thrl6p")
            print("ok %s" % path)
        except (Bad, OSError) as e:
            failed += 1
            print("FAILED %s: %s" % (path, e))
    if checked == 0:
        print("no .thrl6a or .thrl6p files found")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
