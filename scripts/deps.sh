#!/usr/bin/env bash
# Installs the Debian packages Tessel needs to build, run and test, skipping those
# already present. Safe to run again; needs root or sudo only when something is missing.
set -euo pipefail

build_pkgs=(
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qtbase5-dev-tools libqt5xmlpatterns5-dev libqt5svg5-dev
    qtwebengine5-dev qtdeclarative5-dev libqt5websockets5-dev libqt5sql5-mysql
    libboost-dev libboost-regex-dev
    libquazip1-qt5-dev libqscintilla2-qt5-dev
    libuchardet-dev libjs-marked libcurl4-openssl-dev
)
# What the test suite starts for real (a display for widget tests that need one).
test_pkgs=(xvfb xauth php-cli libxml2-utils)
# Focus and first-window tests type through the X server, with a window manager and without.
test_pkgs+=(openbox xdotool)
# Real binary files the find and open tests make: a font and a message catalogue.
test_pkgs+=(fonts-dejavu-core gettext)
# The SFTP and FTP servers the transfer tests start on 127.0.0.1 themselves.
test_pkgs+=(openssh-server openssh-client python3-pyftpdlib)
# The database client's tests start a private MariaDB server (never the system's
# service) and talk to it with its command-line client; Qt's MySQL driver is in build_pkgs.
test_pkgs+=(mariadb-server mariadb-client)
# The local HTTPS server of the download tests: its throw-away CA and certificate made
# by openssl, the server itself Python's http.server over TLS.
test_pkgs+=(openssl python3)
# The live view's tests drive a real headless browser.
test_pkgs+=(chromium)
# The Node.js debugger's tests run scripts under a real node with its inspector.
test_pkgs+=(nodejs)
# The new-project wizards of the JavaScript frameworks run the real npm and npx against a
# registry of the test's own; Debian's npm only when none is on PATH (a Node.js that
# brings its own conflicts with it).
if ! command -v npm >/dev/null 2>&1 || ! command -v npx >/dev/null 2>&1; then
    test_pkgs+=(npm)
fi
# The terminal's tests run full-screen programs in it.
test_pkgs+=(vim less ncurses-bin)
# The PHP extensions whose functions and classes the PHP help index lists
# (scripts/make-php-help.php); the index is checked against the installed php.
test_pkgs+=(php-mbstring php-xml php-curl php-intl php-zip php-bcmath php-gd php-mysql php-sqlite3)
# The Go and Ruby plug-ins' lexers are checked against Go's go/scanner and Ruby's Ripper.
test_pkgs+=(golang-go ruby)
# The Twig plug-in's keyword file is made from, and its lexer checked against, Debian's Twig.
test_pkgs+=(php-twig)
# The PHP package manager the Tortel creator's tests run over a package repository of
# their own (never the network).
test_pkgs+=(composer)
# What the benchmarks in bench/ compare against and measure with.
bench_pkgs=(xvfb xauth xdotool geany ripgrep heaptrack fzf)
bench_pkgs+=(golang-go ruby)
# The sources the help indexes of Data/ContextHelp are made from
# (scripts/make-help-indexes.sh); not needed to build or test.
help_pkgs=(nodejs python3 mariadb-server-core node-mdn-browser-compat-data qtbase5-doc-html)
# The reader of the W3C's DTDs that the SVG and MathML catalogues are made from
# (scripts/make-foreign-catalogues.sh).
help_pkgs+=(python3-lxml)
# The TypeScript reader of the JavaScript libraries' declarations
# (scripts/make-js-library-data.sh).
help_pkgs+=(node-typescript)

want=("${build_pkgs[@]}")
case "${1:-}" in
    --test) want+=("${test_pkgs[@]}") ;;
    --bench) want+=("${bench_pkgs[@]}") ;;
    --help-data) want=("${help_pkgs[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
# The tests start their own sshd; the system's ssh service is never started by the
# install (a policy that refuses service starts while it runs, as Debian documents).
policy=/usr/sbin/policy-rc.d
own_policy=
if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
    "${sudo[@]}" chmod 755 "$policy"
    own_policy=1
fi
status=0
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" < /dev/null || status=$?
if [ -n "$own_policy" ]; then
    "${sudo[@]}" rm -f "$policy"
fi
exit $status
