#!/usr/bin/env python3
"""A scripted peer for the HTTP request tests, on 127.0.0.1.

    http_server.py SCRIPT.json RECORD_PREFIX

listens on a port chosen by the system and prints it on the first line of its output, then serves
the connections that SCRIPT.json lists, one after the other, and exits. The script is
{"tls": {...}?, "connections": [[step, ...], ...]}; each connection runs its steps in order and
closes:
    ["request"]          reads a request (header and Content-Length body) into RECORD_PREFIX.<n>
    ["send", TEXT]       sends TEXT (each character one byte, so binary bytes are written \\u00XX;
                         "{port}" becomes the server's port)
    ["repeat", TEXT, N]  sends TEXT N times
    ["sleep", SECONDS]   waits
    ["socks", REPLY]     reads a SOCKS 4 request into RECORD_PREFIX.<n>.socks and answers with the
                         reply code REPLY (90 grants), or nothing when REPLY is null
"tls" is {"cert": PEM, "key": PEM, "max_version": "TLSv1_1"?}; the name the client asked for
(SNI) is written to RECORD_PREFIX.sni. "timeout": SECONDS, when given, bounds the wait for each
connection and each of its steps: past it the server gives up on the connection, or exits. The
tests stop the server by its process id.
"""
import json
import socket
import ssl
import sys
import time
import warnings

# The TLS 1.1 server exists to be refused; its deprecation is no news.
warnings.simplefilter("ignore", DeprecationWarning)


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data and b"\n\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return data
        data += chunk
    end = data.find(b"\r\n\r\n")
    end = end + 4 if end >= 0 else data.find(b"\n\n") + 2
    length = 0
    for line in data[:end].decode("latin-1").splitlines():
        name, _, value = line.partition(":")
        if name.strip().lower() == "content-length":
            length = int(value.strip())
    while len(data) < end + length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        data += chunk
    return data


def read_socks(conn):
    data = b""
    while len(data) < 9 or data[8:].count(b"\0") < (2 if data[4:7] == b"\0\0\0" else 1):
        chunk = conn.recv(1)
        if not chunk:
            break
        data += chunk
    return data


def tls_context(options, prefix):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options["cert"], options["key"])
    if options.get("max_version") == "TLSv1_1":
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
        context.minimum_version = ssl.TLSVersion.TLSv1
        context.maximum_version = ssl.TLSVersion.TLSv1_1

    def remember(_socket, name, _context):
        with open(prefix + ".sni", "w") as f:
            f.write(name or "")

    context.sni_callback = remember
    return context


def main():
    with open(sys.argv[1]) as f:
        script = json.load(f)
    prefix = sys.argv[2]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    port = listener.getsockname()[1]
    # The bytes to send are made beforehand, so that a step's bytes follow the one before at once.
    for steps in script["connections"]:
        for step in steps:
            if step[0] == "send":
                step.append(step[1].replace("{port}", str(port)).encode("latin-1"))
            elif step[0] == "repeat":
                step.append(step[1].encode("latin-1") * step[2])
    print(port, flush=True)
    context = tls_context(script["tls"], prefix) if "tls" in script else None
    timeout = script.get("timeout")
    listener.settimeout(timeout)

    for number, steps in enumerate(script["connections"]):
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            return
        conn.settimeout(timeout)
        try:
            for step in steps:
                if step[0] == "socks":
                    with open("%s.%d.socks" % (prefix, number), "wb") as f:
                        f.write(read_socks(conn))
                    if step[1] is None:
                        time.sleep(30)
                    else:
                        conn.sendall(bytes([0, step[1], 0, 0, 0, 0, 0, 0]))
                elif step[0] == "tls":
                    conn = context.wrap_socket(conn, server_side=True)
                elif step[0] == "request":
                    with open("%s.%d" % (prefix, number), "wb") as f:
                        f.write(read_request(conn))
                elif step[0] in ("send", "repeat"):
                    conn.sendall(step[-1])
                elif step[0] == "sleep":
                    time.sleep(step[1])
        except (OSError, ssl.SSLError):
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    main()
