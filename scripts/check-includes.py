#!/usr/bin/env python3
"""Whether every source and test file of the project compiles on its own, as the default build
compiles it. CI's trees compile each folder as one file, where a file that misses an include can
borrow it from a file before it; this check catches that at the cost of parsing each file alone,
without code generation.

    check-includes.py TREE [--jobs N] [FILE-PATTERN...]

TREE is configured (tests on, no unity build; a new tree with the compiler of CC and CXX) and its
generated headers are built. Each compilation of TREE's compile_commands.json whose source
lies in the checkout runs with -fsyntax-only instead of producing an object, N at once (the
processors' count unless given); FILE-PATTERNs, when given, keep only the sources whose path holds
one of them. Each file that does not compile is named with the compiler's first errors; exit
status 1 then, 0 when every file compiled.
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Headers the build writes or lays out before the sources that include them compile.
GENERATED = ["KVEXIdentifiersHeader", "KVEXPluginSDK"]


def configure(tree):
    # Run every time, so that the list of compilations follows the build files.
    subprocess.run(["cmake", "-S", TOP, "-B", tree, "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DVELMORA_BUILD_TESTS=ON",
                    "-DVELMORA_BUILD_BENCH=OFF", "-DVELMORA_UNITY_TESTS=OFF", "-DVELMORA_UNITY_LIBS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", tree, "--target"] + GENERATED, check=True, stdout=subprocess.DEVNULL)


def syntax_command(entry):
    """The entry's compilation without its launcher, its object, its precompiled header, its
    optimisation and its debugging information: a parse of the file alone."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    # The compiler cache's launcher ("cmake -E env ... ccache") comes before the compiler.
    if "ccache" in " ".join(words[:6]):
        words = words[[i for i, w in enumerate(words) if os.path.basename(w) == "ccache"][0] + 1:]
    command, skip = [], 0
    for i, word in enumerate(words):
        if skip:
            skip -= 1
        elif word == "-o":
            skip = 1
        elif word == "-Xclang" and words[i + 1:i + 2] == ["-include-pch"]:
            # clang's precompiled header, which this tree does not build: its header is read instead.
            skip = 3
        elif word == "-c":
            command.append("-fsyntax-only")
        elif word.startswith("-g") or word.startswith("-O") or word == "-Winvalid-pch":
            continue
        else:
            command.append(word)
    return command


def check(entry):
    result = subprocess.run(syntax_command(entry), cwd=entry["directory"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if result.returncode == 0:
        return None
    errors = [line for line in result.stdout.splitlines() if "error" in line]
    return "\n".join(errors[:5] or result.stdout.splitlines()[:5])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("tree")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("patterns", nargs="*")
    arguments = parser.parse_intermixed_args()
    tree = os.path.abspath(arguments.tree)
    configure(tree)
    with open(os.path.join(tree, "compile_commands.json")) as f:
        entries = json.load(f)
    build = os.path.join(TOP, "build") + os.sep
    entries = [e for e in entries if e["file"].startswith(TOP + os.sep) and not e["file"].startswith(build) and
               not e["file"].startswith(tree + os.sep) and
               (not arguments.patterns or any(p in e["file"] for p in arguments.patterns))]
    start = time.monotonic()
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
        for entry, errors in zip(entries, pool.map(check, entries)):
            if errors is not None:
                failed += 1
                print("%s does not compile on its own:\n%s" % (os.path.relpath(entry["file"], TOP), errors), flush=True)
    print("check-includes: %d of %d files compiled on their own (%.0f s)" %
          (len(entries) - failed, len(entries), time.monotonic() - start))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
