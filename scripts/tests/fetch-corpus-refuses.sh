#!/usr/bin/env bash
# The corpus fetch never removes or fills a folder it did not make: a folder without its
# marker (empty or not) and a plain file are refused before anything is downloaded, and
# stay byte for byte as they were.
set -u
script=$(dirname "$0")/../fetch-php-corpus.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/kept/sub" "$work/empty"
printf 'mine\n' >"$work/kept/notes.txt"
printf 'deep\n' >"$work/kept/sub/more.txt"
printf 'a file\n' >"$work/plain"
before=$(cd "$work" && find . -not -path './bin*' -printf '%p %s %y\n' | sort && cat kept/notes.txt kept/sub/more.txt plain)
# No download is ever tried: an apt-get that fails stands in front of the real one.
mkdir "$work/bin"
printf '#!/bin/sh\necho "apt-get must not run" >&2\nexit 1\n' >"$work/bin/apt-get"
chmod +x "$work/bin/apt-get"
status=0
for target in kept empty plain; do
    if PATH="$work/bin:$PATH" "$BASH" "$script" "$work/$target" 2>"$work/err"; then
        echo "FAIL: $target was accepted"
        status=1
    elif ! grep -q "was not made by this script" "$work/err"; then
        echo "FAIL: $target refused without saying why:"; cat "$work/err"
        status=1
    fi
done
after=$(cd "$work" && find . -not -name err -not -path './bin*' -printf '%p %s %y\n' | sort && cat kept/notes.txt kept/sub/more.txt plain)
if [ "$before" != "$after" ]; then
    echo "FAIL: the folders changed"; diff <(echo "$before") <(echo "$after")
    status=1
fi
[ $status -eq 0 ] && echo "PASS"
exit $status
