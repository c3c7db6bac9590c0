#!/usr/bin/env python3
# Prints the element tree of each XML file named on the command line in a canonical line form, each
# tree followed by a NUL byte: one line per element with its depth, tag, sorted attributes and text
# without the spaces, tabs, CRs and LFs at its ends; a file that does not parse gets the line
# "error: ..." as its tree. One run serves many files, python starting once. Comments,
# processing instructions and whitespace between elements do not take part. Names stay as written
# (xmlns attributes included) and only written attributes count: the tree is built by xml.etree's TreeBuilder from expat without
# namespace processing. Used by the XML tests to compare the engine's trees and dumps with python.
import sys
import xml.etree.ElementTree as ET
import xml.parsers.expat


def parse(data):
    builder = ET.TreeBuilder()
    parser = xml.parsers.expat.ParserCreate()
    # Attributes as written: none added from DTD defaults.
    parser.specified_attributes = True
    parser.StartElementHandler = lambda tag, attributes: builder.start(tag, attributes)
    parser.EndElementHandler = builder.end
    parser.CharacterDataHandler = builder.data
    parser.Parse(data, True)
    return builder.close()


def walk(element, depth, out):
    attributes = ";".join("%s=%s" % item for item in sorted(element.attrib.items()))
    text = (element.text or "").strip(" \t\r\n")
    out.append("%d|%s|%s|%s" % (depth, element.tag, attributes, text))
    for child in element:
        walk(child, depth + 1, out)


def tree(path):
    try:
        with open(path, "rb") as document:
            root = parse(document.read())
    except Exception as error:
        return "error: %s\n" % error
    lines = []
    walk(root, 0, lines)
    return "\n".join(lines) + "\n"


for path in sys.argv[1:]:
    sys.stdout.write(tree(path) + "\0")
