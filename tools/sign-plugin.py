#!/usr/bin/env python3
"""Signs a native plug-in folder for the player (docs/plugins.md).

usage: sign-plugin.py FOLDER CERTIFICATE KEY [--variant]

FOLDER is the plug-in's folder as the pack will hold it, named after the plug-in (Plugins/<name>);
its Manifest.xml holds the manifest's XML text. CERTIFICATE is the signer's PEM certificate, KEY its
private key (PEM). The certificate goes into the manifest's <certificate> element, and one signed
record covering every other file of the folder is written after the manifest's end marker (a
signed manifest given again is signed anew). --variant signs for a variant pack, whose signatures
are stored unmasked.

What the record signs: the SHA-1 (40 lower-case hexadecimal digits) of the manifest's text, its end
marker "</manifest>" and the byte after it, followed by the SHA-1 text of each covered file in the
record's order. The signature is made with `openssl dgst -sha1 -sign KEY`. Each file is named in the
record by the CRC-32 of its entry name ("Plugins/<name>/<path in the folder>").
"""
import hashlib
import os
import re
import struct
import subprocess
import sys
import zlib

END_MARKER = b"</manifest>"
VERIFIED_RECORD = 3
# Packs other than variant packs store a signature XORed, from its sixth byte on, with the four
# bytes (least significant first) of the CRC-32 of the digest text masked by this constant.
SIGNATURE_MASK = 0x5EC0DE5A
MASK_START = 5


def fail(message):
    sys.stderr.write("sign-plugin: %s\n" % message)
    sys.exit(1)


def certificate_element(certificate_path):
    with open(certificate_path, "rb") as file:
        pem = file.read().decode("ascii", "replace")
    found = re.search(r"-----BEGIN CERTIFICATE-----(.*?)-----END CERTIFICATE-----", pem, re.S)
    if not found:
        fail("%s holds no PEM certificate" % certificate_path)
    lines = [line.strip() for line in found.group(1).split("\n") if line.strip()]
    return "<certificate>\n" + "".join("      %s\n" % line for line in lines) + "    </certificate>"


def manifest_text(manifest, certificate):
    """The XML text before the end marker, carrying the certificate element."""
    end = manifest.find(END_MARKER)
    if end <= 0:
        fail("Manifest.xml has no end marker %s" % END_MARKER.decode())
    text = manifest[:end].decode("utf-8")
    if re.search(r"<certificate[^>]*>.*?</certificate>", text, re.S):
        return re.sub(r"<certificate[^>]*>.*?</certificate>", lambda _: certificate, text, count=1, flags=re.S)
    if "</plugin>" not in text:
        fail("Manifest.xml has no <plugin> element")
    return text.replace("</plugin>", "  " + certificate + "\n  </plugin>", 1)


def main(arguments):
    variant = "--variant" in arguments
    arguments = [argument for argument in arguments if argument != "--variant"]
    if len(arguments) != 3:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        return 2
    folder, certificate_path, key_path = arguments
    folder = os.path.normpath(folder)
    name = os.path.basename(folder)
    manifest_path = os.path.join(folder, "Manifest.xml")
    if not os.path.isfile(manifest_path):
        fail("%s does not exist" % manifest_path)
    with open(manifest_path, "rb") as file:
        manifest = file.read()
    head = manifest_text(manifest, certificate_element(certificate_path)).encode("utf-8") + END_MARKER + b"\n"
    digest = hashlib.sha1(head).hexdigest()

    keys = []
    signed = digest.encode("ascii")
    for root, _, files in sorted(os.walk(folder)):
        for file_name in sorted(files):
            path = os.path.join(root, file_name)
            relative = os.path.relpath(path, folder).replace(os.sep, "/")
            if relative == "Manifest.xml":
                continue
            with open(path, "rb") as file:
                signed += hashlib.sha1(file.read()).hexdigest().encode("ascii")
            keys.append(zlib.crc32(("Plugins/%s/%s" % (name, relative)).encode("utf-8")))
    if not keys:
        fail("%s holds no file to sign besides its manifest" % folder)

    result = subprocess.run(["openssl", "dgst", "-sha1", "-sign", key_path], input=signed, capture_output=True)
    if result.returncode != 0 or not result.stdout:
        fail("openssl could not sign with %s: %s" % (key_path, result.stderr.decode(errors="replace").strip()))
    signature = bytearray(result.stdout)
    if not variant:
        mask = struct.pack("<I", zlib.crc32(digest.encode("ascii")) & SIGNATURE_MASK)
        for index in range(MASK_START, len(signature)):
            signature[index] ^= mask[(index - MASK_START) % 4]

    record = struct.pack("<II", VERIFIED_RECORD, len(keys)) + b"".join(struct.pack("<I", key) for key in keys)
    with open(manifest_path, "wb") as file:
        file.write(head + struct.pack("<I", 1) + record + bytes(signature))
    print("signed %d file(s) of %s" % (len(keys), folder))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
