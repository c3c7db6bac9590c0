#!/usr/bin/python3
"""Writes named_references.txt: the Windows-1252 byte of each named HTML reference that the engine
decodes, taken from Python's HTML entity table, for the String HTML decoding tests.

The engine decodes 78 names to one byte each: the Windows-1252 byte of the character HTML gives
the name, except nbsp (a plain space, 0x20) and mdash (0x96). Each line: name and byte in hex.
"""
from html.entities import name2codepoint

NAMES = """lt gt amp quot nbsp reg yen euro copy sect cent para mdash micro pound iexcl laquo raquo iquest
divide middot plusmn szlig Auml Euml Iuml Ouml Uuml auml euml iuml ouml uuml yuml Acirc Ecirc Icirc Ocirc
Ucirc acirc ecirc icirc ocirc ucirc Aacute Eacute Iacute Oacute Uacute aacute eacute iacute oacute uacute
Agrave Egrave Igrave Ograve Ugrave agrave egrave igrave ograve ugrave Atilde Ntilde Otilde atilde ntilde
otilde Aring aring AElig aelig Ccedil ccedil Oslash oslash""".split()
EXCEPTIONS = {"nbsp": 0x20, "mdash": 0x96}

assert len(NAMES) == len(set(NAMES)) == 78
with open("named_references.txt", "w") as out:
    for name in NAMES:
        byte = EXCEPTIONS.get(name)
        if byte is None:
            byte = chr(name2codepoint[name]).encode("cp1252")[0]
        out.write("%s %02X\n" % (name, byte))
