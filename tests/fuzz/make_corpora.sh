#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets, one folder per target below OUT (emptied first): the
# seed writer's records, scenes, models, sector sections, buffer records, packs and AI model files
# (the engine's own save paths, the tests' model file writer and pack writer), packs from the pack
# tool, zlib blocks from python, LZMA blocks from xz, images from ImageMagick and etc1tool, XML
# texts, compiled Lua 5.0 chunks, Ogg Vorbis sounds from sox and oggenc, VAG files, live audio
# stream blocks, settings files and HTTP responses from printf. Each seed carries the leading bytes
# its target reads first (see the top of each target's source).
# Usage: make_corpora.sh BUILD_DIR OUT   (BUILD_DIR: the fuzz build tree, with FuzzSeedWriter and ypktool)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/../.." && pwd)"
build="$(cd "$1" && pwd)"
out="$2"
rm -rf "$out"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$build/tests/fuzz/FuzzSeedWriter" "$out"

# Packs from the pack tool over a small folder: every version, both codecs, raw entries.
mkdir -p "$work/files/Games" "$work/files/Scenes"
printf 'game file\n' > "$work/files/Games/Demo.gam"
python3 -c "import sys; sys.stdout.write('x' * 9000 + 'end')" > "$work/files/Scenes/level.scn"
head -c 5000 /dev/zero | tr '\0' 'a' > "$work/files/Scenes/repeated.txt"
python3 -c "
import random, sys
random.seed(5)
sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range(5000)))" > "$work/files/noise.raw"
for version in 0 1 2 3 4 5 6; do
  for codec in zlib lzma; do
    if [[ $version -le 2 && $codec == lzma ]]; then continue; fi
    "$build/tools/ypktool/ypktool" create --version "$version" --compression "$codec" \
      "$out/Pack/tool-v$version-$codec.ypk" "$work/files" > /dev/null
  done
done
"$build/tools/ypktool/ypktool" create --variant --store raw "$out/Pack/tool-variant-raw.ypk" "$work/files" > /dev/null

# Compressed blocks: zlib from python, LZMA from xz (the .lzma header without its size field).
python3 - "$out/Compressor" "$work" <<'PY'
import os, struct, subprocess, sys, zlib
out, work = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)
texts = [b"", b"a", b"hello world " * 40, bytes(range(256)) * 8, os.urandom(0) + b"\x00" * 3000]
def seed(name, decoder, capacity, block):
    with open(os.path.join(out, name), "wb") as f:
        f.write(bytes([decoder]) + struct.pack("<HB", capacity, 0) + block)
for i, text in enumerate(texts):
    for level in (0, 1, 9):
        seed("zlib-%d-%d" % (i, level), 0, len(text), zlib.compress(text, level))
    raw = os.path.join(work, "block-%d" % i)
    with open(raw, "wb") as f:
        f.write(text)
    lzma = subprocess.run(["xz", "--format=lzma", "--stdout", raw], check=True, capture_output=True).stdout
    seed("lzma-%d" % i, 1, len(text), lzma[:5] + lzma[13:])
PY

# Images, each behind its decoder's selector byte (and the fields the raw block decoders read).
img="$work/images"
mkdir -p "$img" "$out/Image"
convert -size 37x23 gradient:red-blue "$img/a.png"
convert -size 64x32 plasma:fractal -seed 3 "$img/b.png" 2>/dev/null || convert -size 64x32 gradient:green-yellow "$img/b.png"
convert "$img/b.png" -alpha set -channel A -evaluate set 60% "$img/b-alpha.png"
for src in a b b-alpha; do
  convert "$img/$src.png" -type TrueColor "$img/$src-24.tga"
  convert "$img/$src.png" -type TrueColor -compress RLE "$img/$src-24rle.tga"
  convert "$img/$src.png" -type TrueColorAlpha "$img/$src-32.tga"
  convert "$img/$src.png" -define dds:compression=none "$img/$src-none.dds"
  convert "$img/$src.png" -define dds:compression=dxt1 -define dds:mipmaps=0 "$img/$src-dxt1.dds"
  convert "$img/$src.png" -define dds:compression=dxt5 "$img/$src-dxt5.dds"
  convert "$img/$src.png" -quality 85 "$img/$src.jpg"
  convert "$img/$src.png" -quality 60 -interlace Plane "$img/$src-progressive.jpg"
  convert "$img/$src.png" -colorspace Gray "$img/$src-grey.jpg"
  convert "$img/$src.png" -type TrueColor "bmp3:$img/$src.bmp"
