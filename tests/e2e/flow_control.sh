#!/usr/bin/env bash
# Flow control in a real terminal (tmux): Ctrl-S and Ctrl-Q are plain keys
# while the shell runs and freeze nothing; output suspended from elsewhere
# cannot hold the way out: a terminating signal still restores the
# terminal and ends the shell with the signal's status, promptly; and when
# the terminal takes nothing at all, the restore gives up writing.
# usage: bash flow_control.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$source/tests/e2e/lib/tmux.sh"

start=$build/starvane-shell
if [ ! -x "$start" ]; then
    echo "SKIP: $start not built"
    exit 77
fi
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
e2e_init

work=$E2E_TMP/data
mkdir -p "$work"
cp -p "$source"/data/*.SHL "$source"/data/*.EXE "$work/"

run_shell()
{
    rm -f "$E2E_TMP/pid"
    e2e_start "$work" sh -c 'ulimit -c 0; echo $$ > "$0"; exec "$1"' "$E2E_TMP/pid" "$start"
    e2e_wait_for "[ESC] to Quit"
}

# "ixon" or "-ixon" as the pane's terminal has it now.
pane_ixon()
{
    stty -a < "$(e2e_pane '#{pane_tty}')" | tr ' ;' '\n\n' | grep -xE -- '-?ixon'
}

# Sends SIGTERM and expects status 143 and a clean terminal within a
# bound that fails a hang (the restore gives up writing after half a second).
term_and_expect_clean_end()
{
    local sent status
    sent=$(e2e_now)
    kill -TERM "$(cat "$E2E_TMP/pid")"
    status=$(e2e_status 20) || exit 1
    local took
    took=$(e2e_since "$sent")
    [ "$status" = 143 ] || e2e_fail "$1: status $status, not 143"
    e2e_within "$took" 0.5 || e2e_fail "$1: took ${took}s to end"
    e2e_clean_terminal "$1"
    [ "$(pane_ixon)" = ixon ] || e2e_fail "$1: XON/XOFF not put back"
    echo "$1: ended in ${took}s"
}

# --- Ctrl-S and Ctrl-Q are keys that do nothing -----------------------------
run_shell
[ "$(pane_ixon)" = -ixon ] || e2e_fail "XON/XOFF still on while the shell runs"
e2e_keys C-s
# With flow control on, this screen would never reach the terminal.
e2e_keys 2
e2e_wait_for "Page 1 of"
e2e_keys C-q C-s
e2e_keys Escape
e2e_wait_for "[ESC] to Quit"
e2e_keys C-s
term_and_expect_clean_end "SIGTERM after Ctrl-S"

# --- Output suspended from elsewhere ----------------------------------------
# tcflow(TCOOFF) on the pane's terminal: the shell's next screen blocks in
# write, and the restore must resume output itself to leave the screen.
# (Output left suspended also holds the pane's sh, which reports the signal
# on the terminal: no status arrives then.)
run_shell
python3 -c 'import os, sys, termios
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
termios.tcflow(fd, termios.TCOOFF)' "$(e2e_pane '#{pane_tty}')" || e2e_fail "tcflow failed"
e2e_keys 2
e2e_until "$E2E_TIMEOUT" e2e_input_read || e2e_fail "the shell did not read the key"
sleep 0.3
e2e_capture | grep -qF "Page 1 of" && e2e_fail "output was not suspended: the test shows nothing"
term_and_expect_clean_end "SIGTERM while output is suspended"
# --- A terminal that takes nothing more --------------------------------------
# The tmux server is stopped, so nobody reads the pane; keys typed into the
# terminal (TIOCSTI) turn pages until the shell's writes block.  SIGTERM
# must still end it promptly: the restore gives up writing.
run_shell
server=$(e2e_pane '#{pid}')
tty=$(e2e_pane '#{pane_tty}')
pid=$(cat "$E2E_TMP/pid")
kill -STOP "$server"
if python3 - "$tty" <<'PY'
import fcntl, os, sys, termios, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
def type_keys(data):
    for byte in data:
        fcntl.ioctl(fd, termios.TIOCSTI, bytes([byte]))
try:
    type_keys(b"2")
except OSError:
    sys.exit(1)  # typing into a terminal is not allowed here
for i in range(80):
    time.sleep(0.02)
    type_keys(b"\033[6~" if i % 2 == 0 else b"\033[5~")
PY
then
    blocked=
    for _ in $(seq 40); do
        # The shell waits in write(2) (x86_64: system call 1).
        [ "$(uname -m)" != x86_64 ] && blocked=unknown && break
        read -r call _ < "/proc/$pid/syscall" && [ "$call" = 1 ] && blocked=yes && break
        sleep 0.05
    done
    [ -n "$blocked" ] || { kill -CONT "$server"; e2e_fail "the shell's output never blocked: the test shows nothing"; }
    sent=$(e2e_now)
    kill -TERM "$pid"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    took=$(e2e_since "$sent")
    kill -0 "$pid" 2>/dev/null && { kill -CONT "$server"; e2e_fail "SIGTERM with a stalled terminal: still running after ${took}s"; }
    kill -CONT "$server"
    status=$(e2e_status 5) || exit 1
    [ "$status" = 143 ] || e2e_fail "SIGTERM with a stalled terminal: status $status, not 143"
    awk -v t="$took" 'BEGIN { exit !(t < 3) }' || e2e_fail "SIGTERM with a stalled terminal: took ${took}s to end"
    echo "SIGTERM with a stalled terminal: ended in ${took}s"
else
    kill -CONT "$server"
    echo "stalled terminal: skipped (TIOCSTI not allowed)"
fi
echo "ok"
