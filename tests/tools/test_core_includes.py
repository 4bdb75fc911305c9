#!/usr/bin/env python3
"""The protocol layer (thr/) is what everything else stands on, so it includes nothing above it:
a file in thr/ includes the framework, the standard library, the system and other files of thr/,
never the plug-in, the sync engine, the editor, the widgets, the look-and-feel library or any
other folder of the project. Checked on the source tree, and on small trees that hold such
includes, so that the check is seen to find them.

usage: test_core_includes.py path/to/source"""
import os
import re
import sys
import tempfile
import unittest

ROOT = None
LAYER = "thr"
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.MULTILINE)


def inside(path, folder):
    return os.path.commonpath([os.path.realpath(path), os.path.realpath(folder)]) == os.path.realpath(folder)


def includes_above(root):
    """(file, include) for every include in root/thr that leaves thr/: a quoted include that is not
    a file of thr/ (beside the including file or from the project's root), or an angled one that
    names a file of the project outside thr/."""
    layer = os.path.join(root, LAYER)
    found = []
    for folder, _, names in os.walk(layer):
        for name in sorted(names):
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for kind, included in INCLUDE.findall(text):
                beside = os.path.join(folder, included)
                fromRoot = os.path.join(root, included)
                if kind == '"':
                    target = beside if os.path.exists(beside) else fromRoot
                    ok = os.path.isfile(target) and inside(target, layer)
                else:
                    ok = not os.path.exists(fromRoot) or inside(fromRoot, layer)
                if not ok:
                    found.append((os.path.relpath(path, root), included))
    return sorted(found)


class CoreIncludes(unittest.TestCase):
    def test_the_protocol_includes_nothing_above_it(self):
        # A wrong or empty folder would hold no include at all, and pass.
        sources = [n for _, _, names in os.walk(os.path.join(ROOT, LAYER)) for n in names if n.endswith((".h", ".cpp"))]
        self.assertTrue(sources, "no source file in %s: nothing was checked" % os.path.join(ROOT, LAYER))
        found = includes_above(ROOT)
        self.assertEqual(found, [], "thr/ must include only thr/, the framework and the system:\n"
                         + "\n".join("  %s includes %s" % f for f in found))

    def test_includes_that_leave_the_layer_are_found(self):
        files = {
            "thr/Port.h": '#pragma once\n#include "thr/Frame.h"\n#include <juce_core/juce_core.h>\n'
                          '#include <vector>\n// #include "plugin/Mentioned.h" in a comment\n',
            "thr/Frame.h": '#pragma once\n#include "Port.h"\n',
            "thr/Frame.cpp": '#include "thr/Frame.h"\n  #  include "plugin/Slots.h"\n#include "../ui/Colours.h"\n',
            "thr/win/Port.cpp": '#include "thr/Port.h"\n#include <sync/AmpSync.h>\n#include "editor/Gone.h"\n',
            "plugin/Slots.h": "", "ui/Colours.h": "", "sync/AmpSync.h": "",
        }
        with tempfile.TemporaryDirectory() as root:
            for name, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                    f.write(text)
            self.assertEqual(includes_above(root), [
                ("thr/Frame.cpp", "../ui/Colours.h"),
                ("thr/Frame.cpp", "plugin/Slots.h"),
                ("thr/win/Port.cpp", "editor/Gone.h"),
                ("thr/win/Port.cpp", "sync/AmpSync.h"),
            ])


if __name__ == "__main__":
    ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    unittest.main()
