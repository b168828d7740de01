#!/usr/bin/env bash
# Printing through a real print spooler: a private scheduler on a Unix
# socket with a raw queue whose bytes land in files, and the program in tmux
# printing the order form and the manual from the sample data.  The bytes
# must match the expected printouts exactly.  A queue that rejects jobs or
# is stopped, and a scheduler that is gone, bring up the printer problem
# dialogue and print nothing.
#
# Then, with an order form in code page 437 (box drawing, accented
# letters): a driverless queue on an emulated IPP Everywhere printer gets
# the text as UTF-8 (the scheduler's copy of the job is compared byte for
# byte) and the printer receives a PDF of the expected number of pages.  A
# fatal error in the middle of a job (a 40-page order form) still prints the
# banner and leaves no job behind.  A scheduler stopped in the middle of a
# job costs a few seconds and shows the printer problem, never "done"; when
# that job prints after all, trying again says "done" and prints no second
# copy.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$2" && pwd)
fixtures=$root/tests/e2e/fixtures/print

PATH=$PATH:/usr/sbin:/sbin
for tool in cupsd lpadmin lpstat cupsreject cupsaccept cupsdisable cupsenable tmux python3; do
    command -v "$tool" >/dev/null || { echo "skip: $tool not installed"; exit 77; }
done
[ -x /usr/lib/cups/daemon/cups-exec ] || { echo "skip: cups-exec not found"; exit 77; }

# shellcheck source=lib/tmux.sh
. "$root/tests/e2e/lib/tmux.sh"
. "$root/tests/e2e/lib/print.sh"
. "$root/tests/e2e/lib/scheduler.sh"
e2e_init
tmp=$E2E_TMP
cupsd_pid=
others=()  # the printer emulator, its bus, the relay
cleanup() {
    scheduler_stop
    for p in "${others[@]}"; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    e2e_cleanup
}
trap cleanup EXIT

fail() {
    { echo "--- scheduler log (tail):"; scheduler_log; } >&2
    e2e_fail "$@"
}

# --- The private scheduler -------------------------------------------------
# It keeps each job's spooled document, which the driverless part compares.
mkdir -p "$tmp/log" "$tmp/run"
scheduler_start "PreserveJobFiles Yes"
sched=$tmp/sched

