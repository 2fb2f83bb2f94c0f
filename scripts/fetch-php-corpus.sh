#!/usr/bin/env bash
# fetch-php-corpus.sh <folder> [package]
# Puts a large real-world PHP code base into <folder> for the parser's robustness test
# and the benchmarks: a Debian package (phpmyadmin unless named), downloaded with
# apt-get and unpacked with dpkg-deb (never installed). Does nothing when <folder>
# already holds it. The package is unpacked into a fresh folder of the script's own, which
# becomes <folder> only when <folder> does not exist yet: a folder that this script did not
# make (no .complete marker) is refused and left as it is, whatever it holds.
set -euo pipefail

package=${2:-phpmyadmin}

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ -z "$1" ]; then
    echo "usage: $0 <folder> [package]" >&2
    exit 2
fi
# Absolute: the script works from a folder of its own.
dest=$(realpath -m -- "$1")
if [ -f "$dest/.complete" ]; then
    exit 0
fi
if [ -e "$dest" ] || [ -L "$dest" ]; then
    echo "fetch-php-corpus: $dest exists and was not made by this script (no .complete marker);" \
        "it is left as it is: name a folder that does not exist yet" >&2
    exit 1
fi

fail() {
    echo "fetch-php-corpus: could not get the Debian package '$package': $*" >&2
    exit 1
}

command -v apt-get >/dev/null || fail "apt-get is missing"
command -v dpkg-deb >/dev/null || fail "dpkg-deb is missing"

mkdir -p "$(dirname "$dest")"
work=$(mktemp -d "$(dirname "$dest")/.php-corpus.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

if ! apt-get download -q "$package" </dev/null >download.log 2>&1; then
    # A machine that never read the package lists finds nothing: read them once.
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq </dev/null >>download.log 2>&1 || true
    elif command -v sudo >/dev/null; then
        sudo -n apt-get update -qq </dev/null >>download.log 2>&1 || true
    fi
    if ! apt-get download -q "$package" </dev/null >>download.log 2>&1; then
        cat download.log >&2
        fail "apt-get download failed (no network or no package lists?)"
    fi
fi

debs=("$work"/"$package"_*.deb)
[ -f "${debs[0]}" ] || fail "apt-get download left no .deb file"
mkdir tree
dpkg-deb -x "${debs[0]}" tree || fail "dpkg-deb could not unpack ${debs[0]}"
basename "${debs[0]}" >tree/.package

touch tree/.complete
# Only into a place that is still free: a folder that appeared meanwhile is not replaced.
if ! mv -T --no-clobber tree "$dest" 2>/dev/null || [ -e tree ]; then
    fail "$dest appeared while the package was unpacked; it is left as it is"
fi
echo "fetch-php-corpus: $package unpacked into $dest"
