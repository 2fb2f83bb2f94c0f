#!/usr/bin/env python3
"""Start-up time: from exec to the main window mapped on screen, for Tessel and for
Geany opening the same PHP file, measured the same way (polling the X server for a
visible window of the started process). Run under a display, e.g.:

    xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/startup.py [--runs N] [--tessel PATH]...

Given --tessel more than once, the builds are timed in turn within each run (then Geany),
so that a change in the machine's load falls on all of them alike.

Needs xdotool and geany (scripts/deps.sh --bench installs them).

Besides the wall time it gives the processor time (user + system, all threads) each
program had used when its window showed, which other work on a busy machine changes
less. Tessel runs with every help index file of Data/ContextHelp present (they load on
a thread after the window shows); a second series of Tessel starts reads the time the
loading thread took for all of them, and when it ended after exec, from the program's
trace file.

The empty program's resident memory is read two seconds after its window showed, each
start with a fresh user; Geany there is started as bench/memory.py starts it, `geany -i`
with its defaults and a fresh configuration folder (the timing runs keep
--no-session --no-msgwin). Geany's figure depends on the display more than on those
options: 41 MiB on Xvfb with openbox, 96 MiB under a bare xvfb-run, with or without
--no-msgwin (Tessel 78 MiB on both). A start that ends before its window shows is tried again,
and what it left is kept: the tail of its stderr is printed, and its stderr, the
program's crash log (tessel.log of the user data folder) and its trace are moved to a
folder "tessel-startup-failure-*" of the temporary folder, named in the output and left
in place when the bench's own folder is deleted.

Figures (Debian 12, Xvfb, 32 processors shared with other builds; 10 runs each, all
nine help index files present, 1718 KiB):
    load average 42: Tessel median 486 ms (processor 300 ms), Geany 673 ms (485 ms):
        ratio 0.72 (target at most 0.80), processor 0.62; the help index files load in
        125 ms (median of 5) on their thread, which ends about 1.06 s after exec.
    load average 51, with a 12-job build of this tree beside it: Tessel 1199 ms (425 ms),
        Geany 921 ms (600 ms): ratio 1.30, processor 0.71 (Tessel max 6.8 s); help
        files 130 ms. Tessel's processor time stays below Geany's, so what it loses under
        such load is time spent waiting (for a processor or the disk: it maps 124
        shared objects before its window, the web engine's among them, Geany 73),
        not more work of its own.
    With windows drawn without OpenGL until the first preview and libcurl opened with the
    first transfer (10 runs each, openbox on Xvfb, load average 12-15, the earlier build in
    the same session): processor median 515 ms -> 275 ms (Geany 530-580 ms, ratio 0.97 ->
    0.47); wall median ratio 0.69 -> 0.48-0.67 as the load beside it varied; the empty
    program's resident memory 146 MiB -> 88 MiB (Geany 40 MiB), no longer mapping the
    graphics driver (Mesa's swrast and libLLVM) or 19 libraries of libcurl's.
    Timed to the main window only (the splash's "TesselIDE" no longer counts as the empty
    program's window), 7 runs each, openbox on Xvfb, load average 15-18: Tessel median
    216 ms (processor 170 ms), Geany 321 ms (250 ms): ratio 0.67, processor 0.68; empty
    program resident 113 MiB, Geany 40 MiB (ratio 2.82).
    Those "main window" figures were the splash's: xdotool joined --pid and --name with
    "or", so any window of the process counted. Timed to the window titled with the file
    (--all), openbox on Xvfb, load average 1, the build before these changes and this one
    side by side (--tessel), 12 runs each: before 187 ms (processor 290 ms), Geany 199 ms
    (160 ms), ratio 0.94, processor 1.81; after 189 ms (270 ms), Geany 202 ms (175 ms),
    ratio 0.93, processor 1.54; the help index files load in 48 ms instead of 78 ms now
    that their thread starts once the window has painted. Empty program 76 MiB, Geany
    40 MiB (ratio 1.90) on that display; Geany takes 96 MiB under a bare xvfb-run.
    The encodings list made from the codecs' names, the Twig keywords, the project icons
    and the splash's destruction put off, both builds timed in turn (--tessel twice), openbox
    on Xvfb, load average 3-5, 11 runs each, two sessions: before 178 ms and 160 ms
    (processor 240 ms and 210 ms), after 149 ms and 141 ms (200 ms), Geany 161 ms and
    159 ms: ratio 1.10 -> 0.93 and 1.01 -> 0.89. Empty program 78 -> 76 MiB.
    The shipped file templates copied into a fresh user's folder once the window has shown
    (read where they ship until then) and the find dialog made on first use, both builds
    timed in turn, openbox on Xvfb, 11 runs each: load average 2, 122 -> 110 ms (Geany
    137 ms): ratio 0.89 -> 0.80; load average 10-17, 168 -> 160 ms (Geany 214 ms): ratio
    0.78 -> 0.75, and 152 -> 147 ms (Geany 200 ms): 0.76 -> 0.74, processor 130 -> 120 ms.
    Empty program 74 MiB.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TESSEL = os.path.join(ROOT, "build", "bin", "Tessel")
HELP_FILES = ["php.xml", "html401.xml", "csshelp.xml", "mysql50.xml", "jsobjects.xml", "nodejshelp.xml",
              "scsshelp.xml", "qsshelp.xml", "pythonhelp.xml"]
TICK = os.sysconf("SC_CLK_TCK")

PHP = """<?php
// A small page controller, the kind of file a user opens first thing.
class PageController
{
    private array $items = [];

