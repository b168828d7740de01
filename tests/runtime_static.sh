#!/usr/bin/env bash
# The shell built as a package may build it with the C++ runtime linked in
# (optimised, STARVANE_STATIC_RUNTIME=ON): the build's own check passes and
# the program loads no shared C++ runtime library; that check fails on a
# program that does need one.
# usage: runtime_static.sh BUILD_DIR SOURCE_DIR CXX_COMPILER [LAUNCHER]
set -euo pipefail
build=$1 source=$2 cxx=$3 launcher=${4:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

args=(-S "$source" -B "$tmp/build" -DCMAKE_BUILD_TYPE=Release -DSTARVANE_TESTS=OFF
      -DSTARVANE_TOOLS=OFF -DSTARVANE_STATIC_RUNTIME=ON -DCMAKE_CXX_COMPILER="$cxx")
[ -n "$launcher" ] && args+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
cmake "${args[@]}" >"$tmp/build.log" 2>&1 &&
    cmake --build "$tmp/build" -j"$(nproc)" --target starvane-shell >>"$tmp/build.log" 2>&1 ||
    { cat "$tmp/build.log" >&2; fail "the static runtime configuration does not build"; }
shell=$tmp/build/starvane-shell

runtime_libs='lib(stdc\+\+|gcc_s|c\+\+|c\+\+abi|unwind)\.so'
loaded=$(LD_TRACE_LOADED_OBJECTS=1 "$shell" | awk '{ print $1 }')
! grep -Eq "^$runtime_libs" <<<"$loaded" || fail "the shell loads: $(echo $loaded)"
grep -q '^libc\.so' <<<"$loaded" || fail "unexpected library list: $(echo $loaded)"
[ "$("$shell" /VER </dev/null | tail -n 1)" = "Version 1.03 [QA 0]" ] || fail "/VER"

# The check itself, on a program of the test build that links the shared runtime.
if out=$(cmake -DPROGRAM="$build/shellpack" -P "$source/cmake/CheckStaticRuntime.cmake" 2>&1); then
    fail "the check passed a program that needs the shared runtime"
fi
# CMake wraps a long message (a long build path) over several lines.
grep -Eq "needs $runtime_libs" <<<"$(tr -s ' \n' '  ' <<<"$out")" ||
    fail "the check did not name the library: $out"
echo "ok"