done
convert -size 32x32 gradient:white-black "$img/c.png"
etc1tool "$img/c.png" --encode -o "$img/c.pkm"
etc1tool "$img/b.png" --encode -o "$img/b.pkm"
python3 - "$img" "$out/Image" <<'PY'
import glob, os, random, struct, sys
img, out = sys.argv[1], sys.argv[2]
def seed(name, selector, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(bytes([selector]) + data)
def read(path):
    with open(path, "rb") as f:
        return f.read()
for path in sorted(glob.glob(os.path.join(img, "*"))):
    name, ext = os.path.splitext(os.path.basename(path))
    data = read(path)
    selector = {".tga": 0, ".dds": 1, ".jpg": 3, ".bmp": 7}.get(ext)
    if selector is not None:
        seed(name + ext, selector, data)
        seed("file-" + name + ext, 8, data)
    if ext == ".dds":
        # The blocks behind the 128-byte header, as the DXT decoder takes them.
        height, width = struct.unpack_from("<II", data, 12)
        kind = {b"DXT1": 0, b"DXT3": 1, b"DXT5": 2}.get(data[84:88])
        if kind is not None:
            seed("blocks-" + name, 2, bytes([kind | 0x20]) + struct.pack("<HH", width, height) + data[128:])
    if ext == ".pkm":
        width, height = struct.unpack_from(">HH", data, 8)
        seed("etc1-" + name, 6, struct.pack("<HH", width, height) + data[16:])
# PVRTC blocks and PVR files (versions 2 and 3) around them; noise stands for real blocks.
rng = random.Random(9)
for two_bit, width, height in ((False, 16, 16), (True, 32, 16), (False, 8, 8)):
    bits = 2 if two_bit else 4
    blocks = bytes(rng.randrange(256) for _ in range(max(width * height * bits // 8, 32)))
    seed("pvrtc-%d-%dx%d" % (bits, width, height), 5, bytes([int(two_bit)]) + struct.pack("<HH", width, height) + blocks)
    for alpha in (0, 1):
        pixel_format = (0 if two_bit else 2) + alpha
        v3 = struct.pack("<IIQIIIIIIIII", 0x03525650, 0, pixel_format, 0, 0, height, width, 1, 1, 1, 1, 0)
        seed("pvr3-%d-%d-%dx%d" % (bits, alpha, width, height), 4, v3 + blocks)
        v2_format = 0x18 if two_bit else 0x19
        v2 = struct.pack("<IIIIIIIIIIIII", 52, height, width, 0, v2_format | (0x8000 if alpha else 0), len(blocks),
                         bits, 0, 0, 0, 0xFF if alpha else 0, 0x21525650, 1)
        seed("pvr2-%d-%d-%dx%d" % (bits, alpha, width, height), 4, v2 + blocks)
PY

# Texture files: the same DDS, TGA and JPEG files behind the texture loaders' control byte (DDS also with
# S3TC on the device), their DDZ forms (the header, then the data deflated by python), a TGA
# whose developer block cuts it into 4 slices, TGA headers declaring far more pixels than their
# bytes hold, and PVR (versions 2 and 3), ETC and ATC (KTX) files
# written from their header layouts.
mkdir -p "$out/TextureFile"
python3 - "$img" "$out/TextureFile" <<'PY'
import glob, os, struct, sys, zlib
img, out = sys.argv[1], sys.argv[2]
def seed(name, control, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(bytes([control]) + data)
for path in sorted(glob.glob(os.path.join(img, "*"))):
    name, ext = os.path.splitext(os.path.basename(path))
    with open(path, "rb") as f:
        data = f.read()
    if ext == ".dds":
        ddz = b"DDZ " + data[4:128] + zlib.compress(data[128:])
        for control in (0, 8):
            seed("%s-%d.dds" % (name, control), control, data)
            seed("%s-%d.ddz" % (name, control), control + 1, ddz)
    if ext == ".tga":
        seed(name + ".tga", 2, data)
    if ext == ".jpg":
        seed(name + ".jpg", 3, data)
header = struct.pack("<BBB5sHHhhBB", 0, 0, 2, bytes(5), 0, 0, 4, 16, 24, 0x20)
pixels = bytes(range(256))[:4 * 16 * 3]
footer = b"KVEX\0" + struct.pack("<H", 4) + struct.pack("<II", 0, len(header) + len(pixels)) + b"TRUEVISION-XFILE.\0"
seed("slices.tga", 2, header + pixels + footer)
# 218 bytes that declare 16384 x 16384, raw and run-length: refused before the image is allocated.
for kind, control in ((2, 2), (10, 7)):
    huge = struct.pack("<BBB5sHHhhBB", 0, 0, kind, bytes(5), 0, 0, 16384, 16384, 32, 0)
    seed("huge-%d.tga" % kind, control, huge + b"\xff" * 200)
def pvr3(pixel_format, width, height, levels, metadata, data):
    return struct.pack("<IIQIIIIIIIII", 0x03525650, 0, pixel_format, 0, 0, height, width, 1, 1, 1, levels,
                       len(metadata)) + metadata + data
def pvr2(flags, alpha, width, height, extra, data):
    return struct.pack("<IIIIIII12sI4sI", 52, height, width, extra, flags, len(data), 4, bytes(12), alpha,
                       b"PVR!", 1) + data
blocks = bytes(range(256)) * 12
seed("pvr3-4bit.pvr", 4, pvr3(2, 16, 16, 5, b"", blocks[:256]))
seed("pvr3-metadata.pvr", 4, pvr3(1, 32, 16, 1, b"META" + bytes(12), blocks[:128]))
seed("pvr2-2bit-alpha.pvr", 4, pvr2(0x8018, 0xFF, 32, 32, 5, blocks[:1024]))
seed("pvr3-etc1.etc", 5, pvr3(6, 8, 8, 4, b"", blocks[:56]))
seed("pvr2-etc1.etc", 5, pvr2(0x36, 0, 8, 4, 0, blocks[:16]))
ktx_id = bytes([0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A])
for internal, unit in ((0x8C92, 8), (0x8C93, 16)):
    levels = [unit * 4, unit, unit, unit]
    body = b"".join(struct.pack("<I", size) + blocks[:size] for size in levels)
    ktx = ktx_id + struct.pack("<13I", 0x04030201, 0, 1, 0, internal, 0, 8, 8, 0, 0, 1, len(levels), 8) + bytes(8)
    seed("atc-%x.atc" % internal, 6, ktx + body)
PY

# Texture clips (control 0), cubes (1) and render maps (2, and 6 claiming render-to-texture
# support), written from their record layouts: clips of both versions with repeated and unusable
# frame names, a bare cube header, render maps of a few desired sizes.
mkdir -p "$out/TextureResourceFile"
python3 - "$out/TextureResourceFile" <<'PY'
import os, struct, sys
out = sys.argv[1]
def s(text):
    return struct.pack("<I", len(text)) + text
def header(version):
    return s(b"WbX") + bytes([version])
def seed(name, control, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(bytes([control]) + data)
frames = [b"a", b"b", b"a", b"Sub/c"]
seed("clip-v2", 0, header(2) + struct.pack("<I", len(frames)) + b"".join(s(f) for f in frames) + struct.pack("<f", 2.0))
seed("clip-v1", 0, header(1) + struct.pack("<I", 2) + s(b"a") + s(b"b"))
seed("clip-missing", 0, header(2) + struct.pack("<I", 3) + s(b"a") + s(b"../x") + s(b"") + struct.pack("<f", 0.0))
seed("clip-empty", 0, header(2) + struct.pack("<I", 0) + struct.pack("<f", -1.0))
seed("cube", 1, header(1))
for width, height in ((256, 256), (512, 128), (300, 3), (0, 1)):
    for control in (2, 6):
        seed("rmp-%dx%d-%d" % (width, height, control), control, header(1) + struct.pack("<IHH", 7, width, height))
PY

# Brush files behind the pixel map fuzzer's selector byte (1 DDS, 2 PVR, 3 JPEG, 4 TGA); its pixel
# map files come from the seed writer.
mkdir -p "$out/PixelMapFile"
python3 - "$img" "$out/PixelMapFile" <<'PY'
import glob, os, struct, sys
img, out = sys.argv[1], sys.argv[2]
selectors = {".dds": 1, ".jpg": 3, ".tga": 4}
for path in sorted(glob.glob(os.path.join(img, "*"))):
    name, ext = os.path.splitext(os.path.basename(path))
    if ext in selectors:
        with open(path, "rb") as f:
            data = f.read()
        with open(os.path.join(out, "brush-" + name + ext), "wb") as f:
            f.write(bytes([selectors[ext]]) + data)
pvr = struct.pack("<IIQIIIIIIIII", 0x03525650, 0, 3, 0, 0, 8, 8, 1, 1, 1, 1, 0) + bytes(range(32))
with open(os.path.join(out, "brush-pvrtc.pvr"), "wb") as f:
    f.write(bytes([2]) + pvr)
PY

# XML: the project's XML test data and a few forms the parser knows, with two sets of options.
mkdir -p "$out/XML"
xml_seeds=("$top/tests/data/localization/strings.xml")
n=0
for file in "${xml_seeds[@]}"; do
  for options in 02 7f; do
    { printf "\\x$options"; cat "$file"; } > "$out/XML/data-$n-$options"
  done
  n=$((n + 1))
done
python3 - "$out/XML" <<'PY'
import os, sys
out = sys.argv[1]
texts = [
    "<?xml version='1.0' encoding='utf-8'?>\n<!DOCTYPE root [<!ENTITY e 'x'>]>\n<root a='1' b=\"2\"><!-- note -->"
    "<child>text &amp; &lt;more&gt;</child><![CDATA[raw <data>]]><empty/><?pi target?></root>",
    "<a><b><c><d x=1 y=2>deep</d></c></b></a>",
    "<list>" + "".join("<item id='%d'>v%d</item>" % (i, i) for i in range(20)) + "</list>",
    "<a>one<b/>two</a><second/>",
    "<a>x\\<y &quot;&apos;</a>",
]
for i, text in enumerate(texts):
    for options in (0x02, 0x0F, 0x7F):
        with open(os.path.join(out, "form-%d-%02x" % (i, options)), "wb") as f:
            f.write(bytes([options]) + text.encode())
PY

# Plug-in manifests: both signature layouts, several records, a certificate element, and noise
# standing for the signatures.
python3 - "$out/PluginManifest" <<'PY'
import os, random, struct, sys
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rng = random.Random(11)
def noise(n):
    return bytes(rng.randrange(256) for _ in range(n))
def manifest(attributed, records):
    tag = '<certificate format="x509">' if attributed else "<certificate>"
    text = "<manifest>\n  <name>Net</name>\n  %s\n    MIIBnoise\n  </certificate>\n</manifest>\n" % tag
    body = struct.pack("<I", len(records))
    for i, (kind, keys, signature) in enumerate(records):
        body += struct.pack("<II", kind, len(keys)) + b"".join(struct.pack("<I", k) for k in keys)
        if keys:
            body += (struct.pack("<I", len(signature)) if attributed else b"") + signature
    return text.encode() + body
for attributed in (False, True):
    for n, records in enumerate([
            [(3, [0x1234, 0x5678], noise(128))],
            [(7, [1], noise(128)), (3, [2, 3, 4], noise(128)), (3, [], b"")],
            [(3, [5], noise(60))]]):
        with open(os.path.join(out, "manifest-%d-%d" % (attributed, n)), "wb") as f:
            f.write(manifest(attributed, records))
PY

# Plug-in folder manifests: the platform and architecture forms, a certificate element and
# signed records after the end marker.
mkdir -p "$out/NativePluginManifest"
plugin_manifest() {
  printf '<manifest>\n <plugin name="Echo">\n  <files>\n%b  </files>\n%b </plugin>\n</manifest>\n' "$1" "$2"
}
plugin_manifest '   <platform type="Linux"><arch type="x86_64">libEcho.so</arch></platform>\n' \
  '  <certificate>MIIB noise</certificate>\n' > "$out/NativePluginManifest/linux"
plugin_manifest '   <platform type="Linux" toolset="gcc"><arch type="x86_32">a.so</arch></platform>\n   <platform type="Mac"/>\n' \
  '' > "$out/NativePluginManifest/toolset"
plugin_manifest '   <platform type="Linux"><arch type="x86_64">libEcho.so</arch></platform>\n' \
  '  <certificate>\n    MIIB\n\tnoise\r\n  </certificate>\n' > "$out/NativePluginManifest/certificate-lines"
{ plugin_manifest '   <platform type="Linux"><arch type="x86_64"></arch></platform>\n' '  <certificate/>\n'
  printf '\1\0\0\0\3\0\0\0\1\0\0\0\4\3\2\1signature'; } > "$out/NativePluginManifest/records"

# Lua 5.0 chunks: the real compiled fixtures (full, stripped, double numbers, an AI model's pieces).
mkdir -p "$out/LuaChunk"
find "$top/tests/data/lua50" -name '*.lub' | while read -r chunk; do
  cp "$chunk" "$out/LuaChunk/$(echo "${chunk#"$top/tests/data/lua50/"}" | tr / -)"
done

# AI message records from the record table: every type and argument kind, to the user (1) and the
# object (0x80000008) that the target's game holds.
python3 - "$out/MessageBuffer" <<'PY'
import os, struct, sys
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
def text(s):
    b = s.encode() + b"\0"
    return struct.pack("<I", len(b)) + b
def record(kind, target, args):
    body = bytes([kind]) + target + text("Walker") + bytes([len(args)]) + b"".join(args)
    return struct.pack("<H", len(body)) + body
obj = struct.pack("<II", 0, 0x80000008)
user = struct.pack("<I", 1)
every = [b"\x09" + text("onAny"), b"\x00", b"\x01\x01", b"\x02\xfb", b"\x03\xc8", b"\x04" + struct.pack("<h", -300),
         b"\x05" + struct.pack("<H", 60000), b"\x06" + struct.pack("<i", -70000), b"\x07" + struct.pack("<I", 4000000000),
         b"\x08" + struct.pack("<f", 0.25), b"\x09" + text("t"), b"\x09\0\0\0\0", b"\x0a\x01\0\0\0"]
seeds = {
    "object-event": record(1, obj, every),
    "user-event": record(17, user, every),
    "states": record(2, obj, [b"\x09" + text("idle")]) + record(18, user, [b"\x09" + text("run")]),
    "variables": record(4, obj, [b"\x09" + text("nSpeed"), b"\x08" + struct.pack("<f", 3)]) +
                 record(20, user, [b"\x09" + text("sName"), b"\x09" + text("x")]),
    "scene-event": record(34, struct.pack("<I", 5), [b"\x09" + text("onChat")]),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
PY

# QMBIN streams from the frame table: a first byte choosing the side and version, then frames of
# every kind (records for the users the target's game holds), two tags, a frame cut short and one
# announcing a payload far too long; and the conversations of a client with its server and of a
# host with a client (logins, lists, joins, scenes, diffusion lists, pings, a refusal, voice).
python3 - "$out/QMBINFrame" <<'PY'
import os, struct, sys
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
def text(s):
    b = s.encode() + b"\0"
    return struct.pack("<I", len(b)) + b
def record(kind, target):
    body = bytes([kind]) + struct.pack("<I", target) + text("Walker") + b"\x02" + b"\x09" + text("onHit") + b"\x08" + struct.pack("<f", 2)
    return struct.pack("<H", len(body)) + body
def frame(kind, user, target, payload, tag=b"QMN3"):
    return tag + kind + struct.pack("<III", len(payload), user, target) + payload
session = struct.pack("<I", 1) + text("Default") + struct.pack("<I", 2)
stream = (frame(b"M", 3, 1, record(17, 1)) + frame(b"M", 3, 4, record(17, 4)) + frame(b"B", 3, 5, record(34, 5)) +
          frame(b"C", 3, 0, record(34, 0), b"QMS3") + frame(b"N", 3, 0, struct.pack("<II", 3, 8000) + b"abc") +
          frame(b"Y", 1, 4, session + b"U" + struct.pack("<I", 9)) + frame(b"T", 3, 4096, b"\x02" + struct.pack("<I", 7)) +
          frame(b"S", 3, 256, b""))
# The key of a game without identifier or name: the CRC-32 of "" XOR 0x203C.
key = struct.pack("<I", 0x203C)
voice = struct.pack("<II", 4, (1 << 16) | 8000) + b"abcd"
client = (frame(b"Y", 1, 4096, b"\x02U" + struct.pack("<II", 1, 7)) + frame(b"Y", 7, 4, session) +
          frame(b"Y", 7, 1, key + text("Default")) + frame(b"Y", 9, 1, key + text("Default")) +
          frame(b"Y", 9, 16, struct.pack("<I", 5)) + frame(b"Y", 3, 64, struct.pack("<III", 0, 1, 7)) +
          frame(b"N", 3, 0, voice) + frame(b"N", 3, 0, struct.pack("<II", 4, (2 << 16) | 11025) + b"wxyz") +
          frame(b"Y", 7, 256, b"") + frame(b"Y", 7, 512, b"") + frame(b"Y", 9, 2, b"") +
          frame(b"Y", 12, 16384, b"\x02U" + struct.pack("<II", 2, 12)) + frame(b"Y", 7, 1024, b""))
host = (frame(b"T", 3, 4096, b"\x02" + key) + frame(b"T", 3, 4, key) + frame(b"T", 3, 1, key + text("Default")) +
        frame(b"T", 3, 16, struct.pack("<I", 5)) + frame(b"T", 3, 64, struct.pack("<IIII", 0, 2, 1, 4)) +
        frame(b"N", 3, 0, voice) + frame(b"T", 3, 32, b"") + frame(b"T", 3, 256, b"") +
        frame(b"T", 4, 16, struct.pack("<I", 9)) + frame(b"Y", 3, 1024, b"") + frame(b"T", 3, 2, b""))
seeds = {
    "client-system": b"\x02" + client,
    "host-system-v2": b"\x03" + host,
    "host-system-v1": b"\x01" + host.replace(b"QMN3T", b"QMN3S"),
    "client-v1": b"\x00" + stream,
    "client-v2": b"\x02" + b"junk" + stream + frame(b"M", 3, 1, record(17, 1))[:30],
    "host-v1": b"\x01" + stream,
    "host-v2": b"\x03" + stream,
    "too-long": b"\x01" + b"QMN3M" + struct.pack("<III", 0xFFFFFFFF, 3, 4) + stream,
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
PY

# Ogg Vorbis sounds from sox and oggenc: mono and stereo, several rates, a tone, noise and silence.
mkdir -p "$out/OggVorbis"
sox -n -r 44100 -c 2 "$out/OggVorbis/tone-stereo.ogg" synth 0.5 sine 440
sox -n -r 8000 -c 1 "$out/OggVorbis/noise-mono.ogg" synth 0.3 whitenoise
sox -n -r 22050 -c 1 -b 16 -e signed-integer "$work/sine.wav" synth 0.2 sine 1000
oggenc -Q -q 0 -o "$out/OggVorbis/oggenc-q0.ogg" "$work/sine.wav"
sox -n -r 11025 -c 2 -b 16 -e signed-integer "$work/silence.wav" trim 0 0.1
oggenc -Q -o "$out/OggVorbis/silence.ogg" "$work/silence.wav"

# Movies from ffmpeg: small Theora pictures with and without Vorbis sound, 4:2:0, 4:2:2 and 4:4:4,
# a picture size that is not a multiple of 16, and a Vorbis file without video.
mkdir -p "$out/Movie"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=64x48:rate=10:duration=0.5 \
    -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.5 -c:v libtheora -q:v 3 -c:a libvorbis \
    -y "$out/Movie/av-420.ogg"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=40x30:rate=10:duration=0.3 -pix_fmt yuv422p \
    -c:v libtheora -y "$out/Movie/video-422.ogg"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=32x32:rate=10:duration=0.3 -pix_fmt yuv444p \
    -c:v libtheora -y "$out/Movie/video-444.ogg"
ffmpeg -nostdin -v error -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.2 -c:a libvorbis \
    -y "$out/Movie/vorbis-only.ogg"

# VAG files: the output capacity (u16) then "VAGp", its header and blocks of every shift and
# predictor, with and without the end flag.
mkdir -p "$out/VAG"
python3 - "$out/VAG" <<'PY'
import os, struct, sys
out = sys.argv[1]
def vag(blocks):
    return b"VAGp" + bytes(60) + b"".join(bytes([head, flags]) + body for head, flags, body in blocks)
every = [((p << 4) | s, 0, bytes(range(14 * p + s, 14 * p + s + 14))) for p in range(6) for s in range(0, 16, 5)]
seeds = {
    "every-filter": struct.pack("<H", 4096) + vag(every),
    "end-flag": struct.pack("<H", 4096) + vag(every[:3] + [(0, 7, bytes(14))] + every[3:6]),
    "small-output": struct.pack("<H", 100) + vag(every[:4]),
    "cut-block": struct.pack("<H", 4096) + vag(every[:2])[:-5],
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
PY

# Live audio stream bytes: the rate (u16), the step count and the milliseconds before each step,
# then blocks of a header (tag 0x55, step index, predictor) and 256 data bytes: whole blocks, a
# step index past the table, a header cut short, and data where a header is due.
mkdir -p "$out/ADPCMStream"
python3 - "$out/ADPCMStream" <<'PY'
import os, struct, sys
out = sys.argv[1]
def head(rate, delays):
    return struct.pack("<HB", rate, len(delays)) + bytes(delays)
def block(index, predictor, data):
    return b"U" + bytes([index]) + struct.pack("<h", predictor) + data
ramp = bytes((i * 37) & 0xFF for i in range(256))
seeds = {
    "blocks": head(10025, [0, 20, 20, 50, 7, 200]) + block(0, 0, ramp) + block(30, -2000, ramp) + block(88, 32767, ramp),
    "index-past-table": head(1000, [0, 10, 40]) + block(200, -32768, bytes([0x7F] * 256)),
    "cut-header": head(21050, [0, 1, 1, 3, 90]) + block(10, 5, ramp) + b"U\x05",
    "no-header": head(7000, [0, 30, 30, 30]) + bytes([0x77, 0xF7] * 300),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
PY

# Settings files from printf: LF and CR LF lines, sections, empty lines, '#', '=' alone, repeated
# keys, a last line without its line feed, and more pairs than a reader keeps.
mkdir -p "$out/Config"
printf 'ResWidth=1024\nResHeight = 768 \nShowLog=1\n' > "$out/Config/lf"
printf '[Player]\r\nSoundLevel=-120\r\nUpdatePath=/tmp/a=b\r\n' > "$out/Config/crlf"
printf 'a=1\n\n[k=v\n\n[Section]\n#comment=x\n=\nno pair\nk=1\nk=2\nlast=unread' > "$out/Config/edges"
printf 'key%d=%d\n' $(seq 70 | sed p) > "$out/Config/seventy"
printf 'RenderLevel=-2147483648\nAALevel=9\nMusicLevel=-2147483648\nSoundLevel=250\n' > "$out/Config/bounds"

# HTTP responses from printf, behind the owner byte and the four piece sizes: with a length, cut
# short, without a length, LF lines, chunked, a 404, a 206 with its range.
mkdir -p "$out/HTTPResponse"
printf '\0\3\20\1\377HTTP/1.0 200 OK\r\nContent-Length: 5\r\nSet-Cookie: a=1; path=/\r\n\r\nhelloEXTRA' > "$out/HTTPResponse/length"
printf '\0\0\0\0\0HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nshort' > "$out/HTTPResponse/short"
printf '\1\7\7\7\7HTTP/1.1 200 OK\nETag: "x"\n\nuntil the close' > "$out/HTTPResponse/close"
printf '\0\40\40\40\40HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n' > "$out/HTTPResponse/chunked"
printf '\0\1\2\3\4HTTP/1.0 404 Not Found\r\nContent-Length: 2\r\n\r\nno' > "$out/HTTPResponse/missing"
printf '\0\10\10\10\10HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 4-9/10\r\nContent-Length: 6\r\n\r\n456789' > "$out/HTTPResponse/range"

# Cached files from the "QMC2" header's record table, behind their two-byte size and before a
# response header: a download whose length matches, one without a length, one cut short, a game's
# file, and a header whose size runs past the file.
mkdir -p "$out/CacheFile"
python3 - "$out/CacheFile" <<'PY'
import os, struct, sys
out = sys.argv[1]
def qmc2(day, *fields):
    strings = b"".join(bytes([len(f) % 256]) + f[:len(f) % 256] for f in fields)
    return b"QMC2" + struct.pack("<IH", day, 11 + len(strings)) + strings + b"\n"
def seed(file, response):
    return struct.pack("<H", len(file)) + file + response
seeds = {
    "length": seed(qmc2(261, b"n", b" Tue,", b"", b" 5") + b"hello",
                   b"HTTP/1.0 200 OK\r\nLast-Modified: Tue,\r\nContent-Length: 5\r\n\r\n"),
    "no-length": seed(qmc2(5, b"n", b"", b' "x"', b"") + b"abc",
                      b'HTTP/1.0 206 Partial Content\r\nETag: "x"\r\n\r\n'),
    "short": seed(qmc2(0, b"n", b"", b"", b" 9") + b"short", b"HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\n"),
    "engine": seed(b"YEC2data", b"HTTP/1.0 200 OK\n\n"),
    "past-end": seed(b"QMC2\0\0\0\0\xff\0\x03", b""),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
PY

# Font files from the file's field tables: static fonts of each version, dynamic fonts embedding a
# small BDF bitmap font (which FreeType opens), bytes that are no font, and a data size past the end.
mkdir -p "$out/FontFile"
python3 - "$out/FontFile" <<'PY'
import os, struct, sys
out = sys.argv[1]
def header(version):
    return struct.pack("<I", 3) + b"WbX" + bytes([version])
def string(text):
    return struct.pack("<I", len(text)) + text
glyphs = b""
for code, rows in ((65, ["18", "24", "42", "7E", "42", "42"]), (103, ["3C", "44", "3C", "04", "38", "00"]),
                   (32, ["00"] * 6), (233, ["08", "3C", "42", "7E", "40", "3C"])):
    glyphs += b"STARTCHAR c%d\nENCODING %d\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 6 0 -1\nBITMAP\n" % (code, code)
    glyphs += "".join(r + "\n" for r in rows).encode() + b"ENDCHAR\n"
bdf = (b"STARTFONT 2.1\nFONT -fuzz-seed-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
       b"FONTBOUNDINGBOX 8 6 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 5\nFONT_DESCENT 1\nENDPROPERTIES\n"
       b"CHARS 4\n" + glyphs + b"ENDFONT\n")
seeds = {}
for version in range(1, 5):
    body = struct.pack("<II", 1 | (0 << 8), 0) + string(b"Glyphs")
    if version >= 2: body += bytes(range(256))
    if version >= 4: body += struct.pack("<f", 1.25)
    seeds["static-v%d" % version] = header(version) + body
seeds["digits"] = header(4) + struct.pack("<II", 2 | (255 << 8), 0) + string(b"") + bytes(256) + struct.pack("<f", 1.0)
for version in (2, 3, 4):
    body = struct.pack("<II", 3, 0) + (struct.pack("<H", 128) if version >= 3 else b"")
    body += struct.pack("<I", len(bdf)) + bdf + (struct.pack("<f", 1.0) if version >= 4 else b"")
    seeds["bdf-v%d" % version] = header(version) + body
seeds["not-a-font"] = header(4) + struct.pack("<IIHI", 3, 0, 64, 16) + b"\x00\x01\x00\x00" * 4 + struct.pack("<f", 1.0)
seeds["past-end"] = header(4) + struct.pack("<IIHI", 3, 0, 64, 100000) + b"ab"
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
PY

# Texts behind the font, option, cursor, box width and text height fields: Latin words in a narrow
# box, Arabic letters joined right to left, digits, lines clipped by a short box, UTF-8 cut short.
mkdir -p "$out/TextLayout"
printf '\0\1\3\0\364\1\144\0one,two three\tfour\nfive \303\251t\303\251' > "$out/TextLayout/latin"
printf '\1\11\2\0\350\3\62\0\330\250\331\204\330\247 \330\250\330\250\330\250 12 \331\204\330\245' > "$out/TextLayout/arabic"
printf '\2\2\377\377\20\47\310\0-12.5%%\n+3/4' > "$out/TextLayout/digits"
printf '\0\5\0\0\350\3\220\1aa\nbb\ncc\ndd' > "$out/TextLayout/clipped"
printf '\0\1\1\0\144\0\12\0ab\342\202' > "$out/TextLayout/cut"

# Network-environment documents from printf: every server element with a user and an environment,
# an environment alone with the long names, a URL-encoded login answer, a refused login.
mkdir -p "$out/EnvironmentDocument"
printf '<Env><N><ES u="http://e/" s="sid=1;" m="POST"/><S n="a" u="h:1" s="r"/><SS n="a" u="h:2"/><AS u="http://a/"/><DS u="LOCAL"/></N><U><L idu="5"/></U><VE i="5" n="save"><V t="1" n="score" >12.500000</V><V t="4" n="list" ><V t="1" >1.000000</V><V t="2" >a&lt;b</V><V t="0" ></V></V><V t="3" n="b" >true</V></VE></Env>' > "$out/EnvironmentDocument/full"
printf '<VE userId="0" name="x"><Var type="STRING" name="s">a\\b</Var><V t="BOOLEAN">1</V><V t="NUMBER" n="n">-1e3</V></VE>' > "$out/EnvironmentDocument/environment"
printf '%%3CR%%3E%%3CNetwork%%3E%%3CKVEServer+name%%3D%%22b%%22+url%%3D%%22h%%22%%2F%%3E%%3C%%2FNetwork%%3E%%3CUsers%%3E%%3CLocal+userId%%3D%%227%%22%%2F%%3E%%3C%%2FUsers%%3E%%3C%%2FR%%3E' > "$out/EnvironmentDocument/encoded"
printf '<R><U><L idu="INVALID"/><L idu=""/></U></R>' > "$out/EnvironmentDocument/refused"

# Users' local environment files from python's zlib (mode byte 0): binary content with every type
# (an unknown one, an empty string, a repeated name), XML content of both list names, a count
# promising more than the content holds, and a file cut in its stream; and the binary and XML
# contents alone for the target to compress (mode byte 1, then the version byte).
mkdir -p "$out/LocalEnvironment"
python3 - "$out/LocalEnvironment" <<'PY'
import struct, sys, zlib
out = sys.argv[1]

def entry(name, kind, value=b""):
    return struct.pack("<I", len(name) + 1) + name + b"\0" + bytes([kind]) + value

def text(value):
    return struct.pack("<I", len(value) + 1) + value + b"\0"

def qms(version, content):
    return bytes([version]) + struct.pack("<I", len(content)) + zlib.compress(content, 9)

binary = struct.pack("<I", 6) + entry(b"n", 1, struct.pack("<f", 1.5)) + entry(b"s", 2, text(b"")) + \
    entry(b"b", 3, b"\1") + entry(b"t", 4) + entry(b"s", 2, text(b"again")) + entry(b"long name", 2, text(b"x" * 300))
seeds = {
    "binary": qms(2, binary),
    "xml": qms(1, b'<VE><V t="1" n="a">2</V><V t="2" n="b">x&amp;y</V><V t="4" n="t"><V t="1">1</V></V></VE>'),
    "xml-old": qms(1, b'<R><Environnement><Var type="BOOLEAN" name="f">true</Var></Environnement></R>'),
    "short-count": qms(2, struct.pack("<I", 9) + entry(b"n", 1, struct.pack("<f", 2.0))),
    "cut": qms(2, binary)[:-6],
}
for name, data in seeds.items():
    with open(out + "/" + name, "wb") as f:
        f.write(b"\0" + data)
contents = {
    "content-binary": b"\2" + binary,
    "content-xml": b"\1" + b'<R><VE><V t="3" n="c">1</V><V t="2" n="s">&lt;&amp;</V><V t="9" n="u"/></VE></R>',
}
for name, data in contents.items():
    with open(out + "/" + name, "wb") as f:
        f.write(b"\1" + data)
PY

# HUD command streams from printf, after the frame count and the frame time (in sixteenths of a
# second): a sleep and a timer command, a call that waits with its arguments then a restart, stops,
# finishes and a restart naming the tokens, a string cut short, and a command of every type.
mkdir -p "$out/HUDCommandStream"
printf '\10\2\15\10\0\0\172\103\377\17\12\2\0\0\0\377' > "$out/HUDCommandStream/sleep"
printf '\20\1\2\12\4\0\0\0\1\1\10\0\0\200\77\11\2\0\0\0a\0\13\15\13\7\377\103\377' > "$out/HUDCommandStream/call"
printf '\6\4\30\12\3\0\0\0\377\104\12\4\0\0\0\377\20\12\2\0\0\0\377\103\377' > "$out/HUDCommandStream/stops"
printf '\3\1\2\12\3\0\0\0\1\0\11\377\377' > "$out/HUDCommandStream/cut"
python3 -c "
import sys
out = bytearray(b'\x04\x02')
for t in range(1, 70):
    out += bytes([t, 10, 1, 0, 0, 0, 8, 0, 0, 0x80, 0x3f, 0xff])
sys.stdout.buffer.write(bytes(out))" > "$out/HUDCommandStream/every"

# HUD action text lines from printf, after the frame count: a visibility switch naming the label,
# a timer started and an action called, a position with numbers and a sleep, a string, runtime
# values, and lines cut inside their tokens.
mkdir -p "$out/HUDActionText"
printf '\10<4><4,5>label<3,1>1\n<15><5,1>t\n<2><6,2>go<3,1>0' > "$out/HUDActionText/references"
printf '\20<7><4,5>label<1,7>12.5xyz<7,4>-2e1\n<13><1,3>0.5\n<9><4,5>label<1,3>128' > "$out/HUDActionText/numbers"
printf '\4<23><2,5>hello<8,2>13<8,1>7\nno bracket\n<4><4,99>label\n<4><4\n<4><4,6>lab' > "$out/HUDActionText/cut"

# Edit box input from python, after the encoding byte and the maximum length: Latin-1, lone lead
# and cut bytes typed and set into a UTF-8 box, a box switched between encodings, queued key events
# (a surrogate half among them) and polled keys, and a limit a few bytes away.
python3 - "$out/HUDEditText" <<'PY'
import os, struct, sys
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
SET, BYTES, BYTE, DEL, BACKSPACE, RIGHT, LEFT, CURSOR, SWITCH, LIMIT, QUEUED, POLLED, SETANY = range(13)
def text(t): return bytes([SET, len(t)]) + t
def anytext(t): return bytes([SETANY, len(t)]) + t
def insert(t): return bytes([BYTES, len(t)]) + t
def queued(character, key, down): return bytes([QUEUED]) + struct.pack("<HBB", character, key, down)
def polled(key, down): return bytes([POLLED, key, down])
seeds = {
    "typed": b"\x01" + struct.pack("<H", 1024) + bytes([BYTE, 0xE9, BYTE, 0xC3, BYTE, 0x80]) + insert(b"\xE2\x82")
             + insert(b"\xF0\x9F\x98\x80") + bytes([LEFT, BACKSPACE, RIGHT, DEL]),
    "set": b"\x01" + struct.pack("<H", 12) + text(b"caf\xE9 \xED\xA0\x80") + bytes([CURSOR, 3, 0, 0, CURSOR, 2, 0, 1])
           + text(b"xxxxxxxxxx\xC3\xA9\xC3\xA9") + bytes([LIMIT, 4, 0]) + text(b"\xF0\x9F\x98\x80\xF0\x9F\x98\x80"),
    "switched": b"\x00" + struct.pack("<H", 64) + bytes([BYTE, 0xE8, BYTE, ord("t"), BYTE, 0xC3, LEFT, SWITCH, BACKSPACE])
                + insert(b"\xA9") + bytes([SWITCH, BYTE, 0xE9, SWITCH]),
    "keys": b"\x01" + struct.pack("<H", 32) + queued(0xE9, 108, 1) + queued(0xE9, 108, 0) + queued(0xD83D, 0, 1)
            + queued(0x20AC, 98, 1) + queued(0, 76, 1) + polled(98, 1) + polled(98, 0) + polled(109, 1)
            + polled(109, 0) + polled(28, 1) + polled(0, 1) + polled(76, 1) + polled(76, 0),
    "setany": b"\x01" + struct.pack("<H", 8) + text(b"abcdef") + anytext(b"a\xC3\xA9\xE2\x82") + bytes([LEFT])
              + anytext(b"\xE9\xFF\xC3") + bytes([SWITCH]) + anytext(b"\xC0\xAF\xED\xA0\x80") + bytes([SWITCH]),
}
for name, seed in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(seed)
PY

# Native calls from python: every slot of the native table in turn, with arguments of each tag
# (numbers, strings with their bytes, booleans, live and stale handles, unknown tags).
mkdir -p "$out/NativeCall"
python3 - "$out/NativeCall" <<'PY'
import struct, sys
for seed in range(12):
    calls = []
    for n in range(60):
        slot = seed * 60 + n
        args = b""
        argc = (slot % 5) + (11 if slot % 7 == 0 else 0)
        for a in range(argc):
            tag = (slot + a) % 6
            if tag == 2:
                args += struct.pack("<BI", tag, 5) + b"hello"
            elif tag == 1:
                args += struct.pack("<Bf", tag, [1.9, -2.5, 3.0, 1e30][a % 4])
            else:
                args += struct.pack("<BI", tag, a % 5)
        calls.append(struct.pack("<BHB", n % 2, slot, argc) + args)
    with open(f"{sys.argv[1]}/slots-{seed}", "wb") as f:
        f.write(bytes([len(calls)]) + b"".join(calls))
PY

# Block-shaped calls on every slot: the mesh (entry 12), the pixel map (13) and the object (1) first,
# small numbers, then raw addresses, which the target points into its guarded block.
python3 - "$out/NativeCall" <<'PY'
import struct, sys
for seed in range(81):
    calls = []
    for n in range(60):
        slot = (seed * 60 + n) // 3
        handle = [12, 13, 1][n % 3]
        args = struct.pack("<BI", 4, handle)
        for number in (0.0, 1.0, 2.0, 4.0):
            args += struct.pack("<Bf", 1, number)
        args += struct.pack("<BI", 4, 8) + struct.pack("<BI", 4, 8)
        calls.append(struct.pack("<BHB", 1, slot, 7) + args)
    with open(f"{sys.argv[1]}/blocks-{seed}", "wb") as f:
        f.write(bytes([len(calls)]) + b"".join(calls))
PY

# Script calls from python: every row position of every package slot in turn, inside a few
# handler calls, with arguments of each kind (nil, booleans, raw and awkward numbers, strings with
# their bytes, tables, handles and raw light user data).
mkdir -p "$out/ScriptCall"
python3 - "$out/ScriptCall" <<'PY'
import struct, sys
for seed in range(12):
    handler_calls = []
    for h in range(6):
        calls = []
        for n in range(7):
            row = seed * 42 + h * 7 + n
            args = b""
            argc = row % 5 + (3 if row % 4 == 0 else 0)
            for a in range(argc):
                kind = (row + a) % 8
                if kind == 2:
                    args += struct.pack("<Bf", kind, [1.9, -2.5, 3.0, 1e30][a % 4])
                elif kind == 4:
                    args += struct.pack("<BB", kind, 5) + b"Stage"
                elif kind == 7:
                    args += struct.pack("<BI", kind, 0x100 + a)
                elif kind in (3, 6):
                    args += struct.pack("<BB", kind, (row * 3 + a) % 40)
                else:
                    args += struct.pack("<B", kind | (0x80 if a % 2 else 0))
            calls.append(struct.pack("<BHB", row % 36, row // 3, argc) + args)
        handler_calls.append(bytes([len(calls)]) + b"".join(calls))
    with open(f"{sys.argv[1]}/rows-{seed}", "wb") as f:
        f.write(bytes([len(handler_calls)]) + b"".join(handler_calls))
PY

for target in "$out"/*; do
  echo "$(basename "$target"): $(find "$target" -type f | wc -l) seeds"
done

