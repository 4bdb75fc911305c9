#!/usr/bin/env python3
"""The LV2 scale-point step of the build on small descriptions laid out as the framework writes
them: the lists it is told about are rewritten into the parameters' units, and it fails, leaving
the file as it was, when the description does not hold exactly those lists.

usage: test_lv2_scale_points.py path/to/lv2-plain-scale-points.py"""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None

HEADER = "@prefix plug:  <https://example/amby-control:> .\n\n"


def block(ident, low, high, points=None, toggle=False):
    """A parameter as the framework writes it; points are positions 0..1."""
    text = ("plug:%s\n\ta lv2:Parameter ;\n\trdfs:label \"%s\" ;\n\trdfs:range atom:Float ;\n"
            "\tlv2:default %s ;\n\tlv2:minimum %s ;\n\tlv2:maximum %s" % (ident, ident, low, low, high))
    if points:
        text += ("\t ;\n\tlv2:portProperty lv2:enumeration %s;\n\tlv2:scalePoint "
                 % (", lv2:toggled " if toggle else ""))
        text += ", ".join("[\n\t\trdfs:label \"%d\" ;\n\t\trdf:value %s ;\n\t]" % (i, p)
                          for i, p in enumerate(points))
    return text + " .\n\n"


PRESET = block("preset", 0, 5, ["0", "0.2", "0.4", "0.6", "0.8", "1"])
MODEL = block("ampModel", 0, 3, ["0", "0.333333", "0.666667", "1"])
TOGGLE = block("gateOn", 0, 1, ["0", "1"], toggle=True)
LEVEL = block("gain", 0, 1)
LISTS = "preset;ampModel"


def values(text, ident):
    start = text.index("plug:%s\n" % ident)
    end = text.index(" .\n", start)
    return [line.split()[1] for line in text[start:end].splitlines() if "rdf:value" in line]


class ScalePoints(unittest.TestCase):
    def run_step(self, text, lists=LISTS):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "dsp.ttl")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            done = subprocess.run([sys.executable, SCRIPT, path, lists], capture_output=True, text=True)
            with open(path, encoding="utf-8") as f:
                return done.returncode, f.read(), done.stderr

    def test_the_expected_lists_are_rewritten(self):
        text = HEADER + PRESET + MODEL + TOGGLE + LEVEL
        status, out, err = self.run_step(text)
        self.assertEqual(status, 0, err)
        self.assertEqual(values(out, "preset"), ["0", "1", "2", "3", "4", "5"])
        self.assertEqual(values(out, "ampModel"), ["0", "1", "2", "3"])
        self.assertEqual(values(out, "gateOn"), ["0", "1"])
        self.assertIn(LEVEL, out)

        # Run again on its own output: nothing to change, and still every list found.
        status, again, err = self.run_step(out)
        self.assertEqual(status, 0, err)
        self.assertEqual(again, out)

    def test_a_description_that_does_not_hold_exactly_the_lists_fails_untouched(self):
        cases = [
            ("nothing matches (another layout)", (HEADER + PRESET + MODEL).replace("\ta lv2:Parameter ;", "  a lv2:Parameter ;"), "preset"),
            ("only some match", HEADER + PRESET + block("ampModel", 0, 3) + TOGGLE, "ampModel"),
            ("a list the build does not know", HEADER + PRESET + MODEL + block("cabinet", 0, 2, ["0", "0.5", "1"]), "cabinet"),
            ("points that are not evenly spaced", HEADER + PRESET + block("ampModel", 0, 3, ["0", "0.1", "0.666667", "1"]), "ampModel"),
        ]
        for name, text, named in cases:
            with self.subTest(name):
                status, out, err = self.run_step(text)
                self.assertNotEqual(status, 0)
                self.assertIn(named, err)
                self.assertEqual(out, text)

    def test_no_list_named_fails(self):
        status, out, err = self.run_step(HEADER + PRESET, lists="")
        self.assertNotEqual(status, 0)


if __name__ == "__main__":
    SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "scripts", "lv2-plain-scale-points.py")
    unittest.main()
