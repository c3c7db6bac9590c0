#!/usr/bin/env python3
# Writes, with python's own serializer, one random XML document for each seed given as an argument,
# each followed by a NUL byte: nested elements with attributes and texts that use the five special characters,
# UTF-8, spaces and backslashes, and comments among the children, some beginning with ">" or "->".
# Elements hold either text or children (the engine keeps one text per element), no attribute value
# is made of spaces alone (the engine reads such a value as empty), and no text or value ends in a
# backslash (the engine reads a backslash as making the '<' or quote after it ordinary; its own
# writer gives such a backslash as a character reference). Comments hold no backslash, which the
# engine takes as an escape in the search for their closer, and no "-" beyond their beginning.
# Used by the XML tests to check that such documents parse to the tree python reads from them.
import random
import sys
import xml.etree.ElementTree as ET

rng = random.Random()
ALPHABET = "abcxyz _-.:0123456789&<>\"'éü€\\"
COMMENT_ALPHABET = ALPHABET.replace("-", "").replace("\\", "")


def text():
    while True:
        value = "".join(rng.choice(ALPHABET) for _ in range(rng.randint(1, 12)))
        if value.strip(" ") and not value.endswith("\\"):
            return value


def comment():
    body = "".join(rng.choice(COMMENT_ALPHABET) for _ in range(rng.randint(1, 8)))
    return ET.Comment(rng.choice(["", ">", "->"]) + body)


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
    for _ in range(rng.randint(0, 2)):
        element.insert(rng.randint(0, len(element)), comment())


for seed in sys.argv[1:]:
    rng.seed(int(seed))
    root = ET.Element("root")
    fill(root, 0)
    # A comment that begins with ">" before the root's children.
    if len(root):
        root.insert(0, ET.Comment(">" + rng.choice(COMMENT_ALPHABET)))
    sys.stdout.buffer.write(ET.tostring(root, encoding="utf-8", xml_declaration=True) + b"\0")
