#!/usr/bin/env bash
# The file printer (STARVANE_PRINT_FILE) in a real terminal: each job
# appends the exact bytes; a path that cannot be opened is a printer that
# is not ready; ESC during a long job (a printer that takes its time, here a
# named pipe read slowly) returns to the menu at once and what was written
# is kept; a printer that stops taking bytes fails the job within a few
# seconds; shellpack render --print writes the same bytes; the terminal is
# left clean.  The spooler's library is never loaded: not at start-up, not
# for /VER, not at the menu, not for printing to a file.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$2" && pwd)
fixtures=$root/tests/e2e/fixtures/print
command -v python3 >/dev/null || { echo "skip: python3 not installed"; exit 77; }

. "$root/tests/e2e/lib/tmux.sh"
. "$root/tests/e2e/lib/print.sh"
e2e_init
tmp=$E2E_TMP
reader_pid=
cleanup() {
    [ -n "$reader_pid" ] && kill "$reader_pid" 2>/dev/null
    e2e_cleanup
}
trap cleanup EXIT

# /VER and /?, whole process: which libraries the loader brings in.
for switch in /VER /?; do
    libs=$(cd "$tmp" && LD_DEBUG=libs "$build/starvane-shell" "$switch" 2>&1 >/dev/null) || true
    [ -n "$libs" ] || e2e_fail "LD_DEBUG gave nothing for $switch"
    ! grep -q libcups <<<"$libs" || e2e_fail "$switch loads the spooler library"
done

mkdir "$tmp/run"
cp -p "$root"/data/*.SHL "$root"/data/*.EXE "$tmp/run/"
printout=$tmp/out/printout
export STARVANE_PRINT_FILE=$printout
export CUPS_SERVER=$tmp/no-such-socket HOME=$tmp
e2e_start "$tmp/run" "$build/starvane-shell"
wait_for() { e2e_wait_for "$@"; }
keys() { e2e_keys "$@"; }
wait_for "[ESC] to Quit"
pid=$(pgrep -P "$(e2e_pane '#{pane_pid}')" -x starvane-shell | head -n 1)
[ -n "$pid" ] || e2e_fail "shell process not found"
no_spooler_library() {
    ! grep -q libcups "/proc/$pid/maps" || e2e_fail "the spooler library is loaded $1"
}
no_spooler_library "at the menu"
keys 2
wait_for "THE STORY OF TOLVERN"
keys Escape
wait_for "[ESC] to Quit"
no_spooler_library "after a document"

printed() {
    wait_for "PRINTING IS DONE."
    keys Space
    wait_for "[ESC] to Quit"
}

# The file's folder is missing: not ready, nothing created.
order_form
problem_then_menu "$order_form_confirmation"
[ ! -e "$tmp/out" ] || e2e_fail "something was created"

# The file is created, then each job appends its bytes.
mkdir "$tmp/out"
order_form
printed
manual
printed
cat "$fixtures/order.prn" "$fixtures/manual.prn" >"$tmp/expected"
cmp -s "$printout" "$tmp/expected" || e2e_fail "the printout differs from order.prn + manual.prn"
# The print preview writes the same bytes for both choices.
"$build/shellpack" render --print order "$tmp/run" >"$tmp/preview"
"$build/shellpack" render --print manual -o "$tmp/preview-manual" "$tmp/run"
cat "$tmp/preview-manual" >>"$tmp/preview"
cmp -s "$printout" "$tmp/preview" || e2e_fail "shellpack render --print differs from the printout"
no_spooler_library "after printing to a file"

# A slow printer: ESC while the manual is being written.
rm "$printout"
mkfifo "$printout"
python3 "$root/tests/e2e/lib/print_peer.py" slow-reader "$printout" "$tmp/received" "$tmp/stop" &
reader_pid=$!
e2e_until 5 test -e "$tmp/received" || e2e_fail "the slow printer did not start"
manual
wait_for "Printing User's Manual."
sleep 0.3
keys Escape
wait_for "[ESC] to Quit" 3
touch "$tmp/stop"
for _ in $(seq 100); do
    kill -0 "$reader_pid" 2>/dev/null || break
    sleep 0.1
done
! kill -0 "$reader_pid" 2>/dev/null || e2e_fail "the slow printer did not finish reading"
reader_pid=
got=$(stat -c %s "$tmp/received")
full=$(stat -c %s "$fixtures/manual.prn")
[ "$got" -gt 73 ] && [ "$got" -lt "$full" ] || e2e_fail "received $got of $full bytes"
cmp -s "$tmp/received" <(head -c "$got" "$fixtures/manual.prn") || e2e_fail "what was written is not the start of the manual"

# A printer that stops taking bytes: the job gives up after a few seconds
# and is not reported as done.
python3 "$root/tests/e2e/lib/print_peer.py" stalled "$printout" "$tmp/stalled" &
reader_pid=$!
e2e_until 5 test -e "$tmp/stalled" || e2e_fail "the stalled printer did not start"
start=$(e2e_now)
manual
status=0
await_problem 25 || status=$?
took=$(e2e_since "$start")
[ "$status" != 1 ] || e2e_fail "a job the printer never took was reported as done"
[ "$status" = 0 ] || e2e_fail "no printer problem after ${took} s"
e2e_within "$took" 7 || e2e_fail "the stalled printer held the program ${took} s"
kill "$reader_pid"
wait "$reader_pid" 2>/dev/null || true
reader_pid=
keys Enter
wait_for "You have chosen to print out this Manual."
keys Escape
wait_for "[ESC] to Quit"

# Out with ESC to the end screen: the terminal is back to normal.
keys Escape
wait_for "LOADSCN.EXE stand-in"
[ "$(e2e_pane '#{alternate_on}')" = 0 ] || e2e_fail "still on the alternate screen"
keys Space
status=$(e2e_status) || exit 1
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok (ESC stopped the manual after $got of $full bytes; a stalled printer cost ${took} s)"
