#!/usr/bin/env bash
# Makes the help index files of Data/ContextHelp/ (except php.xml, made by
# scripts/make-php-help.php) from their sources; run it again to renew them:
#   html401.xml, csshelp.xml   npm html-tag-names, known-css-properties (installed into a
#                              temporary folder)
#   nodejshelp.xml             the installed nodejs
#   mysql50.xml, jsobjects.xml, qsshelp.xml, scsshelp.xml, pythonhelp.xml
#                              Debian packages (scripts/deps.sh --help-data) and python3
#
#   scripts/make-help-indexes.sh [OUTPUT_DIR]     (default: Data/ContextHelp)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/Data/ContextHelp}
mkdir -p "$out"
"$root/scripts/deps.sh" --help-data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v npm >/dev/null || { echo "npm is needed (Debian package npm)" >&2; exit 1; }
npm install --prefix "$work" --no-save --no-audit --no-fund --silent html-tag-names@2 known-css-properties >/dev/null
node "$root/scripts/help/make_web_help.mjs" "$work/node_modules" "$out"
node --no-warnings "$root/scripts/help/make_nodejs_help.mjs" "$out"
(cd "$work" && /usr/bin/python3 -W ignore "$root/scripts/help/make_help.py" "$out")
for file in html401 csshelp nodejshelp mysql50 jsobjects qsshelp scsshelp pythonhelp; do
    printf '%-16s %6d elements\n' "$file.xml" "$(grep -o '<[a-z_]* ' "$out/$file.xml" | wc -l)"
done
