#!/usr/bin/env python3
"""Reads a user's environment file ("qms") with python's own struct and zlib, for the
environment tests.

    qms.py FILE

prints one line: "v<version> count<n>" and each entry of the binary content as name:type:value
(python reprs); fails when the size field is not the content's size or bytes are left over.
"""
import struct
import sys
import zlib


def dump(path):
    data = open(path, "rb").read()
    version = data[0]
    (size,) = struct.unpack("<I", data[1:5])
    content = zlib.decompress(data[5:])
    assert len(content) == size, (len(content), size)
    (count,) = struct.unpack("<I", content[:4])
    at = 4
    out = ["v%d count%d" % (version, count)]
    for _ in range(count):
        (length,) = struct.unpack("<I", content[at:at + 4])
        name = content[at + 4:at + 4 + length]
        at += 4 + length
        kind = content[at]
        at += 1
        if kind == 1:
            (value,) = struct.unpack("<f", content[at:at + 4])
            at += 4
        elif kind == 2:
            (length,) = struct.unpack("<I", content[at:at + 4])
            value = content[at + 4:at + 4 + length]
            at += 4 + length
        elif kind == 3:
            value = content[at]
            at += 1
        else:
            value = None
        out.append("%r:%d:%r" % (name, kind, value))
    assert at == len(content), (at, len(content))
    print(" ".join(out))


if __name__ == "__main__":
    dump(sys.argv[1])