    public function index(int $page = 1): string
    {
        $rows = array_slice($this->items, ($page - 1) * 20, 20);
        return implode("\\n", array_map(fn($r) => htmlspecialchars($r), $rows));
    }
}
"""


def visible(pid, title):
    """Whether the process shows a window whose title matches title (a regular
    expression): the main window, not a splash window before it. xdotool joins its
    conditions with "or" unless told --all: without it any window of the process, or a
    window of any process with that title, would count."""
    out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", title],
                         capture_output=True, text=True)
    return out.returncode == 0 and out.stdout.strip() != ""


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    """User + system time of the process (all its threads) and of its waited children."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return sum(int(v) for v in fields[11:15]) / TICK


def keep_evidence(cmd, env, returncode, errors):
    """A start that ended before its window: its stderr (the tail printed) and the
    program's crash log and trace are copied to a folder of their own that the bench
    leaves in place; returns the words saying what happened and where they are kept."""
    errors.seek(0)
    text = errors.read().decode(errors="replace")
    kept = tempfile.mkdtemp(prefix="tessel-startup-failure-")
    with open(os.path.join(kept, "stderr.txt"), "w") as f:
        f.write(text)
    how = f"exited with {returncode}"
    if returncode < 0:
        try:
            how = f"ended by {signal.Signals(-returncode).name}"
        except ValueError:
            pass
    # The crash handler appends to the user data folder's log, the trace to its file;
    # both are moved, so that a later failure's copy holds only its own report.
    logs = {"tessel.log": os.path.join(env.get("XDG_DATA_HOME", ""), "Tessel", "TesselIDE", "tessel.log"),
            "trace.txt": env.get("TESSEL_TRACE_FILE", "")}
    found = []
    for name, path in logs.items():
        if path and os.path.isfile(path):
            shutil.move(path, os.path.join(kept, name))
            found.append(name)
    tail = "\n".join(text.strip().splitlines()[-20:]) or "(nothing on stderr)"
    where = f"{kept} ({', '.join(['stderr.txt'] + found)})"
    if "tessel.log" not in found and os.path.basename(cmd[0]) == "Tessel":
        where += "; the program wrote no crash log"
    return f"{cmd[0]} {how} before showing its window; stderr's last lines:\n{tail}\nkept in {where}"


