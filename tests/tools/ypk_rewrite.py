#!/usr/bin/env python3
"""Rewrites the directory of a .ypk pack (base offset 0, version 2 or later) for the tool's tests:
runs a python statement over its records, writes them back with a new data start and a key that
passes the directory check again, and keeps the header's entry count and the data area's content
as they are: from version 4 on, where each entry is scrambled on its own, its stored bytes are
scrambled again with the new key, so that they still read back.  The statement sees "r", the list
of records as dicts with the keys name (bytes), offset, stored, size, crc and flags.
Usage: ypk_rewrite.py PACK STATEMENT"""
import struct
import sys
import zlib


def scramble(data, key):
    return bytes(b ^ key[i % 4] for i, b in enumerate(data))


def main():
    path, statement = sys.argv[1], sys.argv[2]
    pack = open(path, "rb").read()
    count, data_start = struct.unpack_from("<II", pack, 17)
    directory = scramble(pack[25:data_start], pack[13:17])
    r, position = [], 0
    for _ in range(count):
        (length,) = struct.unpack_from("<I", directory, position)
        name = directory[position + 4:position + 4 + length]
        offset, stored, size, crc, flags = struct.unpack_from("<IIIIH", directory, position + 4 + length)
        r.append(dict(name=name, offset=offset, stored=stored, size=size, crc=crc, flags=flags))
        position += 22 + length
    original = [dict(e) for e in r]
    exec(statement)
    records = b"".join(struct.pack("<I", len(e["name"])) + e["name"] +
                       struct.pack("<IIIIH", e["offset"], e["stored"], e["size"], e["crc"], e["flags"]) for e in r)
    records += directory[position:]
    key = struct.pack("<I", zlib.crc32(records))
    header = pack[:13] + key + struct.pack("<II", count, 25 + len(records))
    data = bytearray(pack[data_start:])
    if pack[0] & 0x0F >= 4:
        change = bytes(a ^ b for a, b in zip(pack[13:17], key))
        for offset in sorted({e["offset"] for e in original}):
            e = next(e for e in original if e["offset"] == offset)
            # Raw entries (stored as large as their content) are scrambled over 4096 bytes at most.
            span = min(e["stored"], 4096) if e["stored"] == e["size"] else e["stored"]
            if offset + span <= len(data):
                data[offset:offset + span] = scramble(data[offset:offset + span], change)
    open(path, "wb").write(header + scramble(records, key) + bytes(data))


main()
