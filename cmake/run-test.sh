#!/usr/bin/env bash
# run-test.sh offscreen|xvfb <test executable> [args...]
# Gives the test fresh config, data and home folders and no display of the user's.
# In a sanitizer build (TESSEL_SANITIZE set) any sanitizer report fails the test: the
# address and leak sanitizers of every process the test starts write theirs into the
# test's folder; the undefined-behaviour sanitizer writes to standard error only, which
# is searched here (the program tests pass on what their child processes wrote there).
set -u
mode=$1; shift
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tessel-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/config" "$tmp/data" "$tmp/home" "$tmp/cache" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" HOME="$tmp/home"
export XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime"
export TESSEL_TEST_TMP="$tmp"
# No session bus: nothing reaches the user's desktop, and libdbus does not try to start a
# bus of its own (it forks for that from a threaded process, which a sanitized program
# does not survive). A test that needs a bus starts one and sets the address itself.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/runtime/no-bus"
unset DISPLAY WAYLAND_DISPLAY

run() {
    if [ "$mode" = xvfb ]; then
        unset QT_QPA_PLATFORM
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@" < /dev/null
    else
        export QT_QPA_PLATFORM=offscreen
        "$@" < /dev/null
    fi
}

# A failing test's first lines name what failed: while the test runs only its failures
# and crashes are passed on, at once (they survive the test being killed at its limit);
# the whole output follows when it ends. Logs that keep only the start of a long output
# still show the failing check.
headline='^(FAIL!|XPASS|QFATAL|   Loc: |Totals: )|Received signal|Segmentation fault|terminate called|ERROR: (Address|Leak)Sanitizer|: runtime error: '
live() {
    tee "$tmp/out" | grep --line-buffered -E "$headline"
}
whole() {
    echo "=== whole output ==="
    cat "$tmp/out"
}

if [ -z "${TESSEL_SANITIZE:-}" ]; then
    run "$@" 2>&1 | live
    rc=${PIPESTATUS[0]}
    whole
    exit "$rc"
fi

supp="${TESSEL_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}/scripts/sanitize"
mkdir -p "$tmp/sanitize"
report="$tmp/sanitize/report"
# Qt is built without frame pointers: only the slow unwinder gives the allocation stacks
# through it that the suppressions need. The program's shared libraries each link the
# static base library, so its globals exist once per library by design: only definitions
# that differ in size are reported.
export ASAN_OPTIONS="log_path=$report:suppressions=$supp/asan.supp:detect_leaks=1:check_initialization_order=1:fast_unwind_on_malloc=0:malloc_context_size=30:detect_odr_violation=1"
export LSAN_OPTIONS="log_path=$report:suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$supp/ubsan.supp:print_stacktrace=1:halt_on_error=1"
# That unwinder makes allocation-heavy test functions hundreds of times slower than in a
# plain build: Qt Test's own limit of 300 s a function would stop them long before the
# test's limit does.
export QTEST_FUNCTION_TIMEOUT=${QTEST_FUNCTION_TIMEOUT:-1740000}
# The same unwinder deadlocks inside Mesa's llvmpipe: its compiler registers the code it
# makes with the unwinder, and allocates while the unwinder's lock is held. The software
# renderer without a compiler draws the same.
export GALLIUM_DRIVER=${GALLIUM_DRIVER:-softpipe}

# Standard error goes on to the caller and into a file to search.
{ { run "$@" 2>&1 1>&3 3>&- | tee "$tmp/stderr" >&2; echo "${PIPESTATUS[0]}" > "$tmp/rc"; } 3>&1; } 2>&1 | live
rc=$(cat "$tmp/rc")
whole

found=0
for file in "$tmp"/sanitize/report.*; do
    [ -e "$file" ] || continue
    echo "=== sanitizer report of process ${file##*.} ==="
    cat "$file"
    found=1
done
if grep -qE '(:[0-9]+:[0-9]+: runtime error: |ERROR: (Address|Leak)Sanitizer)' "$tmp/stderr"; then
    echo "=== sanitizer report on standard error (above) ==="
    found=1
fi
[ "$found" = 1 ] && [ "$rc" -eq 0 ] && rc=1
exit "$rc"