def time_to_window(cmd, env, title, timeout=30.0, after=None):
    """Seconds from exec to a visible window titled title, and the processor seconds used
    by then. after(proc, start) runs once the window shows, before the program is ended."""
    start = time.monotonic()
    errors = tempfile.TemporaryFile()
    proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=errors)
    try:
        while time.monotonic() - start < timeout:
            if visible(proc.pid, title):
                shown = time.monotonic() - start
                cpu = cpu_seconds(proc.pid)
                if after:
                    after(proc, start)
                return shown, cpu
            if proc.poll() is not None:
                raise RuntimeError(keep_evidence(cmd, env, proc.returncode, errors))
            time.sleep(0.002)
        raise RuntimeError(f"{cmd[0]} showed no window in {timeout} s")
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        errors.close()


FAILURES = []


def timed_start(cmd, env, title):
    """time_to_window, tried again (at most twice) when the program failed to start."""
    for attempt in range(3):
        try:
            return time_to_window(cmd, env, title)
        except RuntimeError as error:
            FAILURES.append(str(error))
            print(f"start failed, tried again: {error}", file=sys.stderr)
            if attempt == 2:
                raise


def help_loading(trace):
    """Waits for the loading thread's trace line: (ms it took, seconds since exec)."""
    def wait(proc, start):
        while time.monotonic() - start < 60:
            try:
                with open(trace) as f:
                    for line in f:
                        if line.startswith("help indexes loaded in "):
                            wait.result = (int(line.split()[4]), time.monotonic() - start)
                            return
            except FileNotFoundError:
                pass
            if proc.poll() is not None:
                return
            time.sleep(0.005)
    wait.result = None
    return wait


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--tessel", action="append",
                        help="the program to time (another build's bin/Tessel); given more than "
                             "once, the builds are timed in turn")
    args = parser.parse_args()
    builds = [os.path.abspath(path) for path in (args.tessel or [TESSEL])]
    # Each build's label: "Tessel", or with several its place in the command line.
    labels = ["Tessel"] if len(builds) == 1 else [f"Tessel{i + 1}" for i in range(len(builds))]
    for tool in ("xdotool", "geany"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: run scripts/deps.sh --bench")
    if not os.environ.get("DISPLAY"):
        sys.exit("no DISPLAY: run under xvfb-run")
    for build in builds:
        help_dir = os.path.join(os.path.dirname(build), "Data", "ContextHelp")
        missing = [name for name in HELP_FILES if not os.path.isfile(os.path.join(help_dir, name))]
        if missing:
            sys.exit(f"help index files missing from {help_dir}: {', '.join(missing)} (build TesselData)")
    help_dir = os.path.join(os.path.dirname(builds[0]), "Data", "ContextHelp")
    help_bytes = sum(os.path.getsize(os.path.join(help_dir, name)) for name in HELP_FILES)
    load_before = os.getloadavg()

    work = tempfile.mkdtemp(prefix="tessel-bench-")
    php = os.path.join(work, "page.php")
    with open(php, "w") as f:
        f.write(PHP)
    env = dict(os.environ,
               XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_DATA_HOME=os.path.join(work, "data"),
               HOME=os.path.join(work, "home"))
    os.makedirs(env["HOME"], exist_ok=True)
    geany = ["geany", "--new-instance", "--no-session", "--no-msgwin",
             "--config", os.path.join(work, "geany"), php]

    # The main windows' titles name the file; the splash window before Tessel's
    # ("TesselIDE") does not.
    title = "page\\.php"
    # One untimed start each, so first-run work (config files, caches) is not counted.
    for build in builds:
        time_to_window([build, php], env, title)
    time_to_window(geany, env, title)
    results = {label: [] for label in labels}
    results["Geany"] = []
    for _ in range(args.runs):
        for label, build in zip(labels, builds):
            results[label].append(timed_start([build, php], env, title))
        results["Geany"].append(timed_start(geany, env, title))

    # Resident memory of the empty program, two seconds after its window showed (the
    # work deferred past the window is done by then), each start with a fresh user.
    # Geany is measured as bench/memory.py measures it: `geany -i` with its defaults
    # (the message window too) and a fresh configuration folder.
    def settle(proc, start):
        time.sleep(2)
        settle.kib = resident_kib(proc.pid)
    empty = {}
    # With no file the main window's title is the program's own name, exactly: the splash
    # window's "TesselIDE" would otherwise match and be measured instead. Geany started
    # with -i says so after its name.
    programs = [(label, build, "^Tessel IDE$") for label, build in zip(labels, builds)]
    programs.append(("Geany", None, "Geany( \\(new instance\\))?$"))
    for name, build, empty_title in programs:
        sizes = []
        for run in range(3):
            user = os.path.join(work, f"empty-{name}-{run}")
            fresh = dict(env,
                         XDG_CONFIG_HOME=os.path.join(user, "config"),
                         XDG_DATA_HOME=os.path.join(user, "data"),
                         XDG_CACHE_HOME=os.path.join(user, "cache"),
                         HOME=os.path.join(user, "home"))
            os.makedirs(fresh["HOME"], exist_ok=True)
            cmd = [build] if build else ["geany", "-i", "--config", os.path.join(user, "geany")]
            time_to_window(cmd, fresh, empty_title, after=settle)
            sizes.append(settle.kib)
        empty[name] = statistics.median(sizes)

    # The help index files: how long the loading thread took, and when it was done.
    trace = os.path.join(work, "trace.txt")
    traced = dict(env, TESSEL_TRACE_FILE=trace)
    loading = {label: [] for label in labels}
    for _ in range(max(3, args.runs // 2)):
        for label, build in zip(labels, builds):
            if os.path.exists(trace):
                os.remove(trace)
            wait = help_loading(trace)
            time_to_window([build, php], traced, title, after=wait)
            if wait.result:
                loading[label].append(wait.result)
    shutil.rmtree(work, ignore_errors=True)
    load_after = os.getloadavg()

    print(f"machine: {os.cpu_count()} processors, load average {load_before[0]:.1f} before, "
          f"{load_after[0]:.1f} after; {args.runs} runs each")
    if len(builds) > 1:
        for label, build in zip(labels, builds):
            print(f"{label}: {build}")
    for name, runs in results.items():
        times = [t for t, _ in runs]
        cpus = [c for _, c in runs]
        print(f"{name:7s} median {statistics.median(times) * 1000:7.1f} ms  "
              f"min {min(times) * 1000:7.1f} ms  max {max(times) * 1000:7.1f} ms  "
              f"processor median {statistics.median(cpus) * 1000:6.0f} ms")
    def median(name, index):
        return statistics.median(run[index] for run in results[name])
    for label in labels:
        ratio = median(label, 0) / median("Geany", 0)
        cpu_ratio = median(label, 1) / median("Geany", 1)
        print(f"{label} / Geany median: {ratio:.2f} (target at most 0.50); processor {cpu_ratio:.2f}")
    for label in labels:
        print(f"empty program resident: {label} {empty[label] / 1024:.0f} MiB, Geany "
              f"{empty['Geany'] / 1024:.0f} MiB, ratio {empty[label] / empty['Geany']:.2f} (target at most 1.20)")
    for label in labels:
        runs = loading[label]
        if runs:
            print(f"{label} help index files ({len(HELP_FILES)}, {help_bytes // 1024} KiB): loaded in median "
                  f"{statistics.median(ms for ms, _ in runs):.0f} ms on the loading thread "
                  f"(min {min(ms for ms, _ in runs)}, max {max(ms for ms, _ in runs)}), "
                  f"done {statistics.median(at for _, at in runs) * 1000:.0f} ms after exec "
                  f"(median of {len(runs)})")
        else:
            print(f"{label} help index files: the loading thread reported nothing")
    if FAILURES:
        print(f"{len(FAILURES)} start(s) failed and were tried again:")
        for failure in FAILURES:
            print("  " + failure.replace("\n", "\n  "))


if __name__ == "__main__":
    main()
