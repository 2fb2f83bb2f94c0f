#!/usr/bin/env python3
"""Memory footprint with many documents open: Tessel against Geany.

Starts the real program with a fresh user (own XDG folders and HOME) and N files of a
real PHP code base (N = 0, 1, 10, 100 by default, the largest files first), waits until
the process has gone quiet (its parse work done: no CPU time spent for a while), and
reads the resident and proportional set size from /proc/<pid>/smaps_rollup. Geany
(`geany -i`, its own fresh configuration folder) opens the same files in the same run.
Prints both, their ratio, and Tessel's cost per document and per MB of text over its
footprint with no file open.

    python3 bench/memory.py [--counts 0,1,10,100] [--corpus FOLDER[=PACKAGE]]... [--runs 1]

Both corpora by default: the benchmark's own (phpmyadmin in build/php-corpus) and
WordPress (build/web-corpus/wordpress, where the checker tests fetch it); for each, the
cost of the largest and of the median of the files measured, each open alone, over the
empty program and against its size. A folder given with --corpus is filled only when it
does not exist yet or when the fetch script made it: any other folder is refused and
left as it is.

Runs under the current display, or starts its own under xvfb-run when there is none,
with openbox on it: without a window manager Geany holds about 50 MiB more (96 MiB empty
against 41 MiB), which is not what it holds on a desktop.
Needs geany, Xvfb and openbox (scripts/deps.sh --bench installs them); the PHP code base is the
Debian package the parser tests fetch (scripts/fetch-php-corpus.sh), fetched when missing.
Where the memory goes: run the program under heaptrack (also installed by --bench) with
the same files and read its peak consumers (heaptrack_print --print-peaks).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TESSEL = os.path.join(ROOT, "build", "bin", "Tessel")
TICK = os.sysconf("SC_CLK_TCK")


def largest_php_files(corpus, count):
    files = []
    for folder, _, names in os.walk(corpus):
        for name in names:
            if name.endswith(".php"):
                path = os.path.join(folder, name)
                if os.path.isfile(path) and not os.path.islink(path):
                    files.append((os.path.getsize(path), path))
    files.sort(key=lambda f: (-f[0], f[1]))
    return [path for _, path in files[:count]]


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def memory(pid):
    """(Rss, Pss) in KiB."""
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0] in ("Rss:", "Pss:"):
                values[parts[0][:-1]] = int(parts[1])
    return values["Rss"], values["Pss"]


def wait_quiet(proc, quiet_s, timeout_s):
    """Waits until the process spent no CPU time for quiet_s seconds (after a first
    second of start-up); returns the seconds it took."""
    start = time.monotonic()
    time.sleep(1.0)
    last = cpu_ticks(proc.pid)
    quiet_since = time.monotonic()
    while time.monotonic() - start < timeout_s:
        if proc.poll() is not None:
            raise RuntimeError(f"exited with {proc.returncode} before going quiet")
        time.sleep(0.25)
        now = cpu_ticks(proc.pid)
        if now != last:
            last = now
            quiet_since = time.monotonic()
        elif time.monotonic() - quiet_since >= quiet_s:
            return time.monotonic() - start
    raise RuntimeError(f"still busy after {timeout_s} s")


def measure(cmd, env, quiet_s, timeout_s):
    proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        took = wait_quiet(proc, quiet_s, timeout_s)
        rss, pss = memory(proc.pid)
        return rss, pss, took
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def fresh_env(work, name):
    base = os.path.join(work, name)
    env = dict(os.environ,
               XDG_CONFIG_HOME=os.path.join(base, "config"),
               XDG_DATA_HOME=os.path.join(base, "data"),
               XDG_CACHE_HOME=os.path.join(base, "cache"),
               HOME=os.path.join(base, "home"))
    for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"):
        os.makedirs(env[key], exist_ok=True)
    return env


def mib(kib):
    return kib / 1024.0


def text_mib(size):
    return size / 1048576.0


# Settings the fresh user starts with (--no-background-checks).
SETTINGS = {}


def write_settings(env):
    if not SETTINGS:
        return
    folder = os.path.join(env["XDG_CONFIG_HOME"], "Tessel")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "TesselIDE.conf"), "w") as f:
        for group, values in SETTINGS.items():
            f.write(f"[{group}]\n")
            for key, value in values.items():
                f.write(f"{key}={value}\n")


def run_program(name, command, work, tag, runs, quiet, timeout):
    """The smallest (RSS, PSS, seconds) of so many runs, each with a fresh user."""
    best = None
    for run in range(runs):
        run_dir = os.path.join(work, f"{name}-{tag}-{run}")
        env = fresh_env(run_dir, "user")
        if name == "Tessel":
            write_settings(env)
        rss, pss, took = measure(command(run_dir), env, quiet, timeout)
        if best is None or rss < best[0]:
            best = (rss, pss, took)
    return best


def bench_corpus(label, corpus, package, args, work):
    """Measures one corpus; returns its rows and single-file rows."""
    # The fetch script reuses a corpus it made and refuses a folder it did not make.
    fetched = subprocess.run([os.path.join(ROOT, "scripts", "fetch-php-corpus.sh"), corpus, package])
    if fetched.returncode != 0:
        sys.exit(f"{label}: no corpus in {corpus} (scripts/fetch-php-corpus.sh refused or failed)")
    counts = [int(c) for c in args.counts.split(",") if c.strip()]
    if 0 not in counts:
        counts.insert(0, 0)
    files = largest_php_files(corpus, max(counts))
    if len(files) < max(counts):
        sys.exit(f"{label}: the corpus has only {len(files)} PHP files")

    def programs(chosen):
        result = [("Tessel", lambda d: [TESSEL] + chosen)]
        if not args.tessel_only:
            result.append(("Geany", lambda d: ["geany", "-i", "--config",
                                               os.path.join(d, "geany")] + chosen))
        return result

    print(f"{label} ({corpus}):", flush=True)
    rows = []
    for count in counts:
        chosen = files[:count]
        row = {"count": count, "text": sum(os.path.getsize(p) for p in chosen)}
        for name, command in programs(chosen):
            best = run_program(name, command, work, f"{label}-{count}", args.runs,
                               args.quiet, args.timeout)
            row[name] = best
            print(f"  {name:6s} {count:4d} files: RSS {mib(best[0]):7.1f} MiB  "
                  f"PSS {mib(best[1]):7.1f} MiB  (quiet after {best[2]:.1f} s)", flush=True)
        rows.append(row)

    # One document alone: the largest file and the median one of those measured.
    singles = []
    if files:
        chosen = files[:max(counts)]
        for which, path in (("largest", chosen[0]), ("median", chosen[len(chosen) // 2])):
            best = run_program("Tessel", lambda d, p=path: [TESSEL, p], work,
                               f"{label}-{which}", args.runs, args.quiet, args.timeout)
            singles.append({"which": which, "path": path, "text": os.path.getsize(path),
                            "Tessel": best})
            print(f"  Tessel {which} file alone ({os.path.getsize(path)} bytes): "
                  f"RSS {mib(best[0]):7.1f} MiB", flush=True)
    return rows, singles


def report(label, rows, singles, tessel_only):
    print()
    print(f"{label}:")
    header = f"{'files':>5} {'text MiB':>8} {'Tessel RSS':>10} {'PSS':>7}"
    if not tessel_only:
        header += f" {'Geany RSS':>9} {'PSS':>7} {'RSS ratio':>9}"
    header += f" {'per doc MiB':>11} {'per MiB text':>12}"
    print(header)
    empty = next((r for r in rows if r["count"] == 0), None)
    for row in rows:
        t_rss, t_pss, _ = row["Tessel"]
        line = f"{row['count']:5d} {text_mib(row['text']):8.2f} {mib(t_rss):10.1f} {mib(t_pss):7.1f}"
        if not tessel_only:
            g_rss, g_pss, _ = row["Geany"]
            line += f" {mib(g_rss):9.1f} {mib(g_pss):7.1f} {t_rss / g_rss:9.2f}"
        if empty is not None and row["count"] > 0:
            grown = t_rss - empty["Tessel"][0]
            line += f" {mib(grown) / row['count']:11.3f} {grown * 1024.0 / row['text']:12.2f}"
        else:
            line += f" {'-':>11} {'-':>12}"
        print(line)
    for single in singles:
        grown = single["Tessel"][0] - empty["Tessel"][0]
        print(f"  {single['which']} file alone: {single['text'] / 1024.0:.1f} KiB of text, "
              f"{mib(grown):.1f} MiB over the empty program, "
              f"{grown * 1024.0 / single['text']:.1f}x its text "
              f"({os.path.relpath(single['path'], ROOT)})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--counts", default="0,1,10,100",
                        help="numbers of files to open, comma-separated")
    parser.add_argument("--corpus", action="append", metavar="FOLDER[=PACKAGE]",
                        help="a PHP code base (the Debian package fetched into it when "
                             "missing, phpmyadmin unless named); may be given again; "
                             "default: the benchmark's corpus and WordPress")
    parser.add_argument("--runs", type=int, default=1,
                        help="runs per count; the smallest figures are kept")
    parser.add_argument("--quiet", type=float, default=3.0,
                        help="seconds without CPU time that count as done")
    parser.add_argument("--timeout", type=float, default=300.0)
    parser.add_argument("--tessel-only", action="store_true")
    parser.add_argument("--no-background-checks", action="store_true",
                        help="Tessel without the code analyzer's background checks "
                             "(what they cost is the difference)")
    args = parser.parse_args()
    if args.no_background_checks:
        SETTINGS.setdefault("CodeAnalyzer", {})["BackgroundChecks"] = "0"

    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            sys.exit("no DISPLAY and no xvfb-run: run scripts/deps.sh --bench")
        os.environ["TESSEL_MEMBENCH_OWN_DISPLAY"] = "1"
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1600x1200x24",
                               sys.executable] + sys.argv)
    manager = None
    if os.environ.get("TESSEL_MEMBENCH_OWN_DISPLAY") and shutil.which("openbox"):
        manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
    if not os.access(TESSEL, os.X_OK):
        sys.exit(f"{TESSEL} is missing: build first (scripts/build.sh)")
    if not args.tessel_only and not shutil.which("geany"):
        sys.exit("geany is missing: run scripts/deps.sh --bench")

    corpora = []
    for given in args.corpus or [os.path.join(ROOT, "build", "php-corpus") + "=phpmyadmin",
                                 os.path.join(ROOT, "build", "web-corpus", "wordpress") + "=wordpress"]:
        folder, _, package = given.partition("=")
        corpora.append((folder, package or "phpmyadmin"))

    work = tempfile.mkdtemp(prefix="tessel-membench-")
    results = []
    try:
        for folder, package in corpora:
            label = package
            rows, singles = bench_corpus(label, folder, package, args, work)
            results.append((label, rows, singles))
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if manager:
            manager.terminate()
            manager.wait()

    for label, rows, singles in results:
        report(label, rows, singles, args.tessel_only)
    print()
    print("per doc: Tessel's RSS over its RSS with no file open, per document;")
    print("per MiB text: the same growth per MiB of the files' text (target at most 4);")
    print("alone: one file open, the largest and the median of the files measured;")
    print("RSS ratio: Tessel / Geany (target at most 1.5 with 0 and 100 files).")


if __name__ == "__main__":
    main()
