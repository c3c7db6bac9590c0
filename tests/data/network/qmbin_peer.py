#!/usr/bin/env python3
"""A QMBIN peer written from the frame tables, as a server or a client, on 127.0.0.1.

    qmbin_peer.py server SCRIPT RECORD
    qmbin_peer.py client PORT SCRIPT RECORD

A server prints its port on the first line and serves every connection in a thread of its own; a
client connects to PORT and prints 0. SCRIPT is a JSON file:

    {"tag": "QMS3",                       the tag of the frames this peer writes
     "greet": [FRAME, ...],               sent as soon as a connection is open
     "on": {"4096": [FRAME, ...], ...},   sent each time a system frame of that command arrives
     "on_user_message": [FRAME, ...]}     sent each time an M frame arrives

where FRAME is [kind, user, target, payload in hex] or [kind, user, target, payload in hex, DELAYS]:
DELAYS lists the seconds to wait before sending the frame, the n-th entry for the n-th time it is
sent on the connection (the last entry for every later time). In place of a frame, ["raw", hex]
sends those bytes as they are (a frame cut short, a header announcing too long a payload) and
["close"] closes the connection. A script may instead be {"connections": [SCRIPT, ...]}: connection
n follows the n-th script, every later connection the last one. RECORD.n is created when connection
n opens, so the files count the connections, and every frame received on it is appended as a line
"kind user target payload-hex". Runs until terminated.
"""
import json
import socket
import struct
import sys
import threading
import time

HEADER = 17
TAGS = (b"QMS3", b"QMN3")


def frame(tag, kind, user, target, payload_hex, delays=None):
    payload = bytes.fromhex(payload_hex)
    return tag + kind.encode() + struct.pack("<III", len(payload), user, target) + payload


def find_tag(data, start):
    found = [i for i in (data.find(t, start) for t in TAGS) if i >= 0]
    return min(found) if found else -1


class Closed(Exception):
    pass


def close_after_sending(conn):
    """Ends the connection after what was sent: the end follows the bytes, and what the other side
    still sends is read first, lest the close reset the connection and the bytes with it."""
    conn.shutdown(socket.SHUT_WR)
    conn.settimeout(0.2)
    try:
        while conn.recv(65536):
            pass
    except OSError:
        pass


def send(conn, tag, f):
    if f[0] == "close":
        close_after_sending(conn)
        raise Closed()
    conn.sendall(bytes.fromhex(f[1]) if f[0] == "raw" else frame(tag, *f))


def serve(conn, script, record):
    tag = script.get("tag", "QMS3").encode()
    replies = script.get("on", {})
    on_message = script.get("on_user_message", [])
    sent = {}
    with open(record, "a") as out:
        try:
            for f in script.get("greet", []):
                send(conn, tag, f)
            receive(conn, tag, replies, on_message, out, sent)
        except (Closed, OSError):
            pass
    conn.close()


def receive(conn, tag, replies, on_message, out, sent):
    data = b""
    while True:
        try:
            chunk = conn.recv(65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
        while True:
            pos = find_tag(data, 0)
            if pos < 0 or len(data) - pos < HEADER:
                break
            kind = chr(data[pos + 4])
            length, user, target = struct.unpack_from("<III", data, pos + 5)
            if len(data) - pos - HEADER < length:
                break
            payload = data[pos + HEADER:pos + HEADER + length]
            data = data[pos + HEADER + length:]
            out.write("%s %d %d %s\n" % (kind, user, target, payload.hex()))
            out.flush()
            answers = on_message if kind == "M" else (replies.get(str(target), []) if kind in "STY" else [])
            for f in answers:
                if len(f) > 4:
                    n = sent.get(id(f), 0)
                    sent[id(f)] = n + 1
                    time.sleep(f[4][min(n, len(f[4]) - 1)])
                send(conn, tag, f)


def main():
    role = sys.argv[1]
    if role == "server":
        script_path, record = sys.argv[2], sys.argv[3]
    else:
        port, script_path, record = int(sys.argv[2]), sys.argv[3], sys.argv[4]
    with open(script_path) as f:
        script = json.load(f)
    if role == "client":
        conn = socket.create_connection(("127.0.0.1", port))
        print(0, flush=True)
        serve(conn, script, record + ".0")
        return
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    n = 0
    while True:
        conn, _ = listener.accept()
        scripts = script.get("connections", [script])
        threading.Thread(target=serve, args=(conn, scripts[min(n, len(scripts) - 1)], "%s.%d" % (record, n)),
                         daemon=True).start()
        n += 1


if __name__ == "__main__":
    main()
