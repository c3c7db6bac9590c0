#!/usr/bin/env python3
# Writes, with python's own serializer, one random XML document for each seed given as an argument,
# each followed by a NUL byte: nested elements with attributes and texts that use the five special characters,
# UTF-8 and spaces. Elements hold either text or children (the engine keeps one text per element),
# and no attribute value is made of spaces alone (the engine reads such a value as empty).
# Used by the XML tests to check that such documents parse to the tree python reads from them.
import random
import sys
import xml.etree.ElementTree as ET

rng = random.Random()
ALPHABET = "abcxyz _-.:0123456789&<>\"'éü€"


def text():
    while True:
        value = "".join(rng.choice(ALPHABET) for _ in range(rng.randint(1, 12)))
        if value.strip(" "):
            return value


def name():
    return rng.choice("abcdefgh") + "".join(rng.choice("abc123_-.") for _ in range(rng.randint(0, 6)))


def fill(element, depth):
    for _ in range(rng.randint(0, 3)):
        element.set(name(), text())
    if depth > 5 or rng.random() < 0.3:
        if rng.random() < 0.7:
            element.text = text()
        return
    for _ in range(rng.randint(1, 4)):
        fill(ET.SubElement(element, name()), depth + 1)


for seed in sys.argv[1:]:
    rng.seed(int(seed))
    root = ET.Element("root")
    fill(root, 0)
    sys.stdout.buffer.write(ET.tostring(root, encoding="utf-8", xml_declaration=True) + b"\0")
