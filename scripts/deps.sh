#!/usr/bin/env bash
# Installs the Debian packages Tessel needs to build, run and test, skipping those
# already present. Safe to run again; needs root or sudo only when something is missing.
set -euo pipefail

build_pkgs=(
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qtbase5-dev-tools libqt5xmlpatterns5-dev libqt5svg5-dev
    qtwebengine5-dev libqt5websockets5-dev libqt5sql5-mysql
    libboost-dev libboost-regex-dev
    libquazip1-qt5-dev libqscintilla2-qt5-dev
    libuchardet-dev libjs-marked
)
# What the test suite starts for real (a display for widget tests that need one).
test_pkgs=(xvfb xauth php-cli libxml2-utils)
# The live view's tests drive a real headless browser.
test_pkgs+=(chromium)
# The PHP extensions whose functions and classes the PHP help index lists
# (scripts/make-php-help.php); the index is checked against the installed php.
test_pkgs+=(php-mbstring php-xml php-curl php-intl php-zip php-bcmath php-gd php-mysql php-sqlite3)
# What the benchmarks in bench/ compare against and measure with.
bench_pkgs=(xvfb xauth xdotool geany ripgrep heaptrack fzf)

want=("${build_pkgs[@]}")
case "${1:-}" in
    --test) want+=("${test_pkgs[@]}") ;;
    --bench) want+=("${bench_pkgs[@]}") ;;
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
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" < /dev/null
