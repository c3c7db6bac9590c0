#!/usr/bin/env python3
"""Counts how many HTTP connections are open at once, on 127.0.0.1.

    counting_server.py COUNT RECORD

prints its port on the first line, serves COUNT connections (each in a thread of its own, answering
"ok" once all COUNT have come or none came for 0.5 s, so that every connection the client has open
at once is counted however slowly they arrive), writes the most connections it had open at once to
RECORD and exits.
"""
import socket
import sys
import threading
import time

count = int(sys.argv[1])
lock = threading.Lock()
state = {"open": 0, "most": 0, "seen": 0, "last": time.monotonic()}


def serve(conn):
    with lock:
        state["open"] += 1
        state["most"] = max(state["most"], state["open"])
        state["seen"] += 1
        state["last"] = time.monotonic()
    try:
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(4096)
            if not chunk:
                break
            data += chunk
        while True:
            with lock:
                if state["seen"] == count or time.monotonic() - state["last"] >= 0.5:
                    break
            time.sleep(0.02)
        with lock:
            state["open"] -= 1
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok")
    finally:
        conn.close()


listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(("127.0.0.1", 0))
listener.listen(32)
listener.settimeout(30)
print(listener.getsockname()[1], flush=True)
threads = []
for _ in range(count):
    conn, _ = listener.accept()
    thread = threading.Thread(target=serve, args=(conn,))
    thread.start()
    threads.append(thread)
for thread in threads:
    thread.join()
with open(sys.argv[2], "w") as f:
    f.write(str(state["most"]))
