#!/usr/bin/env python3
"""Start-up time: from exec to the main window mapped on screen, for Tessel and for
Geany opening the same PHP file, measured the same way (polling the X server for a
visible window of the started process). Run under a display, e.g.:

    xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/startup.py [--runs N]

Needs xdotool and geany (scripts/deps.sh --bench installs them).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TESSEL = os.path.join(ROOT, "build", "bin", "Tessel")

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


def visible(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True)
    return out.returncode == 0 and out.stdout.strip() != ""


def time_to_window(cmd, env, timeout=30.0):
    start = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < timeout:
            if visible(proc.pid):
                return time.monotonic() - start
            if proc.poll() is not None:
                raise RuntimeError(f"{cmd[0]} exited with {proc.returncode} before showing")
            time.sleep(0.002)
        raise RuntimeError(f"{cmd[0]} showed no window in {timeout} s")
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    for tool in ("xdotool", "geany"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: run scripts/deps.sh --bench")
    if not os.environ.get("DISPLAY"):
        sys.exit("no DISPLAY: run under xvfb-run")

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
    tessel = [TESSEL, php]

    # One untimed start each, so first-run work (config files, caches) is not counted.
    time_to_window(tessel, env)
    time_to_window(geany, env)
    results = {"Tessel": [], "Geany": []}
    for _ in range(args.runs):
        results["Tessel"].append(time_to_window(tessel, env))
        results["Geany"].append(time_to_window(geany, env))
    shutil.rmtree(work, ignore_errors=True)

    for name, times in results.items():
        print(f"{name:7s} median {statistics.median(times) * 1000:7.1f} ms  "
              f"min {min(times) * 1000:7.1f} ms  max {max(times) * 1000:7.1f} ms")
    ratio = statistics.median(results["Tessel"]) / statistics.median(results["Geany"])
    print(f"Tessel / Geany median: {ratio:.2f} (target at most 0.80)")


if __name__ == "__main__":
    main()
