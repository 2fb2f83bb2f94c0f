#!/usr/bin/env python3
"""The PHP statement checker against php -l over real code bases.

Runs the command-line driver (tessel-phpcheck) over every PHP file of Debian's
wordpress, mediawiki and phpmyadmin packages (fetched with apt-get download, unpacked
with dpkg-deb by scripts/fetch-php-corpus.sh) and, in the same run, php -l once per
file. Reports the CPU time of both (target: the checker at least 20x less), the false
positives (type-1 errors on files php -l accepts; target 0) and the share of
";"-deletion mutants (kept when php -l rejects them) that the checker reports on that
statement or the next (target: at least 95 %).

Run: python3 bench/php_checker.py [build folder] [mutants]
The build folder defaults to build/; it needs the target tessel-phpcheck.
"""
import os
import resource
import subprocess
import sys
import tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(root, "build")
mutant_count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
checker = os.path.join(build, "bin", "tessel-phpcheck")
packages = ["wordpress", "mediawiki", "phpmyadmin"]


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_checker(paths):
    """Type-1 error lines per path, and the CPU time the checker took."""
    before = children_cpu()
    out = subprocess.run([checker, "-"], input="\n".join(paths) + "\n", capture_output=True,
                         text=True, errors="replace", check=False).stdout
    spent = children_cpu() - before
    errors = {}
    for line in out.splitlines():
        cells = line.split("\t")
        if len(cells) == 5 and cells[4] == "1":
            errors.setdefault(cells[0], []).append(int(cells[1]))
    return errors, spent


def run_lint(paths):
    """The paths php -l rejects, and the CPU time of the php processes (one a file)."""
    before = children_cpu()
    rejected = set()
    for path in paths:
        result = subprocess.run(["php", "-l", path], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, check=False)
        if result.returncode != 0:
            rejected.add(path)
    return rejected, children_cpu() - before


def main():
    if not os.access(checker, os.X_OK):
        sys.exit(f"{checker} is missing: ninja -C {build} tessel-phpcheck")
    files = []
    for package in packages:
        folder = os.path.join(build, "bench-corpus", package)
        subprocess.run([os.path.join(root, "scripts", "fetch-php-corpus.sh"), folder, package], check=True)
        for base, _, names in os.walk(folder):
            files += [os.path.join(base, n) for n in names if n.endswith(".php")]
    files.sort()
    print(f"{len(files)} PHP files of {', '.join(packages)}")

    errors, ours = run_checker(files)
    rejected, lint = run_lint(files)
    print(f"CPU time: checker {ours:.2f} s, php -l {lint:.2f} s, ratio {lint / max(ours, 1e-9):.1f}x (target >= 20x)")
    clean = [f for f in files if f not in rejected]
    false_positives = [f for f in clean if f in errors]
    print(f"false positives: {len(false_positives)} of {len(clean)} lint-clean files (target 0)")
    for path in false_positives[:20]:
        print(f"  {path}: line {errors[path][0]}")

    with tempfile.TemporaryDirectory() as work:
        listing = os.path.join(work, "clean.txt")
        with open(listing, "w", encoding="utf-8") as f:
            f.write("\n".join(clean) + "\n")
        out = os.path.join(work, "mutants")
        subprocess.run(["php", os.path.join(root, "Linter", "tests", "semicolon-mutants.php"), listing, out,
                        str(mutant_count), "2026"], check=True)
        manifest = []
        with open(os.path.join(out, "manifest.txt"), encoding="utf-8") as f:
            for line in f:
                name, first, last, _ = line.rstrip("\n").split("\t")
                manifest.append((os.path.join(out, name), int(first), int(last)))
        paths = [m[0] for m in manifest]
        mutant_rejected, _ = run_lint(paths)
        kept = [m for m in manifest if m[0] in mutant_rejected]
        found, _ = run_checker([m[0] for m in kept])
        caught = sum(1 for path, first, last in kept if any(first <= x <= last for x in found.get(path, [])))
        share = 100.0 * caught / max(len(kept), 1)
        print(f"mutants: {caught} of {len(kept)} caught ({share:.1f} %, target >= 95 %)")


if __name__ == "__main__":
    main()
