#!/usr/bin/env python3
"""Mends the framework's LV2 description so that it passes the LV2 schema (lv2_validate).

What the framework writes, and what this makes of it:

  dsp.ttl       The plug-in carries doap:maintainer and doap:release, which belong to a doap:Project:
                the plug-in is typed a doap:Project as well. An empty maintainer address
                (foaf:mbox <>) names the file itself, which a host shows as the maintainer's
                address: it is dropped.
                The list and toggle parameters carry lv2:portProperty (lv2:enumeration,
                lv2:toggled), which hosts read to offer a list or a switch, while the schema gives
                that property to ports alone: those parameters are typed lv2:Port as well and given
                the lv2:symbol (their id) and lv2:name (their label) a port must have. Only lv2:port
                of the plug-in makes a port of the plug-in, so no host takes them for ports to
                connect.
  ui.ttl        ui:noUserResize is listed as extension data, which it is not (the UI's resize
                support is in its features), and opts:interface as an optional feature, which it is
                not (it is extension data, listed there too): both are dropped from those lists.
  manifest.ttl  The default program's preset stores its index under <URI:Program>, a property the
                description never defines: it is defined, with a label.

Every rewrite must find what the framework writes (or what this script made of it on an earlier
run); otherwise no file is written and the status is 1, so that a changed description fails the
build instead of going out unchecked.

usage: lv2-valid-description.py path/to/bundle.lv2"""
import os
import re
import sys


class Bad(Exception):
    pass


def plugin_uri(manifest):
    m = re.search(r"^<([^>\s]+)>\n\ta lv2:Plugin ;", manifest, re.M)
    if not m:
        raise Bad("manifest.ttl: no plug-in")
    return m.group(1)


def replace_once(text, old, new, where, done_marker=None):
    """text with old replaced by new; old must occur exactly once, unless done_marker is there."""
    count = text.count(old)
    if count == 1:
        return text.replace(old, new)
    if count == 0 and done_marker is not None and done_marker in text:
        return text
    raise Bad("%s: %s found %d times, expected once" % (where, old.strip().replace("\n", " "), count))


def remove_from_list(text, predicate, item, where):
    """text with item dropped from the predicate's comma-separated object list."""
    m = re.search(r"(\t%s\n)((?:\t\t[^\n]*\n)+?\t\t[^\n]* ;\n)" % re.escape(predicate), text)
    if not m:
        raise Bad("%s: no %s list" % (where, predicate))
    items = [line.strip().rstrip(" ,;") for line in m.group(2).splitlines()]
    if item not in items:
        return text   # dropped on an earlier run
    items.remove(item)
    if not items:
        raise Bad("%s: %s would be empty without %s" % (where, predicate, item))
    body = "".join("\t\t%s%s\n" % (i, " ;" if n == len(items) - 1 else " ,") for n, i in enumerate(items))
    return text[: m.start(2)] + body + text[m.end(2):]


PARAMETER_RE = re.compile(r"plug:(\S+)\n\ta lv2:Parameter ;\n(.*?)(?=\n\n|\Z)", re.S)


def parameter_as_port(m):
    ident, rest = m.group(1), m.group(2)
    if "lv2:portProperty" not in rest or "\ta lv2:Port ;" in rest:
        return m.group(0)
    label = re.search(r'\trdfs:label ("(?:[^"\\]|\\.)*") ;\n', rest)
    if not label:
        raise Bad("dsp.ttl: plug:%s has no label" % ident)
    if not re.fullmatch(r"[_a-zA-Z][_a-zA-Z0-9]*", ident):
        raise Bad("dsp.ttl: plug:%s is no port symbol" % ident)
    return ("plug:%s\n\ta lv2:Parameter ;\n\ta lv2:Port ;\n\tlv2:symbol \"%s\" ;\n\tlv2:name %s ;\n%s"
            % (ident, ident, label.group(1), rest))


def mend_dsp(text, uri):
    subject = "<%s>\n" % uri
    at = text.find(subject)
    if at < 0:
        raise Bad("dsp.ttl: no description of <%s>" % uri)
    head, plugin = text[:at], text[at:]
    plugin = replace_once(plugin, "\ta lv2:Plugin ;\n", "\ta lv2:Plugin , doap:Project ;\n", "dsp.ttl",
                          done_marker="\ta lv2:Plugin , doap:Project ;\n")
    if "\t\tfoaf:mbox <> ;\n" in plugin:
        plugin = plugin.replace("\t\tfoaf:mbox <> ;\n", "", 1)
    elif not re.search(r"\t\tfoaf:name [^\n]*\n", plugin):
        raise Bad("dsp.ttl: no maintainer")
    mended = PARAMETER_RE.sub(parameter_as_port, head)
    if "\ta lv2:Port ;" not in mended:
        raise Bad("dsp.ttl: no parameter with lv2:portProperty (no list or toggle)")
    return mended + plugin


def mend_ui(text):
    text = remove_from_list(text, "lv2:extensionData", "ui:noUserResize", "ui.ttl")
    return remove_from_list(text, "lv2:optionalFeature", "opts:interface", "ui.ttl")


def mend_manifest(text, uri):
    prop = "<%s:Program>" % uri
    if "%s\n\ta rdf:Property ;" % prop in text:
        return text
    if ("state:state [ %s " % prop) not in text:
        raise Bad("manifest.ttl: no program preset storing %s" % prop)
    if "@prefix rdf:" not in text:
        text = text.replace("@prefix rdfs:", "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                            "@prefix rdfs:", 1)
    return text.rstrip("\n") + ("\n\n%s\n\ta rdf:Property ;\n\trdfs:label \"program\" ;\n"
                                "\trdfs:comment \"The index of the program a preset selects.\" .\n" % prop)


def mend(files):
    """The mended texts of manifest.ttl, dsp.ttl and ui.ttl (a dict by name); raises Bad."""
    uri = plugin_uri(files["manifest.ttl"])
    return {
        "manifest.ttl": mend_manifest(files["manifest.ttl"], uri),
        "dsp.ttl": mend_dsp(files["dsp.ttl"], uri),
        "ui.ttl": mend_ui(files["ui.ttl"]),
    }


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    bundle = argv[1]
    files = {}
    for name in ("manifest.ttl", "dsp.ttl", "ui.ttl"):
        path = os.path.join(bundle, name)
        if not os.path.isfile(path):
            sys.exit("%s: no %s" % (bundle, name))
        with open(path, encoding="utf-8") as f:
            files[name] = f.read()
    try:
        mended = mend(files)
    except Bad as e:
        sys.exit("%s: %s" % (bundle, e))
    for name, text in mended.items():
        if text != files[name]:
            path = os.path.join(bundle, name)
            with open(path + ".new", "w", encoding="utf-8") as f:
                f.write(text)
            os.replace(path + ".new", path)


if __name__ == "__main__":
    main(sys.argv)
