#!/usr/bin/env bash
# fetch-php-corpus.sh <folder> [package]
# Puts a large real-world PHP code base into <folder> for the parser's robustness test
# and the benchmarks: a Debian package (phpmyadmin unless named), downloaded with
# apt-get and unpacked with dpkg-deb (never installed). Does nothing when <folder>
# already holds it. The package is unpacked into a fresh folder of the script's own,
# which then becomes <folder>. Only a folder this script made is ever replaced: one whose
# .complete marker the script wrote (its first line below) and that holds another
# package. Any other folder, a file or a link at <folder> is refused and left as it is,
# whatever it holds.
set -euo pipefail

package=${2:-phpmyadmin}
signature="made by fetch-php-corpus.sh"

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ -z "$1" ] || [ -z "$package" ]; then
    echo "usage: $0 <folder> [package]" >&2
    exit 2
fi
case $package in
    -* | */* | *[!A-Za-z0-9.+-]*)
        echo "fetch-php-corpus: '$package' is not a Debian package name" >&2
        exit 2
        ;;
esac
# Absolute (the script works from a folder of its own); a link is not followed.
dest=$(realpath -m -s -- "$1")

refuse() {
    echo "fetch-php-corpus: $dest exists and was not made by this script ($*);" \
        "it is left as it is: name a folder that does not exist yet" >&2
    exit 1
}

# What the folder at $1 is: "ours <package>" when this script made it, "legacy <package>"
# when an earlier version did (an empty marker beside the .package file it wrote),
# "none" otherwise.
made_by_us() {
    local folder=$1 first=
    if [ -L "$folder" ] || [ ! -d "$folder" ] || [ -L "$folder/.complete" ] \
        || [ ! -f "$folder/.complete" ]; then
        echo none
        return
    fi
    if [ ! -s "$folder/.complete" ]; then
        if [ -f "$folder/.package" ] && [ ! -L "$folder/.package" ]; then
            echo "legacy $(sed -n '1s/_.*//p' "$folder/.package")"
        else
            echo none
        fi
        return
    fi
    IFS= read -r first <"$folder/.complete" || true
    if [ "$first" = "$signature" ]; then
        echo "ours $(sed -n 's/^package //p' "$folder/.complete" | head -n 1)"
    else
        echo none
    fi
}

replace=false
if [ -e "$dest" ] || [ -L "$dest" ]; then
    read -r kind made <<<"$(made_by_us "$dest") "
    case $kind in
        ours | legacy)
            if [ "$made" = "$package" ]; then
                exit 0
            fi
            # Another package in a folder of ours: replaced, never mixed. A folder an
            # earlier version made is kept: its marker does not say enough.
            [ "$kind" = ours ] || refuse "an earlier version's marker, with '$made'"
            replace=true
            ;;
        *)
            refuse "no .complete marker of its own"
            ;;
    esac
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

printf '%s\npackage %s\n' "$signature" "$package" >tree/.complete
if $replace; then
    # The old folder is moved aside (same file system), checked again, and only then
    # removed: a folder that changed meanwhile into one not ours is put back.
    old=$(mktemp -d "$(dirname "$dest")/.php-corpus-old.XXXXXX")
    mv -T "$dest" "$old/tree" || fail "could not move the earlier corpus in $dest aside"
    read -r kind made <<<"$(made_by_us "$old/tree") "
    if [ "$kind" != ours ]; then
        mv -T --no-clobber "$old/tree" "$dest" && rmdir "$old"
        refuse "it changed while the package was unpacked"
    fi
    if ! mv -T --no-clobber tree "$dest" 2>/dev/null || [ -e tree ]; then
        mv -T --no-clobber "$old/tree" "$dest" 2>/dev/null || true
        fail "$dest appeared while the package was unpacked; it is left as it is"
    fi
    rm -rf "$old"
    echo "fetch-php-corpus: $package unpacked into $dest (in place of $made)"
    exit 0
fi
# Only into a place that is still free: a folder that appeared meanwhile is not replaced.
if ! mv -T --no-clobber tree "$dest" 2>/dev/null || [ -e tree ]; then
    fail "$dest appeared while the package was unpacked; it is left as it is"
fi
echo "fetch-php-corpus: $package unpacked into $dest"
