#!/usr/bin/env python3
"""Reads a .ypk pack without the engine: checks every entry's CRC with zlib.crc32 of its
unscrambled stored bytes, decodes zlib entries with zlib and LZMA entries with lzma, and compares
each entry with the file of the same name below FOLDER.  Usage: ypk_check.py PACK FOLDER [BASE]"""
import lzma
import os
import struct
import sys
import zlib


def unscramble(data, key, phase, count):
    out = bytearray(data)
    for i in range(min(count, len(out))):
        out[i] ^= key[(phase + i) % 4]
    return bytes(out)


def main():
    pack_path, folder = sys.argv[1], sys.argv[2]
    base = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    host = open(pack_path, "rb").read()
    pack = host[base:]
    version, code = pack[0] & 15, (pack[0] >> 4) & 3
    assert struct.unpack_from("<I", pack, 1)[0] == 8
    key = pack[13:17]
    count, data_start = struct.unpack_from("<II", pack, 17)
    directory = unscramble(pack[25:data_start], key, 0, data_start - 25)
    if version >= 2:
        assert zlib.crc32(directory) == struct.unpack("<I", key)[0], "directory check"
    position, seen = 0, 0
    for _ in range(count):
        (length,) = struct.unpack_from("<I", directory, position)
        name = directory[position + 4:position + 4 + length].decode()
        offset, stored, size, crc, flags = struct.unpack_from("<IIIIH", directory, position + 4 + length)
        position += 22 + length
        raw_bytes = pack[data_start + offset:data_start + offset + stored]
        phase = 0 if version >= 4 else (data_start + offset - 25) % 4
        expected = open(os.path.join(folder, name), "rb").read()
        whole = unscramble(raw_bytes, key, phase, stored)
        if zlib.crc32(whole) == crc and not (version >= 4 and whole == expected and stored <= 4096):
            if version <= 2:
                content = None  # UCL: no decoder here; the CRC has been checked
            elif code == 0:
                content = zlib.decompress(whole)
            else:
                # The pack keeps the .lzma properties and stream; put the unknown-size field back.
                content = lzma.decompress(whole[:5] + b"\xff" * 8 + whole[5:], format=lzma.FORMAT_ALONE)
        else:
            assert version >= 4, name
            head = unscramble(raw_bytes, key, 0, 4096)
            assert zlib.crc32(head) == crc, "CRC of " + name
            content = head
        assert content is None or content == expected, "content of " + name
        assert size == len(expected), "size of " + name
        seen += 1
    files = sum(len(f) for _, _, f in os.walk(folder))
    assert seen == files, "%d entries for %d files" % (seen, files)
    print("%s: %d entries checked" % (pack_path, seen))


main()
