#!/usr/bin/env bash
# ./run.sh in a copy of the tree: its standard output is the shell's alone
# (`./run.sh /VER | cat` is the /VER text), the build is announced on
# standard error once, when it builds, and not at all when nothing is to
# be built; a failed build shows the end of its log.
# usage: bash run_script.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$source/tests/e2e/lib/tmux.sh"
e2e_init
if ! (cd "$source" && scripts/deps.sh run --check) >/dev/null 2>&1; then
    echo "SKIP: packages that run.sh would install are missing"
    exit 77
fi

copy=$E2E_TMP/tree
e2e_copy_tree "$source" "$copy"
if command -v ccache >/dev/null && [ -n "${CCACHE_DIR:-}" ]; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$E2E_TMP
fi

want=$(cd "$E2E_TMP" && "$build/starvane-shell" /VER)
announce="Building the shell in build-run/ (about half a minute the first time)..."
run() { (cd "$E2E_TMP" && nice -n 5 "$copy/run.sh" "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err"); }

run /VER || e2e_fail "the first ./run.sh /VER failed: $(cat "$E2E_TMP/err")"
[ "$(cat "$E2E_TMP/out")" = "$want" ] || e2e_fail "first run, standard output: $(cat "$E2E_TMP/out")"
[ "$(cat "$E2E_TMP/err")" = "$announce" ] || e2e_fail "first run, standard error: $(cat "$E2E_TMP/err")"

run /VER || e2e_fail "the second ./run.sh /VER failed: $(cat "$E2E_TMP/err")"
[ "$(cat "$E2E_TMP/out")" = "$want" ] || e2e_fail "second run, standard output: $(cat "$E2E_TMP/out")"
[ ! -s "$E2E_TMP/err" ] || e2e_fail "nothing to build, yet standard error has: $(cat "$E2E_TMP/err")"

# A source file changed: announced again, once.
touch "$copy/shell/main.cpp"
run /VER || e2e_fail "./run.sh /VER after a change failed: $(cat "$E2E_TMP/err")"
[ "$(cat "$E2E_TMP/err")" = "$announce" ] || e2e_fail "after a change, standard error: $(cat "$E2E_TMP/err")"

# A build that fails: the end of the build's log, status 1, the shell not run.
echo "#error planted" >>"$copy/shell/main.cpp"
set +e
run /VER
status=$?
set -e
[ "$status" = 1 ] || e2e_fail "a failed build: status $status"
[ ! -s "$E2E_TMP/out" ] || e2e_fail "a failed build printed: $(cat "$E2E_TMP/out")"
grep -q "run.sh: the build failed" "$E2E_TMP/err" && grep -q "planted" "$E2E_TMP/err" ||
    e2e_fail "a failed build, standard error: $(cat "$E2E_TMP/err")"
echo "ok"
