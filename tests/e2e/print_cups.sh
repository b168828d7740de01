#!/usr/bin/env bash
# Printing through a real print spooler: a private scheduler on a Unix
# socket with a raw default queue whose bytes land in files, and the program
# in tmux printing the order form and the manual from the sample data.  The
# bytes must match the expected printouts exactly.  A queue that rejects
# jobs or is stopped, and a scheduler that is gone, bring up the printer
# problem dialogue and print nothing.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$2" && pwd)
fixtures=$root/tests/e2e/fixtures/print

PATH=$PATH:/usr/sbin:/sbin
for tool in cupsd lpadmin lpstat cupsreject cupsaccept cupsdisable cupsenable tmux; do
    command -v "$tool" >/dev/null || { echo "skip: $tool not installed"; exit 77; }
done
[ -x /usr/lib/cups/daemon/cups-exec ] || { echo "skip: cups-exec not found"; exit 77; }

# shellcheck source=lib/tmux.sh
. "$root/tests/e2e/lib/tmux.sh"
e2e_init
tmp=$E2E_TMP
cupsd_pid=
cleanup() {
    if [ -n "$cupsd_pid" ]; then
        kill "$cupsd_pid" 2>/dev/null || true
        wait "$cupsd_pid" 2>/dev/null || true
    fi
    e2e_cleanup
}
trap cleanup EXIT

fail() {
    [ -f "$tmp/log/error_log" ] && { echo "--- scheduler log (tail):"; tail -20 "$tmp/log/error_log"; } >&2
    e2e_fail "$@"
}

# --- The private scheduler -------------------------------------------------
mkdir -p "$tmp/conf" "$tmp/spool/tmp" "$tmp/cache" "$tmp/state" "$tmp/log" \
    "$tmp/bin/backend" "$tmp/bin/daemon" "$tmp/out" "$tmp/run"
chmod 755 "$tmp"
ln -s /usr/lib/cups/daemon/cups-exec "$tmp/bin/daemon/cups-exec"

# The queue's device: capture:DIR.  Each job's bytes go to DIR/job-ID,
# renamed into place once complete.  Mode 0700 makes the scheduler run it
# as the owner of the file.
cat >"$tmp/bin/backend/capture" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then
    echo 'direct capture "Unknown" "Capture to files"'
    exit 0
fi
dir=${DEVICE_URI#capture:}
if [ -n "$6" ]; then
    cat "$6" >"$dir/.job-$1" || exit 1
else
    cat >"$dir/.job-$1" || exit 1
fi
mv "$dir/.job-$1" "$dir/job-$1"
EOF
chmod 700 "$tmp/bin/backend/capture"

cat >"$tmp/conf/cups-files.conf" <<EOF
ServerRoot $tmp/conf
RequestRoot $tmp/spool
TempDir $tmp/spool/tmp
CacheDir $tmp/cache
StateDir $tmp/state
ServerBin $tmp/bin
AccessLog $tmp/log/access_log
ErrorLog $tmp/log/error_log
PageLog $tmp/log/page_log
Printcap $tmp/printcap
EOF
if [ "$(id -u)" -ne 0 ]; then
    # Not root: the scheduler runs everything as this user.
    printf 'User %s\nGroup %s\nSystemGroup %s\n' "$(id -un)" "$(id -gn)" "$(id -gn)" \
        >>"$tmp/conf/cups-files.conf"
fi
cat >"$tmp/conf/cupsd.conf" <<EOF
Listen $tmp/cups.sock
LogLevel info
MaxLogSize 0
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

export CUPS_SERVER=$tmp/cups.sock
export HOME=$tmp
unset PRINTER LPDEST
cupsd -f -c "$tmp/conf/cupsd.conf" -s "$tmp/conf/cups-files.conf" >"$tmp/log/cupsd.out" 2>&1 &
cupsd_pid=$!
# lpstat -r answers 0 even when nothing listens: wait for its words.
for _ in $(seq 100); do
    lpstat -r 2>/dev/null | grep -q "scheduler is running" && break
    kill -0 "$cupsd_pid" 2>/dev/null || { cat "$tmp/log/cupsd.out"; fail "scheduler did not start"; }
    sleep 0.1
done
lpstat -r | grep -q "scheduler is running" || fail "scheduler not answering"
lpadmin -p starvane -v "capture:$tmp/out" -m raw -E 2>/dev/null || fail "lpadmin"
lpadmin -d starvane || fail "lpadmin -d"

# --- The program in tmux ----------------------------------------------------
cp "$root"/data/*.SHL "$tmp/run/"
e2e_start "$tmp/run" "$build/starvane-shell"
wait_for() { e2e_wait_for "$@"; }
keys() { e2e_keys "$@"; }
# Waits for the job's file (up to 10 s) and compares it with the expected printout.
expect_job() {
    local file=$tmp/out/job-$1 expected=$fixtures/$2
    for _ in $(seq 200); do
        [ -f "$file" ] && break
        sleep 0.05
    done
    [ -f "$file" ] || fail "job $1 never arrived"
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

# From the menu, choice 4, then option $1 and its confirmation $2.
choose_print() {
    keys 4
    wait_for "PRINTING OPTIONS"
    keys "$1"
    wait_for "$2"
    keys Enter
}
order_form() { choose_print 2 "You have chosen to print the Order Form."; }
manual() { choose_print 1 "You have chosen to print out this Manual."; }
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
    wait_for "There seems to be a problem"
    keys Enter
    wait_for "You have chosen to print the Order Form."
    keys Escape
    wait_for "[ESC] to Quit"
    if [ $state = reject ]; then cupsaccept starvane; else cupsenable starvane; fi
done
sleep 0.3
[ "$(jobs_arrived)" -eq 2 ] || fail "a job was printed while the queue was not ready"

# Ready again: the same job prints the same bytes.
order_form
printed 3 order.prn

# No scheduler at all: the problem dialogue again.
kill "$cupsd_pid"
wait "$cupsd_pid" 2>/dev/null || true
cupsd_pid=
order_form
wait_for "There seems to be a problem"
echo "ok"
