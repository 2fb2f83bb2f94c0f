#!/bin/bash
# Copies phpMyAdmin's small Twig templates (under 3 KB, and header.twig) from Debian's
# phpmyadmin package into Plugins/Twig/tests/templates/phpmyadmin, where the Twig lexer
# test compares them with php-twig's tokenizer. Needs apt-get download (the network);
# the tests use the committed copy.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download phpmyadmin >/dev/null && dpkg-deb -x phpmyadmin_*.deb x)
src="$work/x/usr/share/phpmyadmin/templates"
dest="$here/Plugins/Twig/tests/templates/phpmyadmin"
rm -rf "$dest"
mkdir -p "$dest"
cd "$src"
{ find . -name '*.twig' -size -3k; echo ./header.twig; } | sort -u | while read -r file; do
    mkdir -p "$dest/$(dirname "$file")"
    cp "$file" "$dest/$file"
done
dpkg-deb -f "$work"/phpmyadmin_*.deb Version > "$dest/VERSION"
