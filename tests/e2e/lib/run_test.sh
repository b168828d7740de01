#!/usr/bin/env bash
# Runs one end-to-end test script in a session and process group of its own,
# then kills what is left in that group and in the sessions of the tmux
# servers and panes the test started (lib/tmux.sh lists them in
# E2E_SESSIONS_FILE): nothing outlives the test, also when it failed or hung.
# usage: run_test.sh SCRIPT ARGS...
set -u
E2E_SESSIONS_FILE=$(mktemp "${TMPDIR:-/tmp}/e2e-sessions.XXXXXX")
export E2E_SESSIONS_FILE

# Not a group leader here, so setsid makes the new session in this very
# process: its id is the test's process group.
setsid bash "$@" </dev/null &
test_pid=$!
trap 'kill -TERM -- "-$test_pid" 2>/dev/null' TERM INT HUP
status=0
wait "$test_pid" || status=$?
# A signal ended the wait: the test was told to stop; give it a moment.
for _ in 1 2 3 4 5 6 7 8 9 10; do
    kill -0 "$test_pid" 2>/dev/null || break
    sleep 0.1
done

kill -KILL -- "-$test_pid" 2>/dev/null
while read -r sid; do
    [ -n "$sid" ] || continue
    kill -KILL -- "-$sid" 2>/dev/null
    pkill -KILL -s "$sid" 2>/dev/null
done <"$E2E_SESSIONS_FILE"
rm -f "$E2E_SESSIONS_FILE"
exit "$status"
