#!/usr/bin/env python3
"""A download and upload peer for the cache tests on 127.0.0.1.

    cache_server.py FOLDER RECORD_PREFIX

serves the files of FOLDER on a port chosen by the system and prints the port on the first line
of its output. GET /NAME answers the file at once; GET /slow/NAME sends it in ten pieces, 0.3 s
apart; a POST to any other path than /upload answers as the GET would (a download that sends
values). POST /upload?sha1=HEX takes a multipart upload, answers 200 when the SHA-1 of its file
part is HEX and 400 otherwise. Each request appends one line to RECORD_PREFIX.log: "GET /path",
"POST /path BODY", or "POST /upload ok NAME" / "POST /upload mismatch SHA1". The tests stop it by
its process id.
"""
import email.parser
import email.policy
import hashlib
import http.server
import os
import sys
import time
import urllib.parse

folder, record = sys.argv[1], sys.argv[2] + ".log"


def note(line):
    with open(record, "a") as log:
        log.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, format, *args):
        pass

    def answer(self, code, body):
        self.send_response(code)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        note(f"GET {self.path}")
        self.serve()

    def serve(self):
        path = self.path.split("?")[0]
        slow = path.startswith("/slow/")
        name = path[len("/slow/"):] if slow else path[1:]
        local = os.path.realpath(os.path.join(folder, name))
        if not local.startswith(os.path.realpath(folder) + os.sep) or not os.path.isfile(local):
            self.answer(404, b"missing")
            return
        with open(local, "rb") as source:
            data = source.read()
        if not slow:
            self.answer(200, data)
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        step = max(1, len(data) // 10)
        try:
            for start in range(0, len(data), step):
                self.wfile.write(data[start:start + step])
                self.wfile.flush()
                time.sleep(0.3)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_POST(self):
        query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if urllib.parse.urlparse(self.path).path != "/upload":
            note(f"POST {self.path} {body.decode(errors='replace')}")
            self.serve()
            return
        head = f"Content-Type: {self.headers.get('Content-Type', '')}\r\n\r\n".encode()
        message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
        parts = [part for part in message.iter_parts()] if message.is_multipart() else []
        content = parts[0].get_payload(decode=True) if parts else b""
        digest = hashlib.sha1(content).hexdigest()
        if parts and digest == query.get("sha1", [""])[0]:
            note(f"POST /upload ok {parts[0].get_filename()}")
            self.answer(200, b"ok")
        else:
            note(f"POST /upload mismatch {digest}")
            self.answer(400, b"mismatch")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
