#!/usr/bin/env python3
"""Writes the reproducers of the four faults known before fuzzing started, each into the folder
of the fuzz target it belongs to (below this script's folder).  Run it again to rewrite them;
the output is the same every time.  Usage: make_known.py"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    os.makedirs(os.path.join(HERE, target), exist_ok=True)
    with open(os.path.join(HERE, target, name), "wb") as out:
        out.write(data)


def scramble(data, key, phase):
    return bytes(b ^ key[(phase + i) % 4] for i, b in enumerate(data))


def pack(version, entries, code=0):
    """A pack whose entries are (name, stored bytes, declared size, CRC or None for the real one),
    scrambled as the writer does (versions 0 to 3 continue the directory's key phase)."""
    directory = b""
    data = b""
    offsets = []
    for name, stored, size, crc in entries:
        offsets.append(len(data))
        crc = zlib.crc32(stored) if crc is None else crc
        directory += struct.pack("<I", len(name)) + name
        directory += struct.pack("<IIIIH", len(data), len(stored), size, crc, 0)
        data += stored
    data_start = 25 + len(directory)
    key = struct.pack("<I", zlib.crc32(directory))
    header = bytes([version | code << 4]) + struct.pack("<I", 8) + bytes(8) + key
    header += struct.pack("<II", len(entries), data_start)
    scrambled = b""
    for (name, stored, size, crc), offset in zip(entries, offsets):
        phase = 0 if version >= 4 else (data_start + offset - 25) % 4
        scrambled += scramble(stored, key, phase)
    return header + scramble(directory, key, 0) + scrambled


def main():
    # 1. A directory that declares a 3.6 GB entry: the reader reserved the declared size.
    body = zlib.compress(b"a small entry whose directory record claims 3.6 GB " * 3, 9)
    huge = pack(6, [(b"Data/huge.bin", body, 3600000000, None)])
    huge += bytes(max(0, 204 - len(huge)))
    assert len(huge) == 204, len(huge)
    write("Pack", "huge-declared-entry.ypk", huge)

    # 2. A version 1 entry with stored size 0 and CRC 0 (the CRC of nothing): the empty buffer
    # went to the UCL decoder, which read through its null data pointer.
    write("Pack", "empty-ucl-entry.ypk", pack(1, [(b"Data/empty.bin", b"", 16, 0)]))

    # 3. An LZMA block whose properties declare a 3 GB dictionary for a 1 MiB destination.
    properties = bytes([0x5D]) + struct.pack("<I", 3000000000)
    stream = bytes([0x00, 0x30, 0x9A, 0x4C, 0x8F, 0xE1, 0xA0, 0x1B, 0x00, 0x00, 0x00])
    # The capacity is 0x4000 << 6 bytes.
    write("Compressor", "lzma-huge-dictionary", bytes([1]) + struct.pack("<HB", 0x4000, 6) + properties + stream)

    # 4. The writer at version 1 (UCL) on 1.6 MB of noise: it corrupted the heap.
    # The size is 50000 << 5 bytes.
    write("PackWriter", "ucl-incompressible-1.6MB", bytes([1, 0]) + struct.pack("<HBI", 50000, 5, 1))


if __name__ == "__main__":
    main()
