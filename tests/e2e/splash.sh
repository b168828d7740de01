#!/usr/bin/env bash
# The splash screen in a real terminal: shown in bright white while the
# files load.  The shell is stopped as it opens BKGND.SHL (strace sends it
# SIGSTOP there), so the splash stays up; SIGTERM then ends the shell with
# the terminal clean.  A FIFO in place of a file is refused at once.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$source/tests/e2e/lib/tmux.sh"
e2e_init
if ! command -v strace >/dev/null 2>&1; then
    echo "SKIP: strace is not installed"
    exit 77
fi

work=$E2E_TMP/data
mkdir -p "$work"
cp -p "$source"/data/*.SHL "$work/"

e2e_start "$work" strace -qq -o /dev/null -e trace=openat -e inject=openat:signal=SIGSTOP \
    -P BKGND.SHL "$build/starvane-shell"
e2e_wait_for "QUILLMOR PUBLISHING"
screen=$(e2e_capture)
[ "$(sed -n 10p <<<"$screen")" = "$(printf '%39sA' '')" ] || e2e_fail "\"A\" not at column 40 of row 10"
[ "$(sed -n 12p <<<"$screen")" = "$(printf '%30sQUILLMOR PUBLISHING' '')" ] || e2e_fail "publisher not at column 31 of row 12"
[ "$(sed -n 14p <<<"$screen")" = "$(printf '%34sproduction' '')" ] || e2e_fail "\"production\" not at column 35 of row 14"
# Bright white: white of the 256-colour cube (231) or colour 15, or bold white.
colours=$(e2e_capture_colors | sed -n 12p)
[[ "$colours" == *$'\e['*"97"*"QUILLMOR"* || "$colours" == *"38;5;231m"*"QUILLMOR"* || "$colours" == *"38;5;15m"*"QUILLMOR"* || "$colours" == *$'\e[1'*"QUILLMOR"* ]] \
    || e2e_fail "publisher not in bright white: $(printf '%q' "$colours")"
[ "$(e2e_pane '#{cursor_flag}')" = 0 ] || e2e_fail "cursor shown during the splash"

# The shell is the child of strace, the child of the pane's sh; other tests
# may run their own.
tracer=$(pgrep -P "$(e2e_pane '#{pane_pid}')" -x strace | head -n 1)
pid=$(pgrep -P "${tracer:-0}" -x starvane-shell | head -n 1)
[ -n "$pid" ] || e2e_fail "shell process not found"
# Stopped (T), or stopped under the tracer (t), at its open of BKGND.SHL.
stopped=no
for _ in $(seq 100); do
    case $(ps -o stat= -p "$pid") in
        [Tt]*) stopped=yes; break ;;
    esac
    sleep 0.05
done
[ "$stopped" = yes ] || e2e_fail "the shell is not stopped at BKGND.SHL"
kill -TERM "$pid"
kill -CONT "$pid"
status=$(e2e_status) || exit 1
[ "$status" = 143 ] || e2e_fail "status after SIGTERM: $status"
[ "$(e2e_pane '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen still on"
[ "$(e2e_pane '#{cursor_flag}')" = 1 ] || e2e_fail "cursor still hidden"

# A FIFO named like a file is no file: the shell says so and ends at once,
# where it used to wait on the splash screen for a writer.
rm "$work/BKGND.SHL"
mkfifo "$work/BKGND.SHL"
e2e_start "$work" "$build/starvane-shell"
status=$(e2e_status) || exit 1
[ "$status" = 1 ] || e2e_fail "status with a FIFO for BKGND.SHL: $status"
e2e_wait_for "SHELL ERROR : Can't load file BKGND.SHL."
echo ok
