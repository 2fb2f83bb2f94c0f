#!/usr/bin/env bash
# run-test.sh offscreen|xvfb <test executable> [args...]
# Gives the test fresh config, data and home folders and no display of the user's.
set -u
mode=$1; shift
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tessel-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/config" "$tmp/data" "$tmp/home" "$tmp/cache" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" HOME="$tmp/home"
export XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime"
export TESSEL_TEST_TMP="$tmp"
unset DISPLAY WAYLAND_DISPLAY
if [ "$mode" = xvfb ]; then
    unset QT_QPA_PLATFORM
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@" < /dev/null
else
    export QT_QPA_PLATFORM=offscreen
    "$@" < /dev/null
fi
