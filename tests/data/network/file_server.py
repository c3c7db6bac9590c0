#!/usr/bin/env python3
"""Python's own file server (the handler of `python3 -m http.server`) on 127.0.0.1.

    file_server.py FOLDER RECORD_PREFIX

serves FOLDER on a port chosen by the system, prints the port on the first line of its output and
appends one line per request ("GET /path") to RECORD_PREFIX.log. The tests stop it by its process
id.
"""
import functools
import http.server
import sys

folder, record = sys.argv[1], sys.argv[2] + ".log"


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_request(self, code="-", size="-"):
        with open(record, "a") as log:
            log.write(f"{self.command} {self.path}\n")

    def log_message(self, format, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
print(server.server_address[1], flush=True)
server.serve_forever()
