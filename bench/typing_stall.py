#!/usr/bin/env python3
"""The GUI thread's longest stall while typing into a 5 MB PHP document, with the code
analyzer's background checks on and off, in the same run.

Builds one PHP file of about 5 MB from a real PHP code base, starts the real program
(fresh user: own XDG folders and HOME) with the probe plug-in of the program tests, opens
the file and types into it at a steady rate: typing for a while, then a pause long enough
for the background check to run (3 s after the last edit), and again. A timer on the GUI
thread ticks every 5 ms; the longest gap between two ticks is the stall. The same is done
with "CodeAnalyzer"/"BackgroundChecks" set to 0. Prints both and their ratio (on / off);
the target is at most 1.5.

    python3 bench/typing_stall.py [--runs 3] [--seconds 24] [--megabytes 5]

Runs under the current display, or starts its own under xvfb-run when there is none.
Needs a build with the tests (build/tests/plugins/libTesselProbe.so) and php-cli; the PHP
code base is the Debian package the parser tests fetch (scripts/fetch-php-corpus.sh),
fetched when missing.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(ROOT, "build", "bin")
PROBE = os.path.join(ROOT, "build", "tests", "plugins", "libTesselProbe.so")


def php_files(corpus):
    files = []
    for folder, _, names in os.walk(corpus):
        for name in names:
            if name.endswith(".php"):
                path = os.path.join(folder, name)
                if os.path.isfile(path) and not os.path.islink(path):
                    files.append(path)
    files.sort()
    return files


def build_document(corpus, size, target):
    """One PHP text of at least `size` bytes: the code base's files one after the other,
    each without its own opening and closing tags, and a syntax error at the end. Line 1 is
    a comment the typing goes to."""
    parts = [b"<?php\n// \n"]
    total = len(parts[0])
    files = php_files(corpus)
    if not files:
        sys.exit(f"no PHP files in {corpus}")
    while total < size:
        for path in files:
            with open(path, "rb") as f:
                body = f.read().strip()
            if body.startswith(b"<?php"):
                body = body[5:]
            if body.endswith(b"?>"):
                body = body[:-2]
            body = body.strip(b"\n") + b"\n"
            parts.append(body)
            total += len(body)
            if total >= size:
                break
    # A syntax error on the last lines: with the checks on, the "Errors" bar lists it.
    parts.append(b"$bench_a = 1\n$bench_b = 2;\n")
    with open(target, "wb") as f:
        f.write(b"".join(parts))
    return total


def run_once(work, name, document, checks, args):
    base = os.path.join(work, name)
    app = os.path.join(base, "app")
    shutil.copytree(BIN, app, ignore=shutil.ignore_patterns("Plugins"))
    os.makedirs(os.path.join(app, "Plugins"))
    shutil.copy(PROBE, os.path.join(app, "Plugins"))
    env = dict(os.environ,
               XDG_CONFIG_HOME=os.path.join(base, "config"),
               XDG_DATA_HOME=os.path.join(base, "data"),
               XDG_CACHE_HOME=os.path.join(base, "cache"),
               HOME=os.path.join(base, "home"),
               QT_QPA_PLATFORM="xcb",
               TESSEL_PROBE_OUT=os.path.join(base, "probe.json"),
               TESSEL_PROBE_QUIT="1")
    for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"):
        os.makedirs(env[key], exist_ok=True)
    config = os.path.join(env["XDG_CONFIG_HOME"], "Tessel")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "TesselIDE.conf"), "w") as f:
        f.write(f"[CodeAnalyzer]\nBackgroundChecks={1 if checks else 0}\n")
    steps = [
        {"op": "open", "path": document, "as": "a", "flag": 1},
        # The first parse of the whole text and the check after opening are over.
        {"op": "wait", "ms": 6000},
        {"op": "setCaret", "doc": "a", "line": 1, "column": 3},
        {"op": "typeStall", "doc": "a", "ms": int(args.seconds * 1000), "everyMs": args.every,
         "typeMs": int(args.type_s * 1000), "restMs": int(args.rest_s * 1000), "tickMs": 5},
        {"op": "errorRows"},
    ]
    # Files over 2 MB are opened after a question: the user goes on.
    env["TESSEL_PROBE_DOCS"] = json.dumps({"steps": steps, "answers": ["Yes"]})
    wrap = args.wrap.split() if args.wrap else []
    proc = subprocess.run(wrap + [os.path.join(app, "Tessel")], env=env, stdin=subprocess.DEVNULL,
                          stdout=None if wrap else subprocess.DEVNULL, stderr=subprocess.PIPE,
                          timeout=args.seconds + 180)
    if proc.returncode != 0:
        sys.exit(f"Tessel exited with {proc.returncode}: {proc.stderr.decode(errors='replace')[-2000:]}")
    with open(env["TESSEL_PROBE_OUT"]) as f:
        probe = json.load(f)
    results = probe["docs"]["results"]
    stall = results[3]
    if not stall.get("focused", False):
        sys.exit("the view never got the focus: nothing was typed")
    rows = len(results[4].get("rows", []))
    return stall["longestMs"], stall["typed"], stall["gaps"], rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--corpus", default=os.path.join(ROOT, "build", "php-corpus"))
    parser.add_argument("--megabytes", type=float, default=5.0)
    parser.add_argument("--runs", type=int, default=3,
                        help="runs of each; the median longest stall is compared")
    parser.add_argument("--seconds", type=float, default=24.0, help="typing and pauses in all")
    parser.add_argument("--type-s", type=float, default=2.0, help="seconds of typing at a time")
    parser.add_argument("--rest-s", type=float, default=4.0,
                        help="seconds of pause after each typing (the check runs after 3 s)")
    parser.add_argument("--every", type=int, default=100, help="ms between two keys")
    parser.add_argument("--wrap", default="",
                        help="a command the program runs under, e.g. \"gdb -batch -ex run -ex bt --args\"")
    args = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            sys.exit("no DISPLAY and no xvfb-run: run scripts/deps.sh --bench")
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1600x1200x24",
                               sys.executable] + sys.argv)
    if not os.access(os.path.join(BIN, "Tessel"), os.X_OK):
        sys.exit("build/bin/Tessel is missing: build first (scripts/build.sh)")
    if not os.path.isfile(PROBE):
        sys.exit(f"{PROBE} is missing: build the tests first (cmake --build build)")
    if not os.path.isfile(os.path.join(args.corpus, ".complete")):
        subprocess.run([os.path.join(ROOT, "scripts", "fetch-php-corpus.sh"), args.corpus],
                       check=True)

    work = tempfile.mkdtemp(prefix="tessel-stallbench-")
    try:
        document = os.path.join(work, "large.php")
        size = build_document(args.corpus, int(args.megabytes * 1048576), document)
        print(f"document: {size / 1048576.0:.2f} MiB of PHP; typing every {args.every} ms for "
              f"{args.type_s:g} s, then {args.rest_s:g} s of pause, over {args.seconds:g} s", flush=True)
        figures = {True: [], False: []}
        for run in range(args.runs):
            # Alternated, so that both see the same state of the machine.
            for checks in (True, False):
                name = f"{'on' if checks else 'off'}-{run}"
                longest, typed, gaps, rows = run_once(work, name, document, checks, args)
                figures[checks].append(longest)
                shown = ", ".join(f"{g[0]} ms at {g[1] / 1000.0:.1f} s" for g in gaps[:3])
                print(f"  checks {'on ' if checks else 'off'} run {run}: longest stall {longest:4d} ms "
                      f"({typed} keys; error rows {rows}; longest gaps: {shown})", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    on = statistics.median(figures[True])
    off = statistics.median(figures[False])
    print()
    print(f"longest GUI stall, median of {args.runs}: checks on {on:.0f} ms, checks off {off:.0f} ms, "
          f"ratio {on / max(off, 1):.2f} (target at most 1.5)")


if __name__ == "__main__":
    main()
