#!/usr/bin/env python3
"""Writes the keyed-archive fixtures of this folder.

The archives are built by hand in the forms the platform's NSKeyedArchiver
writes (mutable classes, URLs with a base, attributed strings with run
tables, AppKit fonts and colours), for the test model classes
"Tallyquill.Sample" and "Tallyquill.Item". They serve the codec tests and
the fuzz target's seed corpus (all written to seeds/). Run from this folder.
"""

import plistlib
import uuid
from plistlib import UID


class Archive:
    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}

    def add(self, value):
        self.objects.append(value)
        return UID(len(self.objects) - 1)

    def cls(self, name, chain=None):
        if name not in self.classes:
            self.classes[name] = self.add({"$classname": name, "$classes": chain or [name, "NSObject"]})
        return self.classes[name]

    def obj(self, name, chain=None, **keys):
        keys = {k.replace("__", "."): v for k, v in keys.items()}
        index = self.add(None)
        keys["$class"] = self.cls(name, chain)
        self.objects[index.data] = keys
        return index

    def string(self, text):
        return self.add(text)

    def mutable_string(self, text):
        return self.obj("NSMutableString", ["NSMutableString", "NSString", "NSObject"], NS__string=text)

    def uuid(self, text):
        return self.obj("NSUUID", NS__uuidbytes=uuid.UUID(text).bytes)

    def date(self, seconds):
        return self.obj("NSDate", NS__time=float(seconds))

    def url(self, relative, base=None):
        return self.obj("NSURL", NS__base=base or UID(0), NS__relative=self.string(relative))

    def array(self, items, mutable=False):
        name = "NSMutableArray" if mutable else "NSArray"
        chain = ["NSMutableArray", "NSArray", "NSObject"] if mutable else None
        return self.obj(name, chain, NS__objects=list(items))

    def dictionary(self, pairs, mutable=False):
        name = "NSMutableDictionary" if mutable else "NSDictionary"
        chain = ["NSMutableDictionary", "NSDictionary", "NSObject"] if mutable else None
        return self.obj(name, chain, NS__keys=[k for k, _ in pairs], NS__objects=[v for _, v in pairs])

    def finish(self, root):
        return {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": root}, "$objects": self.objects}


def varints(numbers):
    out = bytearray()
    for n in numbers:
        while n > 127:
            out.append(0x80 | (n & 0x7F))
            n >>= 7
        out.append(n)
    return bytes(out)


def item(a, title, children=()):
    return a.obj("Tallyquill.Item", id=a.uuid("11111111-2222-3333-4444-%012d" % len(a.objects)),
                 title=a.string(title), children=a.array(children))


def rich_text(a):
    """An NSMutableAttributedString in the platform's forms."""
    font = a.obj("NSFont", NSName=a.string("Helvetica-Bold"), NSSize=18.0, NSfFlags=16)
    plain_font = a.obj("NSFont", NSName=a.string("Menlo-Regular"), NSSize=11.0, NSfFlags=16)
    rgb = a.obj("NSColor", NSColorSpace=1, NSRGB=b"1 0 0\x00")
    grey = a.obj("NSColor", NSColorSpace=3, NSWhite=b"0.5\x00")
    catalog = a.obj("NSColor", NSColorSpace=6, NSCatalogName=a.string("System"),
                    NSColorName=a.string("textColor"), NSColor=grey)
    tab = a.obj("NSTextTab", NSLocation=28.0, NSTextAlignment=2)
    style = a.obj("NSMutableParagraphStyle", ["NSMutableParagraphStyle", "NSParagraphStyle", "NSObject"],
                  NSAlignment=2, NSHeadIndent=10.0, NSFirstLineHeadIndent=5.0, NSParagraphSpacing=6.0,
                  NSTabStops=a.array([tab]))
    shadow = a.obj("NSShadow", NSShadowHoriz=1.0)
    k = a.string
    first = a.dictionary([(k("NSFont"), font), (k("NSColor"), rgb), (k("NSParagraphStyle"), style)])
    second = a.dictionary([(k("NSFont"), plain_font), (k("NSColor"), catalog), (k("NSUnderline"), a.add(1)),
                           (k("NSLink"), a.url("https://example.org/")), (k("NSKern"), a.add(1.5)),
                           (k("NSShadow"), shadow)])
    third = a.dictionary([(k("NSSuperScript"), a.add(1)), (k("NSBaselineOffset"), a.add(2.5)),
                          (k("NSStrikethrough"), a.add(1)), (k("NSBackgroundColor"), grey)])
    text = "Title\nbody text{{tag}}"
    return a.obj("NSMutableAttributedString", ["NSMutableAttributedString", "NSAttributedString", "NSObject"],
                 NSString=a.mutable_string(text), NSAttributes=a.array([first, second, third]),
                 NSAttributeInfo=a.add(varints([6, 0, 9, 1, 7, 2])))


def full_sample(root_class="Tallyquill.Sample"):
    a = Archive()
    shared = item(a, "User")
    other = item(a, "Localization", [shared])
    base = a.url("file:///Users/me/Documents/")
    root = a.obj(root_class,
                 text=a.mutable_string("Grüße aus Köln"),
                 integer=42, real=2.5, flag=True,
                 data=a.obj("NSMutableData", ["NSMutableData", "NSData", "NSObject"], NS__data=b"\x00\x01\x02"),
                 date=a.date(700000000.5),
                 uuid=a.uuid("6f1c2b9e-0d5e-4a51-9b0a-2c8c3f5d7e11"),
                 url=a.url("Notes/changelog.md", base),
                 rich=rich_text(a),
                 words=a.array([a.string("alpha"), a.string("beta")], mutable=True),
                 note=a.string("note"),
                 item=shared,
                 items=a.array([shared, other, shared], mutable=True),
                 byName=a.dictionary([(a.string("user"), shared), (a.string("loc"), other)], mutable=True))
    return a.finish(root)


def minimal():
    a = Archive()
    return a.finish(a.obj("Tallyquill.Sample"))


def single_run_text():
    a = Archive()
    font = a.obj("NSFont", NSName=a.string(".AppleSystemUIFont"), NSSize=13.0, NSfFlags=16)
    attrs = a.dictionary([(a.string("NSFont"), font)])
    rich = a.obj("NSAttributedString", NSString=a.string("only one run"), NSAttributes=attrs)
    return a.finish(a.obj("Tallyquill.Sample", rich=rich))


def xml_uids(value):
    """XML property lists spell a UID as a dictionary with the key CF$UID."""
    if isinstance(value, UID):
        return {"CF$UID": value.data}
    if isinstance(value, dict):
        return {k: xml_uids(v) for k, v in value.items()}
    if isinstance(value, list):
        return [xml_uids(v) for v in value]
    return value


def write(name, archive, fmt):
    if fmt == plistlib.FMT_XML:
        archive = xml_uids(archive)
    with open(name, "wb") as f:
        plistlib.dump(archive, f, fmt=fmt, sort_keys=False)


if __name__ == "__main__":
    write("seeds/sample-full.bplist", full_sample(), plistlib.FMT_BINARY)
    write("seeds/sample-full.xml", full_sample(), plistlib.FMT_XML)
    write("seeds/alias-root.bplist", full_sample("Tallyquill"), plistlib.FMT_BINARY)
    write("seeds/minimal.bplist", minimal(), plistlib.FMT_BINARY)
    write("seeds/single-run.bplist", single_run_text(), plistlib.FMT_BINARY)
