#!/usr/bin/env bash
# The splash screen in a real terminal: shown in bright white while the
# files load.  BKGND.SHL is a named pipe here, so loading waits on it and
# the splash stays up; SIGTERM then ends the shell with the terminal clean.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$source/tests/e2e/lib/tmux.sh"
e2e_init

work=$E2E_TMP/data
mkdir -p "$work"
mkfifo "$work/BKGND.SHL"

e2e_start "$work" "$build/starvane-shell"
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

# The shell is the child of the pane's sh; other tests may run their own.
pid=$(pgrep -P "$(e2e_pane '#{pane_pid}')" -x starvane-shell | head -n 1)
[ -n "$pid" ] || e2e_fail "shell process not found"
kill -TERM "$pid"
status=$(e2e_status) || exit 1
[ "$status" = 143 ] || e2e_fail "status after SIGTERM: $status"
[ "$(e2e_pane '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen still on"
[ "$(e2e_pane '#{cursor_flag}')" = 1 ] || e2e_fail "cursor still hidden"
echo ok
