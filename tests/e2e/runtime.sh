#!/usr/bin/env bash
# The shell as it is shipped (optimised, no sanitizer, as ./run.sh and the
# package build it) loads no C++ runtime library: not when it starts, not at
# the menu, not while a document is read.  Its only libraries are the
# terminal's and the C library, and a whole session runs to the hand-off.
# usage: bash runtime.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source=$(cd "$2" && pwd)
. "$source/tests/e2e/lib/tmux.sh"
e2e_init

shipped=$E2E_TMP/build
cmake -S "$source" -B "$shipped" -DCMAKE_BUILD_TYPE=Release -DSTARVANE_TESTS=OFF \
    -DSTARVANE_TOOLS=OFF >"$E2E_TMP/build.log" 2>&1 &&
    cmake --build "$shipped" -j"$(nproc)" --target starvane-shell >>"$E2E_TMP/build.log" 2>&1 ||
    { cat "$E2E_TMP/build.log" >&2; e2e_fail "the shipped configuration does not build"; }
shell=$shipped/starvane-shell

runtime_libs='lib(stdc\+\+|gcc_s|c\+\+|c\+\+abi|m)\.so'
loaded=$(LD_TRACE_LOADED_OBJECTS=1 "$shell" | awk '{ print $1 }')
! grep -Eq "^$runtime_libs" <<<"$loaded" || e2e_fail "the shell loads: $(echo $loaded)"
grep -q '^libc\.so' <<<"$loaded" || e2e_fail "unexpected library list: $(echo $loaded)"
[ "$("$shell" /VER </dev/null | tail -n 1)" = "Version 1.03 [QA 0]" ] || e2e_fail "/VER"

maps_free() {
    local pid
    pid=$(pgrep -n -f "^$shell\$") || e2e_fail "no running shell found"
    ! grep -Eq "/$runtime_libs" "/proc/$pid/maps" || e2e_fail "$1: the C++ runtime is mapped"
}

work=$E2E_TMP/data
mkdir -p "$work"
cp -p "$source"/data/*.SHL "$source"/data/*.EXE "$work/"
e2e_start "$work" "$shell"
e2e_wait_for "[ESC] to Quit"
maps_free "at the menu"
e2e_keys 2
e2e_wait_for "Page 1 of "
e2e_keys NPage
e2e_wait_for "Page 2 of "
maps_free "in a document"
e2e_keys Escape
e2e_wait_for "[ESC] to Quit"
e2e_keys Escape
e2e_wait_for "LOADSCN.EXE stand-in"
e2e_wait_for "Press any key to return."
e2e_keys x
status=$(e2e_status) || exit 1
[ "$status" = 0 ] || e2e_fail "status $status"
e2e_clean_terminal "after the end screen"
echo "ok"
