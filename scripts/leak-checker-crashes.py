#!/usr/bin/env python3
"""Whether every test of the last ctest run that failed did so only because LeakSanitizer's own
thread tracer crashed at exit ("Tracer caught signal", then "LeakSanitizer has encountered a fatal
error"), after the test program itself had passed. That crash comes from the sanitizer runtime
reading another thread's dynamic TLS (seen with Mesa's threads), not from the code under test.

    leak-checker-crashes.py BUILD_DIR

Exits 0 and lists those tests when all failures are of that kind, 1 otherwise (or when nothing
failed, or the logs are missing).
"""
import os
import re
import sys

temporary = os.path.join(sys.argv[1], "Testing", "Temporary")
try:
    with open(os.path.join(temporary, "LastTestsFailed.log")) as f:
        failed = [line.strip().split(":", 1)[1] for line in f if ":" in line]
    with open(os.path.join(temporary, "LastTest.log"), errors="replace") as f:
        log = f.read()
except OSError:
    sys.exit(1)
if not failed:
    sys.exit(1)
for name in failed:
    block = re.search(r'^"%s" start time:.*?^Output:\n(.*?)<end of output>' % re.escape(name), log, re.S | re.M)
    if not block:
        sys.exit(1)
    output = block.group(1)
    tracer = output.find("Tracer caught signal")
    if (tracer < 0 or "LeakSanitizer has encountered a fatal error" not in output[tracer:]
            or "[  PASSED  ]" not in output[:tracer] or "[  FAILED  ]" in output
            or "ERROR: AddressSanitizer" in output or "runtime error:" in output):
        sys.exit(1)
    print(name)
