#!/usr/bin/env python3
"""Memory footprint with many documents open: Tessel against Geany.

Starts the real program with a fresh user (own XDG folders and HOME) and N files of a
real PHP code base (N = 0, 1, 10, 100 by default, the largest files first), waits until
the process has settled (for --quiet seconds at most 2% of one core, a blinking caret,
and its resident size steady within 256 KiB: work done and memory given back; measured
as it is after --timeout, the figure marked), and reads the resident and proportional
set size from /proc/<pid>/smaps_rollup. Geany (`geany -i`, its own fresh configuration
folder) opens the same files in the same run and is measured the same way. With --runs,
the median run is kept and the spread between runs shown; --tessel, given more than
once, measures several builds side by side in the same run.
Prints both, their ratio, and Tessel's cost per document and per MB of text over its
footprint with no file open.

    python3 bench/memory.py [--counts 0,1,10,100] [--corpus FOLDER[=PACKAGE]]... [--runs 1]
        [--tessel PROGRAM]... [--next 4]

Both corpora by default: the benchmark's own (phpmyadmin in build/php-corpus) and
WordPress (build/web-corpus/wordpress, where the checker tests fetch it); for each, the
cost of the largest and of the median of the files measured:
- "alone": the file is the only one open, over the empty program. The first PHP document
  also pays for what is loaded once for all of them (the language's data, catalogues,
  fonts, the plug-ins' per-language parts), so this figure mixes both.
- "marginal": the file and the ones after it by size (--next files in all, 4 by default:
  one file alone is lost in the spread between runs) opened next to the corpus's smallest
  PHP file, over that small file alone, against their text: what more documents of that
  size cost once the first is open. This is the figure the per-document target (at most
  4x the text) is about. Copies of one file would share the names the symbol index pools
  and understate it.
- "first PHP document": the smallest file alone over the empty program, the cost paid once.
A folder given with --corpus is filled only when it does not exist yet or when the fetch
script made it: any other folder is refused and left as it is.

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


def smallest_php_file(corpus):
    """The smallest PHP file of the corpus that is not empty (the first of them by path)."""
    best = None
    for folder, _, names in os.walk(corpus):
        for name in names:
            if name.endswith(".php"):
                path = os.path.join(folder, name)
                if os.path.isfile(path) and not os.path.islink(path):
                    size = os.path.getsize(path)
                    if size > 0 and (best is None or (size, path) < best):
                        best = (size, path)
    return best[1] if best else None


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


def rss_kib(pid):
    with open(f"/proc/{pid}/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def wait_settled(proc, quiet_s, timeout_s, idle_cpu=0.02, steady_kib=256):
    """Waits until the process has settled: over the last quiet_s seconds it used at most
    idle_cpu of one core (a blinking caret, a clock) and its resident size moved by at most
    steady_kib (memory still being given back, or work still growing it, counts as busy).
    Answers (seconds it took, whether it settled); past timeout_s it is measured as it is."""
    start = time.monotonic()
    time.sleep(1.0)
    samples = []
    while True:
        if proc.poll() is not None:
            raise RuntimeError(f"exited with {proc.returncode} before it settled")
        now = time.monotonic()
        samples.append((now, cpu_ticks(proc.pid), rss_kib(proc.pid)))
        while len(samples) > 1 and now - samples[1][0] >= quiet_s:
            samples.pop(0)
        first = samples[0]
        if now - first[0] >= quiet_s:
            cpu = (samples[-1][1] - first[1]) / TICK / (now - first[0])
            moved = max(abs(s[2] - first[2]) for s in samples)
            if cpu <= idle_cpu and moved <= steady_kib:
                return now - start, True
        if now - start >= timeout_s:
            return now - start, False
        time.sleep(0.25)


# The window manager on a display of our own, started again should it have gone.
MANAGER = []


def ensure_manager():
    if MANAGER and (MANAGER[0] is None or MANAGER[0].poll() is not None):
        MANAGER[0] = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        time.sleep(1.0)


def measure(cmd, env, quiet_s, timeout_s):
    ensure_manager()
    proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        took, settled = wait_settled(proc, quiet_s, timeout_s)
        rss, pss = memory(proc.pid)
        return rss, pss, took, settled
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


# The Tessel programs measured: (name, path).
TESSELS = []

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
    """The median (RSS, PSS, seconds) of so many runs, each with a fresh user, with the
    smallest and largest RSS and whether every run settled."""
    results = []
    for run in range(runs):
        run_dir = os.path.join(work, f"{name}-{tag}-{run}")
        env = fresh_env(run_dir, "user")
        if name != "Geany":
            write_settings(env)
        results.append(measure(command(run_dir), env, quiet, timeout))
    results.sort(key=lambda r: r[0])
    # The middle run (of two, the smaller).
    rss, pss, took, _ = results[(len(results) - 1) // 2]
    return {"rss": rss, "pss": pss, "took": took,
            "low": results[0][0], "high": results[-1][0],
            "settled": all(r[3] for r in results)}


def describe(best, runs):
    line = (f"RSS {mib(best['rss']):7.1f} MiB  PSS {mib(best['pss']):7.1f} MiB  "
            f"(settled after {best['took']:.1f} s)")
    if runs > 1:
        line += f"  runs {mib(best['low']):.1f}..{mib(best['high']):.1f} MiB"
    if not best["settled"]:
        line += "  NOT SETTLED: measured at the time limit"
    return line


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
        result = [(name, lambda d, t=tool: [t] + chosen) for name, tool in TESSELS]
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
            print(f"  {name:6s} {count:4d} files: {describe(best, args.runs)}", flush=True)
        rows.append(row)

    # One document alone: the largest file and the median one of those measured; and
    # each of them next to the smallest file, whose own cost is the first document's.
    singles = []
    base = smallest_php_file(corpus)
    if files:
        chosen = files[:max(counts)]
        if base:
            single = {"which": "smallest", "path": base, "text": os.path.getsize(base)}
            for name, tool in TESSELS:
                best = run_program(name, lambda d, t=tool: [t, base], work,
                                   f"{label}-smallest", args.runs, args.quiet, args.timeout)
                single[name] = best
                print(f"  {name} smallest file alone ({single['text']} bytes): "
                      f"{describe(best, args.runs)}", flush=True)
            rows_base = single
            singles.append(single)
        for which, at in (("largest", 0), ("median", len(chosen) // 2)):
            path = chosen[at]
            # The file and the next ones by size, as many as there are.
            everything = largest_php_files(corpus, at + args.next)
            group = [p for p in everything[at:at + args.next] if p != base]
            single = {"which": which, "path": path, "text": os.path.getsize(path)}
            for name, tool in TESSELS:
                best = run_program(name, lambda d, p=path, t=tool: [t, p], work,
                                   f"{label}-{which}", args.runs, args.quiet, args.timeout)
                single[name] = best
                print(f"  {name} {which} file alone ({os.path.getsize(path)} bytes): "
                      f"{describe(best, args.runs)}", flush=True)
                if base and base != path and group:
                    best = run_program(name, lambda d, c=group, t=tool: [t, base] + c, work,
                                       f"{label}-{which}-next", args.runs, args.quiet,
                                       args.timeout)
                    single[name]["next"] = best
                    print(f"  {name} {which} file and the next, {len(group)} files "
                          f"({sum(os.path.getsize(p) for p in group)} bytes) next to the smallest: "
                          f"{describe(best, args.runs)}", flush=True)
            if base and base != path and group:
                single["base"] = rows_base
                single["group"] = group
            singles.append(single)
    return rows, singles


def report(label, rows, singles, tessel_only):
    for name, _ in TESSELS:
        print()
        print(f"{label}, {name}:")
        header = f"{'files':>5} {'text MiB':>8} {'RSS':>7} {'spread':>6} {'PSS':>7}"
        if not tessel_only:
            header += f" {'Geany RSS':>9} {'spread':>6} {'RSS ratio':>9}"
        header += f" {'per doc MiB':>11} {'per MiB text':>12}"
        print(header)
        empty = next((r for r in rows if r["count"] == 0), None)
        for row in rows:
            t = row[name]
            line = (f"{row['count']:5d} {text_mib(row['text']):8.2f} {mib(t['rss']):7.1f} "
                    f"{mib(t['high'] - t['low']):6.1f} {mib(t['pss']):7.1f}")
            if not tessel_only:
                g = row["Geany"]
                line += (f" {mib(g['rss']):9.1f} {mib(g['high'] - g['low']):6.1f}"
                         f" {t['rss'] / g['rss']:9.2f}")
            if empty is not None and row["count"] > 0:
                grown = t["rss"] - empty[name]["rss"]
                line += f" {mib(grown) / row['count']:11.3f} {grown * 1024.0 / row['text']:12.2f}"
            else:
                line += f" {'-':>11} {'-':>12}"
            if not t["settled"] or (not tessel_only and not row["Geany"]["settled"]):
                line += "  (not settled)"
            print(line)
        for single in singles:
            grown = single[name]["rss"] - empty[name]["rss"]
            if single["which"] == "smallest":
                print(f"  first PHP document (the smallest file, {single['text']} bytes): "
                      f"{mib(grown):.1f} MiB over the empty program, paid once "
                      f"({os.path.relpath(single['path'], ROOT)})")
                continue
            print(f"  {single['which']} file alone: {single['text'] / 1024.0:.1f} KiB of text, "
                  f"{mib(grown):.1f} MiB over the empty program, "
                  f"{grown * 1024.0 / single['text']:.1f}x its text "
                  f"({os.path.relpath(single['path'], ROOT)})")
            if "next" in single[name] and "base" in single:
                more = single[name]["next"]["rss"] - single["base"][name]["rss"]
                group = single["group"]
                size = sum(os.path.getsize(p) for p in group)
                note = "" if single[name]["next"]["settled"] else "  (not settled)"
                print(f"  {single['which']} file marginal: {len(group)} files of "
                      f"{size / 1024.0:.1f} KiB, {mib(more) / len(group):.2f} MiB each over "
                      f"the smallest file alone, {more * 1024.0 / size:.1f}x their text "
                      f"(target at most 4){note}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--counts", default="0,1,10,100",
                        help="numbers of files to open, comma-separated")
    parser.add_argument("--corpus", action="append", metavar="FOLDER[=PACKAGE]",
                        help="a PHP code base (the Debian package fetched into it when "
                             "missing, phpmyadmin unless named); may be given again; "
                             "default: the benchmark's corpus and WordPress")
    parser.add_argument("--runs", type=int, default=1,
                        help="runs per count; the median is kept and the spread "
                             "(largest less smallest RSS) shown")
    parser.add_argument("--quiet", type=float, default=5.0,
                        help="seconds of idle CPU and steady resident memory that count "
                             "as settled")
    parser.add_argument("--timeout", type=float, default=300.0,
                        help="seconds after which a program that has not settled is "
                             "measured as it is (and the figure marked)")
    parser.add_argument("--tessel", action="append", metavar="PROGRAM",
                        help="a Tessel program to measure (default build/bin/Tessel); "
                             "given again, the builds are measured side by side")
    parser.add_argument("--tessel-only", action="store_true")
    parser.add_argument("--next", type=int, default=4,
                        help="how many files in all, from the largest (the median) on by "
                             "size, are opened next to the smallest for the marginal cost")
    parser.add_argument("--no-background-checks", action="store_true",
                        help="Tessel without the code analyzer's background checks "
                             "(what they cost is the difference)")
    args = parser.parse_args()
    if args.next < 1:
        parser.error("--next must be at least 1: the marginal cost is measured over that many files")
    if args.no_background_checks:
        SETTINGS.setdefault("CodeAnalyzer", {})["BackgroundChecks"] = "0"

    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            sys.exit("no DISPLAY and no xvfb-run: run scripts/deps.sh --bench")
        os.environ["TESSEL_MEMBENCH_OWN_DISPLAY"] = "1"
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1600x1200x24",
                               sys.executable] + sys.argv)
    if os.environ.get("TESSEL_MEMBENCH_OWN_DISPLAY") and shutil.which("openbox"):
        MANAGER.append(None)
        ensure_manager()
    for tool in args.tessel or [TESSEL]:
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} is missing: build first (scripts/build.sh)")
    if args.tessel and len(args.tessel) > 1:
        TESSELS.extend((f"Tessel {i + 1}", os.path.abspath(t)) for i, t in enumerate(args.tessel))
        for name, tool in TESSELS:
            print(f"{name}: {tool}")
    else:
        TESSELS.append(("Tessel", os.path.abspath((args.tessel or [TESSEL])[0])))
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
        # One start of each program that is not counted: the first start on a display
        # (the toolkit's caches, the window manager's first window) is not what the
        # later ones hold; Geany's first held 93 MiB against 40 MiB.
        warm = [(name, [tool]) for name, tool in TESSELS]
        if not args.tessel_only:
            warm.append(("Geany", ["geany", "-i", "--config", os.path.join(work, "warm-geany")]))
        for name, command in warm:
            measure(command, fresh_env(os.path.join(work, f"warm-{name}"), "user"),
                    args.quiet, args.timeout)
        for folder, package in corpora:
            label = package
            rows, singles = bench_corpus(label, folder, package, args, work)
            results.append((label, rows, singles))
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if MANAGER and MANAGER[0]:
            MANAGER[0].terminate()
            MANAGER[0].wait()

    for label, rows, singles in results:
        report(label, rows, singles, args.tessel_only)
    print()
    print("RSS: the median of the runs; spread: their largest less their smallest;")
    print("per doc: Tessel's RSS over its RSS with no file open, per document;")
    print("per MiB text: the same growth per MiB of the files' text (target at most 4);")
    print("alone: one file open, the largest and the median of the files measured, over the")
    print("  empty program (what the first PHP document loads once counts here too);")
    print("marginal: that file and the next ones by size opened next to the corpus's smallest")
    print("  PHP file, over that small file alone, against their text: the cost of more")
    print("  documents once the first is open (target at most 4x their text);")
    print("first PHP document: the smallest file alone over the empty program (paid once).")
    print("RSS ratio: Tessel / Geany (target at most 1.2 with no file, 1.5 with 100 files).")


if __name__ == "__main__":
    main()
