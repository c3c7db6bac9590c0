#!/usr/bin/env python3
"""An authentication server for the login tests, on 127.0.0.1.

    login_server.py LOGIN PASSWORD RECORD_PREFIX

listens on a port chosen by the system and prints it on the first line of its output, then answers
every POST with a network-environment document: a form (read with urllib.parse.parse_qs) whose
LOGIN and PWD are LOGIN and PASSWORD gets the user id 42, an environment server (whose session
text holds "+" and "%2B") and a QMBIN server; the passwords "error", "blank", "empty" and "broken"
get an error document, a body of blanks, an empty body and a document cut short; any other form
gets the user id "INVALID". Each request's path, cookies and form go to RECORD_PREFIX.<n> as
JSON. The tests stop the server by its process id.
"""
import http.server
import json
import sys
import urllib.parse

LOGIN, PASSWORD, PREFIX = sys.argv[1], sys.argv[2], sys.argv[3]
ACCEPTED = (b'<Env><N><ES u="http://127.0.0.1/env" s="sid=7+a%2Bb;" m="POST"/>'
            b'<S n="arena" u="127.0.0.1:6000" s="room"/></N>'
            b'<U><L idu="42"/></U></Env>')
REFUSED = b'<Env><U><L idu="INVALID"/></U></Env>'
FAILURES = {
    "error": b"<error>bad password</error>",
    "blank": b" \r\n ",
    "empty": b"",
    "broken": b'<Env><U><L idu="5"/>',
}


class Handler(http.server.BaseHTTPRequestHandler):
    count = 0

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("latin-1")
        form = urllib.parse.parse_qs(body, keep_blank_values=True)
        with open("%s.%d" % (PREFIX, Handler.count), "w") as record:
            json.dump({"path": self.path, "cookie": self.headers.get("Cookie", ""), "form": form}, record)
        Handler.count += 1
        ok = form.get("LOGIN") == [LOGIN] and form.get("PWD") == [PASSWORD]
        answer = ACCEPTED if ok else FAILURES.get(form.get("PWD", [""])[0], REFUSED)
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
