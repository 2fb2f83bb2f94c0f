#!/usr/bin/env bash
# The corpus fetch with packages of its own making (small .deb files built here, handed
# out by an apt-get that never touches the network): a fresh folder is filled, the same
# package again is reused as it stands, another package replaces a folder the script
# made, and a look-alike marker the script did not write is refused.
set -u
. "$(dirname "$0")/corpus-fixture.sh"
# Two packages, each with one PHP file.
corpus_debs corpusa corpusb
fetch() { PATH="$work/bin:$PATH" "$BASH" "$script" "$@" 2>"$work/err" >/dev/null; }

dest=$work/out/corpus
check "a fresh folder is filled" 'fetch "$dest" corpusa'
check "the package is unpacked" '[ -f "$dest/usr/share/corpusa/index.php" ]'
check "the marker names the package" 'grep -qx "package corpusa" "$dest/.complete"'
check "nothing is left beside it" '[ "$(ls -A "$work/out")" = corpus ]'

touch -d 2001-01-01 "$dest/usr/share/corpusa/index.php"
before=$(downloads)
check "the same package is reused" 'fetch "$dest" corpusa'
check "reusing downloads nothing" '[ "$(downloads)" = "$before" ]'
check "reusing keeps the files" '[ "$(stat -c %Y "$dest/usr/share/corpusa/index.php")" = "$(date -d 2001-01-01 +%s)" ]'

check "another package replaces a folder the script made" 'fetch "$dest" corpusb'
check "the new package is there" '[ -f "$dest/usr/share/corpusb/index.php" ]'
check "the old package is gone" '[ ! -e "$dest/usr/share/corpusa" ]'
check "the marker names the new package" 'grep -qx "package corpusb" "$dest/.complete"'
check "nothing is left beside the replaced folder" '[ "$(ls -A "$work/out")" = corpus ]'

# A user's folder with a marker the script did not write: kept byte for byte.
mine=$work/mine
mkdir -p "$mine/src"
printf 'my own\n' >"$mine/.complete"
printf '<?php // mine\n' >"$mine/src/app.php"
mkdir -p "$work/bare"
: >"$work/bare/.complete"
for target in "$mine" "$work/bare"; do
    snapshot=$(cd "$target" && find . -printf '%p %s %y %T@\n' | sort && cat .complete)
    check "$target is refused" '! fetch "$target" corpusa'
    check "$target is refused in words" 'grep -q "was not made by this script" "$work/err"'
    check "$target is left as it was" '[ "$snapshot" = "$(cd "$target" && find . -printf "%p %s %y %T@\n" | sort && cat .complete)" ]'
done
# A folder an earlier version made (an empty marker beside .package) is reused for its
# package, and kept for another: its marker does not say enough to remove it.
old=$work/earlier
mkdir -p "$old/usr"
: >"$old/.complete"
printf 'corpusa_1.0_all.deb\n' >"$old/.package"
printf '<?php\n' >"$old/usr/a.php"
snapshot=$(cd "$old" && find . -printf '%p %s %y %T@\n' | sort)
before=$(downloads)
check "an earlier version's folder is reused" 'fetch "$old" corpusa'
check "an earlier version's folder is kept for another package" '! fetch "$old" corpusb'
check "nothing is downloaded for a folder that is kept" '[ "$(downloads)" = "$before" ]'
check "an earlier version's folder is left as it was" '[ "$snapshot" = "$(cd "$old" && find . -printf "%p %s %y %T@\n" | sort)" ]'
# A link to a folder the script made is not replaced through.
ln -s "$dest" "$work/link"
check "a link is refused" '! fetch "$work/link" corpusa'
check "the folder behind the link stays" '[ -f "$dest/usr/share/corpusb/index.php" ]'

[ $status -eq 0 ] && echo "PASS"
exit $status
