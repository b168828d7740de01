#!/usr/bin/env bash
# `cmake --install` into a temporary prefix gives a tree that works from
# there: the expected files, a valid desktop entry naming them, the sample
# set found through STARVANE_DATA_DIR, a clear error for a data directory
# that cannot be entered, and without a data set a hint naming the tree's
# own sample set.
# usage: bash install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$source/tests/e2e/lib/tmux.sh"
. "$source/tests/e2e/lib/installed.sh"
e2e_init

prefix=$E2E_TMP/prefix
cmake --install "$build" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
    { cat "$E2E_TMP/install.log" >&2; e2e_fail "cmake --install failed"; }
installed_check_files "$prefix" "$source"
program=$prefix/games/starvane-shell
sample=$prefix/share/games/starvane-shell/tolvern
real_sample=$(cd "$sample" && pwd -P)

desktop=$prefix/share/applications/starvane-shell.desktop
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || e2e_fail "desktop-file-validate refuses the desktop entry"
else
    echo "note: desktop-file-validate is not installed; the desktop entry was not validated"
fi
for line in "Exec=$program" "Path=$sample" "Terminal=true"; do
    grep -qxF -- "$line" "$desktop" || e2e_fail "the desktop entry has no line $line"
done

"$program" /VER </dev/null | grep -qxF "Version 1.03 [QA 0]" || e2e_fail "the installed program does not answer /VER"

# A data directory that cannot be entered is fatal before the terminal is
# touched: no terminal is needed to see it.
set +e
out=$(STARVANE_DATA_DIR=$E2E_TMP/missing "$program" </dev/null 2>"$E2E_TMP/err")
status=$?
set -e
[ "$status" = 1 ] || e2e_fail "missing data directory: status $status"
[ "$out" = "SHELL ERROR : Can't enter the data directory $E2E_TMP/missing (STARVANE_DATA_DIR): No such file or directory." ] ||
    e2e_fail "missing data directory: stdout was: $out"
[ ! -s "$E2E_TMP/err" ] || e2e_fail "missing data directory: stderr was: $(cat "$E2E_TMP/err")"

# No data set here and no STARVANE_DATA_DIR: the exact message on standard
# output, then one line on standard error naming this tree's sample set.
mkdir "$E2E_TMP/empty"
e2e_start "$E2E_TMP/empty" env -u STARVANE_DATA_DIR sh -c '"$0" >"$1" 2>"$2"' \
    "$program" "$E2E_TMP/out" "$E2E_TMP/err"
status=$(e2e_status) || exit 1
[ "$status" = 1 ] || e2e_fail "no data set: status $status"
[ "$(cat "$E2E_TMP/out")" = "SHELL ERROR : Can't load file BKGND.SHL." ] ||
    e2e_fail "no data set: stdout was: $(cat "$E2E_TMP/out")"
hint="starvane-shell: none of the data files is in this directory; set STARVANE_DATA_DIR to a data set's directory, such as the installed sample set $real_sample"
[ "$(cat "$E2E_TMP/err")" = "$hint" ] || e2e_fail "no data set: stderr was: $(cat "$E2E_TMP/err")"

installed_play "$program" "$sample"
echo "ok"
