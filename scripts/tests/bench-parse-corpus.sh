#!/usr/bin/env bash
# bench-parse-corpus.sh <bench_parse_php>
# The parse benchmark over corpora the fetch script made (small .deb files built here,
# handed out by an apt-get that never touches the network): a folder named alone is
# measured with the package its marker names and kept as it is, never refilled with the
# script's default package; "folder=package" names the package of a folder still to be
# made; a folder the script did not make is refused and left as it was.
set -u
bench=$1
. "$(dirname "$0")/corpus-fixture.sh"
CORPUS_PHP='<?php\nfunction %s($a) { return $a . "x"; }\n' corpus_debs corpusa corpusb phpmyadmin
run() { PATH="$work/bin:$PATH" "$bench" "$@" 1 >"$work/out" 2>&1; }

dest=$work/corpora/a
PATH="$work/bin:$PATH" "$BASH" "$script" "$dest" corpusa >/dev/null 2>&1
check "the fixture is fetched" '[ -f "$dest/usr/share/corpusa/index.php" ]'
touch -d 2001-01-01 "$dest/usr/share/corpusa/index.php"
before=$(downloads)
check "a folder named alone is measured" 'run "$dest"'
check "with the package its marker names" 'grep -q "^corpus: .* (corpusa)" "$work/out"'
check "and its ratio listed" 'grep -q "^  corpusa " "$work/out"'
check "measured against php's token_get_all" 'grep -Eq "^  corpusa +[0-9]+\.[0-9]+$" "$work/out"'
check "nothing is downloaded for it" '[ "$(downloads)" = "$before" ]'
check "its files are kept" '[ "$(stat -c %Y "$dest/usr/share/corpusa/index.php")" = "$(date -d 2001-01-01 +%s)" ]'
check "its marker is kept" 'grep -qx "package corpusa" "$dest/.complete"'
check "the sample is its files" 'grep -q "^sample: 1 files" "$work/out"'

fresh=$work/corpora/b
check "a new folder is filled with the package named" 'run "$fresh=corpusb"'
check "the package named is there" '[ -f "$fresh/usr/share/corpusb/index.php" ] && grep -qx "package corpusb" "$fresh/.complete"'
check "both corpora in one run" 'run "$dest" "$fresh"'
check "both ratios listed" 'grep -q "^  corpusa " "$work/out" && grep -q "^  corpusb " "$work/out"'
check "the first is still as it was" 'grep -qx "package corpusa" "$dest/.complete" && [ -f "$dest/usr/share/corpusa/index.php" ]'

mine=$work/mine
mkdir -p "$mine/src"
printf '<?php // mine\n' >"$mine/src/app.php"
snapshot=$(cd "$mine" && find . -printf '%p %s %y %T@\n' | sort)
check "a folder the script did not make is refused" '! run "$mine"'
check "in words" 'grep -q "no corpus in" "$work/out" && grep -q "was not made by this script" "$work/out"'
check "and left as it was" '[ "$snapshot" = "$(cd "$mine" && find . -printf "%p %s %y %T@\n" | sort)" ]'

[ $status -eq 0 ] && echo "PASS"
exit $status
