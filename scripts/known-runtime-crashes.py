#!/usr/bin/env python3
"""Whether every test of the last ctest run that failed did so only through one of two known faults
outside the project, and so may run once more:

- LeakSanitizer's own thread tracer crashed at exit ("Tracer caught signal", then "LeakSanitizer
  has encountered a fatal error") after the test program itself had passed: the sanitizer runtime
  reading another thread's dynamic TLS (seen with Mesa's threads).
- Mesa 22.3's llvmpipe driver (swrast_dri.so, build 131f52a8...) read past the end of an ARB
  program's instruction array while validating its sampler views (st_get_sampler_views reads the
  GLSL version through a union that holds the ARB instructions for ARB programs): 4 bytes at
  offset 288, past the array for programs of six instructions or fewer. The driver is not built
  with the address sanitizer, so the read goes unseen unless the array is the last block before
  unmapped heap, where it faults: a SEGV whose frame #0 is swrast_dri.so+0x15865e.

    known-runtime-crashes.py BUILD_DIR

Exits 0 and lists those tests when all failures are of these kinds, 1 otherwise (or when nothing
failed, or the logs are missing).
"""
import os
import re
import sys

MESA_BUILD = "131f52a844fe966efc4bff58384221de9417839d"


def tracer_crash(output):
    tracer = output.find("Tracer caught signal")
    return (tracer >= 0 and "LeakSanitizer has encountered a fatal error" in output[tracer:]
            and "[  PASSED  ]" in output[:tracer] and "[  FAILED  ]" not in output
            and "ERROR: AddressSanitizer" not in output and "runtime error:" not in output)


def mesa_sampler_view_read(output):
    reports = re.findall(r"ERROR: AddressSanitizer: (.*)", output)
    if len(reports) != 1 or not reports[0].startswith("SEGV on unknown address"):
        return False
    first = re.search(r"^\s*#0 .*$", output[output.find("ERROR: AddressSanitizer"):], re.M)
    return (first is not None and "swrast_dri.so+0x15865e" in first.group(0)
            and MESA_BUILD in first.group(0) and "[  FAILED  ]" not in output
            and "runtime error:" not in output)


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
    if not block or not (tracer_crash(block.group(1)) or mesa_sampler_view_read(block.group(1))):
        sys.exit(1)
    print(name)