# --- The program in tmux ----------------------------------------------------
cp "$root"/data/*.SHL "$tmp/run/"
unset STARVANE_PRINT_FILE
e2e_start "$tmp/run" "$build/starvane-shell"
wait_for() { e2e_wait_for "$@"; }
keys() { e2e_keys "$@"; }
# Waits for the job's file (up to 10 s) and compares it with the expected printout.
expect_job() {
    local file=$tmp/out/job-$1 expected=$fixtures/$2
    e2e_until 10 test -f "$file" || fail "job $1 never arrived"
    # STARVANE_UPDATE_PRINTOUTS=1 takes the printouts as the new expected
    # ones (after a change of the sample data; review them before committing).
    if [ -n "${STARVANE_UPDATE_PRINTOUTS:-}" ]; then
        mkdir -p "$fixtures"
        cp "$file" "$expected"
    fi
    if ! cmp -s "$file" "$expected"; then
        diff <(od -c "$expected") <(od -c "$file") | head -20 >&2 || true
        fail "job $1 differs from $2"
    fi
}
jobs_arrived() { find "$tmp/out" -name 'job-*' | wc -l; }
queue_empty() { [ -z "$(lpstat -o)" ]; }

# The done dialogue, job $1 compared with fixture $2, back to the menu.
printed() {
    wait_for "PRINTING IS DONE."
    expect_job "$1" "$2"
    keys Space
    wait_for "[ESC] to Quit"
}

wait_for "[ESC] to Quit"

# Order form: options, confirmation, printing, done.
order_form
printed 1 order.prn

# The whole manual.
manual
printed 2 manual.prn

# A queue that rejects jobs, then one that is stopped: the problem
# dialogue, the confirmation again, and no output.
for state in reject disable; do
    if [ $state = reject ]; then cupsreject starvane; else cupsdisable starvane; fi
    order_form
    problem_then_menu "$order_form_confirmation"
    if [ $state = reject ]; then cupsaccept starvane; else cupsenable starvane; fi
done
sleep 0.3
[ "$(jobs_arrived)" -eq 2 ] || fail "a job was printed while the queue was not ready"

# Ready again: the same job prints the same bytes.
order_form
printed 3 order.prn

# --- Code page 437 on a raw queue and on a driverless printer -------------
# Needs the printer emulator and its tools; without them this part is
# skipped and said so at the end.
next_job=4
driverless=
for tool in ippeveprinter dbus-daemon pdfinfo iconv; do
    command -v "$tool" >/dev/null || driverless="; driverless part skipped: $tool not installed"
done
if [ -z "$driverless" ]; then
    # The order form: three pages of box drawing and accented letters.
    mkdir "$tmp/cp437"
    cp -p "$root"/data/*.SHL "$tmp/cp437/"
    {
        for page in 1 2 3; do
            printf '^CE\311\315\315\315\315\315\315\315\315\315\315\273\r\n'
            printf '^CE\272 Page %d   \272\r\n' "$page"
            printf '^CE\310\315\315\315\315\315\315\315\315\315\315\274\r\n'
            for line in $(seq 20); do
                printf 'Line %d: Caf\202 cr\212me \253 \361 5\370 \341 \346 \261\262\333 \245and\243\r\n' "$line"
            done
            printf '^EP\r\n'
        done
        printf '\032'
    } >"$tmp/cp437/ORDER.SHL"

    # The emulated printer needs a system bus: a private one.
    cat >"$tmp/bus.conf" <<BUS
<busconfig>
  <type>system</type>
  <listen>unix:path=$tmp/bus.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
BUS
    dbus-daemon --config-file="$tmp/bus.conf" --nofork >"$tmp/log/bus.out" 2>&1 &
    others+=($!)
    e2e_until 5 test -S "$tmp/bus.sock" || fail "the private bus did not start"
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    mkdir "$tmp/ipp"
    DBUS_SYSTEM_BUS_ADDRESS=unix:path=$tmp/bus.sock ippeveprinter -n localhost -p "$port" -d "$tmp/ipp" -k \
        -f application/pdf,image/pwg-raster -r off "Starvane Test" >"$tmp/log/ipp.out" 2>&1 &
    others+=($!)
    printer_listens() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
    e2e_until 5 printer_listens || { cat "$tmp/log/ipp.out" >&2; fail "the emulated printer did not start"; }
    lpadmin -p everywhere -E -v "ipp://127.0.0.1:$port/ipp/print" -m everywhere || fail "lpadmin everywhere"
    # Jobs complete as soon as the printer has them.  Given at creation, this
    # URI would make a raw queue.
    lpadmin -p everywhere -v "ipp://127.0.0.1:$port/ipp/print?waitjob=false" || fail "lpadmin -v"

    e2e_start "$tmp/cp437" "$build/starvane-shell"
    wait_for "[ESC] to Quit"
    # Raw: the code page 437 bytes as they are, kept as the expected text.
    order_form
    wait_for "PRINTING IS DONE."
    raw=$tmp/out/job-$next_job
    e2e_until 10 test -f "$raw" || fail "job $next_job never arrived"
    grep -q $'\xc9' "$raw" || fail "no box drawing in the raw printout"
    keys Space
    wait_for "[ESC] to Quit"
    iconv -f CP437 -t UTF-8 "$raw" >"$tmp/expected.txt"
    lines=$(tr -cd '\n' <"$tmp/expected.txt" | wc -c)
    # More than a page of 70 lines, at most two of 63: two pages on A4 or Letter.
    [ "$lines" -gt 70 ] && [ "$lines" -le 126 ] || fail "the order form has $lines lines, not two pages"

    lpadmin -d everywhere || fail "lpadmin -d everywhere"
    order_form
    wait_for "PRINTING IS DONE."
    keys Space
    wait_for "[ESC] to Quit"
    spooled=$(printf "%s/spool/d%05d-001" "$sched" $((next_job + 1)))
    e2e_until 5 test -f "$spooled" || true
    cmp -s "$spooled" "$tmp/expected.txt" || fail "the scheduler did not get the order form as UTF-8 text"
    "$build/shellpack" render --print order --utf8 "$tmp/cp437" | cmp -s - "$spooled" ||
        fail "shellpack render --print order --utf8 differs from what the text queue got"
    # The printer gets a PDF of two pages (it keeps what it receives).
    pdf=
    for _ in $(seq 200); do
        pdf=$(find "$tmp/ipp" -name '*.pdf' | head -n 1)
        [ -n "$pdf" ] && pdfinfo "$pdf" >/dev/null 2>&1 && break
        sleep 0.05
    done
    [ -n "$pdf" ] || { tail -5 "$tmp/log/ipp.out" >&2; fail "no PDF reached the printer"; }
    pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
    [ "$pages" = 2 ] || fail "the printer got $pages pages, not 2"
    # Never send it a raw job: back to the raw queue for what follows.
    lpadmin -d starvane || fail "lpadmin -d starvane"
    next_job=$((next_job + 2))
fi

# --- A fatal error in the middle of a job -----------------------------------
# A 40-page order form ends the program after the banner is written: the
# banner prints and no job is left in the queue.
mkdir "$tmp/fatal"
cp -p "$root"/data/*.SHL "$tmp/fatal/"
{
    for page in $(seq 40); do
        printf 'Page %d\r\n^EP\r\n' "$page"
    done
    printf '\032'
} >"$tmp/fatal/ORDER.SHL"
e2e_start "$tmp/fatal" "$build/starvane-shell"
wait_for "[ESC] to Quit"
order_form
status=$(e2e_status) || exit 1
[ "$status" = 1 ] || fail "exit status $status after the fatal error"
wait_for "Too many TextPresenter() pages"
{
    printf '=%.0s' $(seq 69)
    printf '\r\n\r\n'
} >"$tmp/banner"
e2e_until 10 test -f "$tmp/out/job-$next_job" || true
cmp -s "$tmp/out/job-$next_job" "$tmp/banner" || fail "job $next_job is not the banner"
e2e_until 5 queue_empty || fail "a job was left in the queue: $(lpstat -o)"

# --- A scheduler that stops answering in the middle of a job ----------------
# A relay in front of the scheduler stops it (SIGSTOP) as the job's document
# starts, once it has read the request's header.  The job gives up within a
# few seconds: problem, not done, and keys typed meanwhile are dropped.
python3 "$root/tests/e2e/lib/print_peer.py" stop-at "$tmp/relay.sock" "$sched/cups.sock" \
    "$cupsd_pid" last-document before &
relay_pid=$!
others+=("$relay_pid")
e2e_until 5 test -S "$tmp/relay.sock" || fail "the relay did not start"
CUPS_SERVER=$tmp/relay.sock e2e_start "$tmp/run" "$build/starvane-shell"
wait_for "[ESC] to Quit"
start=$(e2e_now)
order_form
# ENTER typed while the job waits for the scheduler must answer nothing
# (it would leave the problem dialogue).  Typed a little after the stop,
# when the job's bytes are all written.
e2e_until 5 grep -q '^State:.*stopped' "/proc/$cupsd_pid/status" || true
sleep 0.5
keys Enter
status=0
await_problem 25 || status=$?
took=$(e2e_since "$start")
[ "$status" != 1 ] || fail "a job the scheduler never answered was reported as done"
grep -q '^State:.*stopped' "/proc/$cupsd_pid/status" || fail "the scheduler was never stopped"
[ "$status" = 0 ] || fail "no printer problem after ${took} s"
e2e_within "$took" 8 || fail "the stopped scheduler held the program ${took} s"
e2e_still_shows "There seems to be a problem" "keys typed during the wait answered the problem dialogue"
kill -CONT "$cupsd_pid"
# The scheduler answers again and prints the job given up on: its whole
# document had reached it.  Trying again finds that job printed, says so
# and sends nothing: no second copy.
expect_job $((next_job + 1)) order.prn
created=$(grep -c Create-Job "$sched/log/access_log")
keys Enter
wait_for "You have chosen to print the Order Form."
keys Enter
wait_for "PRINTING IS DONE."
sleep 0.5
[ "$(grep -c Create-Job "$sched/log/access_log")" = "$created" ] || fail "trying again created a second job"
[ ! -e "$tmp/out/job-$((next_job + 2))" ] || fail "the order form was printed a second time"
keys Space
wait_for "[ESC] to Quit"
e2e_until 5 queue_empty || fail "a job was left in the queue: $(lpstat -o)"

# No scheduler at all: the problem dialogue again.
kill "$relay_pid"
wait "$relay_pid" 2>/dev/null || true
order_form
wait_for "There seems to be a problem"
echo "ok (a stopped scheduler cost ${took} s$driverless)"
