#!/usr/bin/env python3
"""The LV2 description steps of the build, in the build's order (scale points, then the schema
mending), on a small bundle laid out as the framework writes it: the result passes lv2_validate
where that tool is installed, keeps every list, toggle and range, and a description the step does
not recognise fails, leaving every file as it was. Without lv2_validate (or the sordi it runs) the
other checks run, and the script ends in status 77, which ctest records as a skip.

usage: test_lv2_valid_description.py path/to/scripts"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = None
UNVALIDATED = []   # the checks that could not run lv2_validate
URI = "https://example/amby-control"

MANIFEST = """@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .
@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .
@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .
@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .

<URI>
\ta lv2:Plugin ;
\tlv2:binary <libAmby%20Control.so> ;
\trdfs:seeAlso <dsp.ttl> .

<URI:UI>
\ta ui:X11UI ;
\tlv2:binary <libAmby%20Control.so> ;
\trdfs:seeAlso <ui.ttl> .

<URI:preset1>
\ta pset:Preset ;
\tlv2:appliesTo <URI> ;
\trdfs:label "Default" ;
\tstate:state [ <URI:Program> "0"^^xsd:int ; ] .
""".replace("URI", URI)

DSP = """@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .
@prefix doap:  <http://usefulinc.com/ns/doap#> .
@prefix foaf:  <http://xmlns.com/foaf/0.1/> .
@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .
@prefix patch: <http://lv2plug.in/ns/ext/patch#> .
@prefix plug:  <URI:> .
@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .
@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .
@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .
@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .

plug:ampModel
\ta lv2:Parameter ;
\trdfs:label "Amp Model" ;
\trdfs:range atom:Float ;
\tlv2:default 0 ;
\tlv2:minimum 0 ;
\tlv2:maximum 2\t ;
\tlv2:portProperty lv2:enumeration ;
\tlv2:scalePoint [
\t\trdfs:label "Clean" ;
\t\trdf:value 0 ;
\t], [
\t\trdfs:label "Crunch" ;
\t\trdf:value 0.5 ;
\t], [
\t\trdfs:label "Lead" ;
\t\trdf:value 1 ;
\t] .

plug:gain
\ta lv2:Parameter ;
\trdfs:label "Gain" ;
\trdfs:range atom:Float ;
\tlv2:default 0.5 ;
\tlv2:minimum 0 ;
\tlv2:maximum 1 .

plug:gateOn
\ta lv2:Parameter ;
\trdfs:label "Gate On" ;
\trdfs:range atom:Float ;
\tlv2:default 0 ;
\tlv2:minimum 0 ;
\tlv2:maximum 1\t ;
\tlv2:portProperty lv2:enumeration , lv2:toggled ;
\tlv2:scalePoint [
\t\trdfs:label "Off" ;
\t\trdf:value 0 ;
\t], [
\t\trdfs:label "On" ;
\t\trdf:value 1 ;
\t] .

<URI>
\tui:ui <URI:UI> ;
\ta lv2:Plugin ;
\tdoap:name "Amby Control" ;
\tdoap:description "Amby Control" ;
\tlv2:minorVersion 1 ;
\tlv2:microVersion 5 ;
\tdoap:maintainer [
\t\ta foaf:Person ;
\t\tfoaf:name "Dorn Audio" ;
\t\tfoaf:homepage <https://example> ;
\t\tfoaf:mbox <> ;
\t] ;
\tdoap:release [
\t\ta doap:Version ;
\t\tdoap:revision "0.1.5" ;
\t] ;
\tlv2:requiredFeature
\t\turid:map ;
\tpatch:writable
\t\tplug:ampModel ,
\t\tplug:gain ,
\t\tplug:gateOn ;
\tlv2:port [
\t\ta lv2:InputPort , lv2:AudioPort ;
\t\tlv2:index 0 ;
\t\tlv2:symbol "audio_in_1" ;
\t\tlv2:name "Audio In 1" ;
\t] , [
\t\ta lv2:OutputPort , lv2:AudioPort ;
\t\tlv2:index 1 ;
\t\tlv2:symbol "audio_out_1" ;
\t\tlv2:name "Audio Out 1" ;
\t] .
""".replace("URI", URI)

UI = """@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .
@prefix opts: <http://lv2plug.in/ns/ext/options#> .
@prefix param: <http://lv2plug.in/ns/ext/parameters#> .
@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .
@prefix urid: <http://lv2plug.in/ns/ext/urid#> .

<URI:UI>
\tlv2:extensionData
\t\tui:idleInterface ,
\t\topts:interface ,
\t\tui:noUserResize ,
\t\tui:resize ;

\tlv2:requiredFeature
\t\tui:idleInterface ,
\t\turid:map ,
\t\tui:parent ,
\t\t<http://lv2plug.in/ns/ext/instance-access> ;

\tlv2:optionalFeature
\t\tui:resize ,
\t\topts:interface ,
\t\topts:options ;

