#!/usr/bin/env bash
# Printing that gets stuck, in a real terminal (tmux) with a private
# scheduler: the printer problem shows within the printing bounds even
# while the window is resized every 0.2 s (a stalled print-file reader, a
# scheduler stopped at the readiness check, one stopped in the middle of a
# job); a job whose creation the scheduler answers only after the shell
# gave up is not left queued once the shell has ended.
# usage: bash print_stuck.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
root=$(cd "$2" && pwd)
start=$build/starvane-shell
[ -x "$start" ] || { echo "SKIP: $start not built"; exit 77; }
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }

. "$root/tests/e2e/lib/tmux.sh"
. "$root/tests/e2e/lib/print.sh"
. "$root/tests/e2e/lib/scheduler.sh"
e2e_init
helpers=()  # the storms and the peers
cleanup()
{
    local p
    for p in "${helpers[@]}"; do
        kill "$p" 2>/dev/null || true
    done
    scheduler_stop
    e2e_cleanup
}
trap cleanup EXIT

fail()
{
    echo "--- scheduler log (tail):" >&2
    scheduler_log >&2
    e2e_fail "$@"
}

work=$E2E_TMP/run
mkdir -p "$work"
cp "$root"/data/*.SHL "$root"/data/*.EXE "$work/"

# The shell in the pane, its process id in $E2E_TMP/pid.
run_shell()
{
    rm -f "$E2E_TMP/pid"
    e2e_start "$work" sh -c 'echo $$ > "$0"; exec "$@"' "$E2E_TMP/pid" "$@"
    e2e_wait_for "[ESC] to Quit"
}

# SIGWINCH to the shell every 0.2 s until storm_end.
storm_start()
{
    local pid
    pid=$(cat "$E2E_TMP/pid")
    (while kill -WINCH "$pid" 2>/dev/null; do sleep 0.2; done) &
    storm_pid=$!
    helpers+=("$storm_pid")
}

# ESC at the menu: the end screen (a stand-in that waits for a key), then
# the status must be 0.
quit_shell()
{
    e2e_keys Escape
    e2e_wait_for "LOADSCN.EXE stand-in"
    e2e_keys Space
    local status
    status=$(e2e_status) || exit 1
    [ "$status" = 0 ] || fail "exit status $status"
}

storm_end()
{
    kill "$storm_pid" 2>/dev/null || true
    wait "$storm_pid" 2>/dev/null || true
}

# ENTER at a job's confirmation (OPTION 1 the manual, 2 the order form)
# under a storm, then the seconds until the problem dialogue shows in $took;
# fails at "done" or after LIMIT seconds.
problem_under_storm()
{
    local option=$1 limit=$2 began status
    if [ "$option" = 1 ]; then
        open_print 1 "$manual_confirmation"
    else
        open_print 2 "$order_form_confirmation"
    fi
    storm_start
    began=$(e2e_now)
    e2e_keys Enter
    status=0
    await_problem 30 || status=$?
    took=$(e2e_since "$began")
    storm_end
    [ "$status" != 1 ] || fail "a job that never printed was reported as done"
    [ "$status" = 0 ] || fail "no printer problem after ${took} s"
    e2e_within "$took" "$limit" || fail "the problem took ${took} s under resizes (bound ${limit} s)"
}

# --- A print file whose reader stalled ---------------------------------------
mkfifo "$E2E_TMP/printout"
python3 "$root/tests/e2e/lib/print_peer.py" stalled "$E2E_TMP/printout" "$E2E_TMP/stalled" &
helpers+=($!)
e2e_until 5 test -e "$E2E_TMP/stalled" || fail "the stalled printer did not start"
STARVANE_PRINT_FILE=$E2E_TMP/printout run_shell "$start"
# The manual is too long for the 4 KB pipe: the job stalls.
problem_under_storm 1 7
e2e_keys Escape
e2e_wait_for "$manual_confirmation"
e2e_keys Escape
e2e_wait_for "[ESC] to Quit"
file_took=$took

# --- A scheduler stopped at the readiness check -------------------------------
scheduler_start
run_shell "$start"
kill -STOP "$cupsd_pid"
problem_under_storm 2 3.5
check_took=$took
kill -CONT "$cupsd_pid"

# --- A scheduler stopped in the middle of a job ------------------------------
python3 "$root/tests/e2e/lib/print_peer.py" stop-at "$E2E_TMP/relay.sock" "$CUPS_SERVER" \
    "$cupsd_pid" last-document &
relay_pid=$!
helpers+=("$relay_pid")
e2e_until 5 test -S "$E2E_TMP/relay.sock" || fail "the relay did not start"
CUPS_SERVER=$E2E_TMP/relay.sock run_shell "$start"
problem_under_storm 2 8
job_took=$took
kill -CONT "$cupsd_pid"
e2e_keys Escape
e2e_wait_for "$order_form_confirmation"
e2e_keys Escape
e2e_wait_for "[ESC] to Quit"
quit_shell
kill "$relay_pid" 2>/dev/null

# --- The answer to the job's creation lost ----------------------------------
# The scheduler is stopped before it reads the request that creates the job
# and continued once the shell has given up, so it creates a job the shell
# has no number for.  The shell then ends: the job is cancelled on the way
# out.  Or the user tries again: the job is cancelled first and the order
# form printed once.
queue_holds_a_job() { [ -n "$(queue_jobs)" ]; }
printouts() { find "$E2E_TMP/out" -name 'job-*' | wc -l; }
for ending in quit retry; do
    rm -f "$E2E_TMP/relay.sock"
    python3 "$root/tests/e2e/lib/print_peer.py" stop-at "$E2E_TMP/relay.sock" "$CUPS_SERVER" \
        "$cupsd_pid" "Order Form" before &
    relay_pid=$!
    helpers+=("$relay_pid")
    e2e_until 5 test -S "$E2E_TMP/relay.sock" || fail "the relay did not start"
    CUPS_SERVER=$E2E_TMP/relay.sock run_shell "$start"
    order_form
    e2e_wait_for "There seems to be a problem" 10
    grep -q '^State:.*stopped' "/proc/$cupsd_pid/status" || fail "$ending: the scheduler was never stopped"
    kill -CONT "$cupsd_pid"
    e2e_until 5 queue_holds_a_job || fail "$ending: the scheduler never created the job"
    if [ "$ending" = retry ]; then
        before=$(printouts)
        e2e_keys Enter
        e2e_wait_for "$order_form_confirmation"
        e2e_keys Enter
        e2e_wait_for "PRINTING IS DONE."
        printed_more() { [ "$(printouts)" -gt "$before" ]; }
        e2e_until 10 printed_more || fail "retry: nothing printed"
        e2e_keys Space
        e2e_wait_for "[ESC] to Quit"
        # Cancelled before the retry, not on the way out.
        left=$(queue_jobs)
        [ -z "$left" ] || fail "retry: the job given up on is still queued: $left"
        [ "$(printouts)" -eq $((before + 1)) ] || fail "retry: $(($(printouts) - before)) printouts, not 1"
    else
        e2e_keys Escape
        e2e_wait_for "$order_form_confirmation"
        e2e_keys Escape
        e2e_wait_for "[ESC] to Quit"
    fi
    quit_shell
    left=$(queue_jobs)
    [ -z "$left" ] || fail "$ending: a job was left queued after the shell ended: $left"
    kill "$relay_pid" 2>/dev/null
done
echo "ok (under a resize every 0.2 s the problem showed after: stalled print file ${file_took} s, stopped scheduler at the check ${check_took} s, mid-job ${job_took} s)"
