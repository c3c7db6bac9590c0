#!/usr/bin/env python3
"""Counts how many HTTP connections are open at once, on 127.0.0.1.

    counting_server.py COUNT RECORD HOLD

prints its port on the first line, serves COUNT connections (each in a thread of its own), writes
the most connections it had open at once to RECORD and exits. The connections open are answered
"ok" together once HOLD of them are open (after 0.2 s more, in which one more than the client
should open would be counted), once all COUNT have come, or when none came for 3 s: a client as
slow as it may be on a loaded machine is never answered before it opened all it is allowed to.
"""
import socket
import sys
import threading
import time

count = int(sys.argv[1])
hold = int(sys.argv[3])
lock = threading.Lock()
state = {"open": 0, "most": 0, "seen": 0, "last": time.monotonic(), "full": None}


def serve(conn):
    with lock:
        state["open"] += 1
        state["most"] = max(state["most"], state["open"])
        state["seen"] += 1
        state["last"] = time.monotonic()
        if state["open"] >= hold and state["full"] is None:
            state["full"] = state["last"]
    try:
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(4096)
            if not chunk:
                break
            data += chunk
        while True:
            with lock:
                now = time.monotonic()
                if state["seen"] == count or now - state["last"] >= 3.0:
                    break
                if state["full"] is not None and now - state["full"] >= 0.2:
                    break
            time.sleep(0.02)
        with lock:
            state["open"] -= 1
            if state["open"] == 0:
                state["full"] = None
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