\topts:supportedOption
\t\tui:scaleFactor ,
\t\tparam:sampleRate .
""".replace("URI", URI)

FRAMEWORK = {"manifest.ttl": MANIFEST, "dsp.ttl": DSP, "ui.ttl": UI}


def section(text, start):
    """The statement of text that begins with the line start."""
    at = text.index(start + "\n")
    return text[at : text.index(" .\n", at)]


class Bundle:
    def __init__(self, test, files):
        self.folder = tempfile.TemporaryDirectory()
        test.addCleanup(self.folder.cleanup)
        self.path = os.path.join(self.folder.name, "Amby Control.lv2")
        os.mkdir(self.path)
        for name, text in files.items():
            with open(os.path.join(self.path, name), "w", encoding="utf-8") as f:
                f.write(text)

    def files(self):
        out = {}
        for name in FRAMEWORK:
            with open(os.path.join(self.path, name), encoding="utf-8") as f:
                out[name] = f.read()
        return out

    def build_steps(self):
        """The build's two steps in its order; the status and error of the first that fails."""
        steps = [["lv2-plain-scale-points.py", os.path.join(self.path, "dsp.ttl"), "ampModel"],
                 ["lv2-valid-description.py", self.path]]
        for script, *args in steps:
            done = subprocess.run([sys.executable, os.path.join(SCRIPTS, script)] + args,
                                  capture_output=True, text=True)
            if done.returncode != 0:
                return done.returncode, done.stderr
        return 0, ""

    def validate(self):
        # lv2_validate splits its arguments at spaces, as the bundle's own name has: from inside it.
        done = subprocess.run(["lv2_validate"] + sorted(FRAMEWORK), cwd=self.path, capture_output=True, text=True)
        return [line for line in (done.stdout + done.stderr).splitlines() if line.startswith("error:")]


class ValidDescription(unittest.TestCase):
    def test_the_framework_description_is_mended_and_keeps_its_lists_toggles_and_ranges(self):
        bundle = Bundle(self, FRAMEWORK)
        have_validator = shutil.which("lv2_validate") and shutil.which("sordi")
        if have_validator:
            self.assertTrue(bundle.validate(), "the framework's description should fail the schema")
        else:
            UNVALIDATED.append(self.id())

        status, err = bundle.build_steps()
        self.assertEqual(status, 0, err)
        out = bundle.files()
        if have_validator:
            self.assertEqual(bundle.validate(), [])

        plugin = section(out["dsp.ttl"], "<%s>" % URI)
        self.assertIn("\ta lv2:Plugin , doap:Project ;", plugin)
        self.assertNotIn("foaf:mbox", plugin)
        self.assertIn('foaf:name "Dorn Audio"', plugin)

        model = section(out["dsp.ttl"], "plug:ampModel")
        for line in ["\ta lv2:Port ;", '\tlv2:symbol "ampModel" ;', '\tlv2:name "Amp Model" ;',
                     "\tlv2:portProperty lv2:enumeration ;", "\tlv2:maximum 2", "\t\trdf:value 1 ;"]:
            self.assertIn(line, model)
        toggle = section(out["dsp.ttl"], "plug:gateOn")
        self.assertIn("\tlv2:portProperty lv2:enumeration , lv2:toggled ;", toggle)
        self.assertIn('\tlv2:symbol "gateOn" ;', toggle)
        self.assertEqual(section(out["dsp.ttl"], "plug:gain"), section(DSP, "plug:gain"))

        ui = out["ui.ttl"]
        self.assertIn("\tlv2:extensionData\n\t\tui:idleInterface ,\n\t\topts:interface ,\n\t\tui:resize ;\n", ui)
        self.assertIn("\tlv2:optionalFeature\n\t\tui:resize ,\n\t\topts:options ;\n", ui)
        self.assertIn("\tlv2:requiredFeature\n\t\tui:idleInterface ,", ui)

        self.assertIn("<%s:Program>\n\ta rdf:Property ;\n\trdfs:label" % URI, out["manifest.ttl"])

        # The steps run again on their own output: nothing changes.
        status, err = bundle.build_steps()
        self.assertEqual(status, 0, err)
        self.assertEqual(bundle.files(), out)

    def test_a_description_it_does_not_recognise_fails_and_no_file_changes(self):
        cases = [
            ("no program preset", "manifest.ttl", "state:state [", "state:other ["),
            ("the plug-in laid out otherwise", "dsp.ttl", "\ta lv2:Plugin ;\n\tdoap:name", "\ta lv2:Plugin, lv2:UtilityPlugin ;\n\tdoap:name"),
            ("no list or toggle", "dsp.ttl", "lv2:portProperty", "lv2:designation"),
            ("no extension data", "ui.ttl", "\tlv2:extensionData\n", "\tlv2:extensionDatum\n"),
            ("no optional feature but the one dropped", "ui.ttl", "\t\tui:resize ,\n\t\topts:interface ,\n\t\topts:options ;",
             "\t\topts:interface ;"),
        ]
        for name, damaged, old, new in cases:
            with self.subTest(name):
                files = dict(FRAMEWORK)
                self.assertIn(old, files[damaged])
                files[damaged] = files[damaged].replace(old, new)
                bundle = Bundle(self, files)
                done = subprocess.run([sys.executable, os.path.join(SCRIPTS, "lv2-valid-description.py"), bundle.path],
                                      capture_output=True, text=True)
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(damaged, done.stderr)
                self.assertEqual(bundle.files(), files)


if __name__ == "__main__":
    SCRIPTS = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "scripts")
    outcome = unittest.main(exit=False).result
    if not outcome.wasSuccessful():
        sys.exit(1)
    if UNVALIDATED:
        print("test_lv2_valid_description.py: Skipped\n"
              "lv2_validate or sordi not found; the mended description was not checked against the LV2 schema")
        sys.exit(77)
