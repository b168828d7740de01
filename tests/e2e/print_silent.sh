#!/usr/bin/env bash
# A print server that accepts connections and never answers: the printer
# check gives up within about two seconds and shows the printer problem,
# and keys typed while the program waited answer nothing afterwards.
# Where a private mount namespace can be had (root), the spooler's library
# is hidden: the printer is simply not ready.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$2" && pwd)
command -v python3 >/dev/null || { echo "skip: python3 not installed"; exit 77; }

. "$root/tests/e2e/lib/tmux.sh"
. "$root/tests/e2e/lib/print.sh"
e2e_init
tmp=$E2E_TMP
peer_pid=
cleanup() {
    [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null
    e2e_cleanup
}
trap cleanup EXIT

python3 "$root/tests/e2e/lib/print_peer.py" silent "$tmp/port" &
peer_pid=$!
e2e_until 5 test -s "$tmp/port" || e2e_fail "the silent server did not start"

mkdir "$tmp/run"
cp "$root"/data/*.SHL "$tmp/run/"
export CUPS_SERVER=127.0.0.1:$(cat "$tmp/port")
export HOME=$tmp
unset PRINTER LPDEST STARVANE_PRINT_FILE
e2e_start "$tmp/run" "$build/starvane-shell"
e2e_wait_for "[ESC] to Quit"
open_print 2 "$order_form_confirmation"

# ENTER starts the check; ENTER and ESC typed during it must be dropped,
# or they would leave the problem dialogue and the confirmation.
start=$(e2e_now)
e2e_keys Enter
sleep 0.3
e2e_keys Enter Escape
e2e_wait_for "There seems to be a problem" 20
took=$(e2e_since "$start")
e2e_within "$took" 3 || e2e_fail "the check took ${took} s"
e2e_still_shows "There seems to be a problem" "keys typed during the check answered the problem dialogue"

# The dialogues still answer: ENTER back to the confirmation, ESC out.
e2e_keys Enter
e2e_wait_for "You have chosen to print the Order Form."
e2e_keys Escape
e2e_wait_for "[ESC] to Quit"

# No spooler library at all (an empty file mounted over it).
lib=$(PATH=$PATH:/usr/sbin:/sbin ldconfig -p 2>/dev/null | awk '/libcups\.so\.2 / { print $NF; exit }' || true)
if [ -n "$lib" ] && unshare -m true 2>/dev/null; then
    : >"$tmp/empty.so"
    e2e_start "$tmp/run" unshare -m sh -c 'mount --bind "$1" "$2" && exec "$3"' sh \
        "$tmp/empty.so" "$(readlink -f "$lib")" "$build/starvane-shell"
    e2e_wait_for "[ESC] to Quit"
    open_print 2 "$order_form_confirmation"
    # At once: the silent server above is never asked.
    start=$(e2e_now)
    e2e_keys Enter
    e2e_wait_for "There seems to be a problem" 20
    quick=$(e2e_since "$start")
    e2e_within "$quick" 1 || e2e_fail "without the library the check took ${quick} s"
    e2e_keys Enter
    e2e_wait_for "You have chosen to print the Order Form."
    hidden="; without the spooler library: not ready after ${quick} s"
else
    hidden="; the spooler library could not be hidden here"
fi
echo "ok (printer check gave up after ${took} s$hidden)"
