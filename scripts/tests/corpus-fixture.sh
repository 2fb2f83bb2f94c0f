# Sourced by the corpus tests: the fetch script, a temporary folder ($work, removed at
# exit) and the checks' status.
script=$(dirname "${BASH_SOURCE[0]}")/../fetch-php-corpus.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# check DESCRIPTION CONDITION: a failed condition is named and fails the test.
check() {
    if ! eval "$2"; then
        echo "FAIL: $1"
        status=1
    fi
}

# corpus_debs NAME... builds a small Debian package for each name into $work/debs (one
# PHP file in usr/share/NAME, whose text names it; CORPUS_PHP overrides that text), and
# puts an apt-get into $work/bin whose "download NAME" copies the package's file into
# the folder it runs in, without the network; each run adds a line to $work/downloads.
corpus_debs() {
    mkdir -p "$work/debs" "$work/bin"
    local name
    for name; do
        mkdir -p "$work/src/$name/DEBIAN" "$work/src/$name/usr/share/$name"
        printf 'Package: %s\nVersion: 1.0\nArchitecture: all\nMaintainer: nobody <nobody@localhost>\nDescription: test corpus\n' \
            "$name" >"$work/src/$name/DEBIAN/control"
        printf "${CORPUS_PHP:-<?php echo \"%s\";\\n}" "$name" >"$work/src/$name/usr/share/$name/index.php"
        dpkg-deb --root-owner-group -b "$work/src/$name" "$work/debs/${name}_1.0_all.deb" >/dev/null \
            || { echo "FAIL: dpkg-deb could not build the fixture"; exit 1; }
    done
    cat >"$work/bin/apt-get" <<STUB
#!/bin/sh
echo run >>"$work/downloads"
[ "\$1" = download ] || exit 1
for last; do :; done
cp "$work/debs/\${last}_1.0_all.deb" . 2>/dev/null
STUB
    chmod +x "$work/bin/apt-get"
}

# How often the apt-get ran.
downloads() { [ -f "$work/downloads" ] && wc -l <"$work/downloads" || echo 0; }
