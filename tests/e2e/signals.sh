#!/usr/bin/env bash
# The shell ended from outside and by a hand-off that fails, in a real
# terminal (tmux): the terminal is put back every time, a signal's exit
# status stays the signal's, and a game file that is there but cannot be
# started says why on standard error.
# usage: bash signals.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$source/tests/e2e/lib/tmux.sh"

start=$build/starvane-shell
if [ ! -x "$start" ]; then
    echo "SKIP: $start not built"
    exit 77
fi
e2e_init

work=$E2E_TMP/data
mkdir -p "$work"
cp -p "$source"/data/*.SHL "$source"/data/*.EXE "$work/"

# The main screen is back and the cursor shown (an interactive shell in the
# pane sets its own line modes, so those are not looked at).
expect_left_screen()
{
    [ "$(e2e_pane '#{alternate_on}')" = 0 ] || e2e_fail "$1: still on the alternate screen"
    [ "$(e2e_pane '#{cursor_flag}')" = 1 ] || e2e_fail "$1: cursor left hidden"
}

# The shell's process id lands in a file: the pane's command execs into it.
run_shell()
{
    rm -f "$E2E_TMP/pid"
    e2e_start "$work" sh -c 'ulimit -c 0; echo $$ > "$0"; exec "$1"' "$E2E_TMP/pid" "$start"
}

# --- Terminating signals at the menu and inside a document ------------------
# signal, where it arrives, exit status (128 + the signal's number)
while read -r sig where want; do
    run_shell
    e2e_wait_for "[ESC] to Quit"
    if [ "$where" = document ]; then
        e2e_keys 2
        e2e_wait_for "Page 1 of"
    fi
    kill "-$sig" "$(cat "$E2E_TMP/pid")"
    status=$(e2e_status 5) || exit 1
    [ "$status" = "$want" ] || e2e_fail "SIG$sig in the $where: status $status, not $want"
    e2e_clean_terminal "after SIG$sig in the $where"
done <<'CASES'
INT menu 130
HUP menu 129
QUIT document 131
TERM document 143
CASES

# --- The same from the keyboard, the shell a job of an interactive shell -------
# the key's byte (Ctrl-C, Ctrl-\), exit status
while read -r key want; do
    e2e_start "$work" env PS1='prompt$ ' HISTFILE=/dev/null bash --norc --noprofile -i
    e2e_wait_for 'prompt$'
    e2e_type "ulimit -c 0; $(printf '%q' "$start")"
    e2e_keys Enter
    e2e_wait_for "[ESC] to Quit"
    e2e_type "$(printf "\\x$key")"
    # The interactive shell drops the rest of a line whose job a signal
    # ended, so the status is asked for on a line of its own.
    e2e_wait_pane '#{alternate_on}' 0 5
    expect_left_screen "after $key"
    e2e_type 'echo STATUS=$?'
    e2e_keys Enter
    e2e_wait_for "STATUS=$want" 5
done <<'CASES'
03 130
1c 131
CASES

# --- The terminal goes away while the hang-up signal is ignored -------------
# Reads fail from then on: the shell gives up with one line on stderr, status 1.
# Without leak checking: the hang-up sends SIGCONT to the shell's process
# group, and one that arrives while LeakSanitizer stops the exiting program
# (by ptrace, with SIGSTOP) cancels that stop, so the check waits for ever.
lost=$E2E_TMP/lost
e2e_start "$work" env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    sh -c 'trap "" HUP; "$0" 2> "$1.err"; echo $? > "$1.tmp"; mv "$1.tmp" "$1.status"' \
    "$start" "$lost"
e2e_wait_for "[ESC] to Quit"
e2e_tmux kill-server >/dev/null 2>&1
E2E_STARTED=0
end=$(e2e_deadline 10)
while [ ! -s "$lost.status" ] && e2e_before "$end"; do sleep 0.05; done
[ "$(cat "$lost.status" 2>/dev/null)" = 1 ] || e2e_fail "lost terminal: status $(cat "$lost.status" 2>/dev/null)"
[ "$(cat "$lost.err")" = "starvane-shell: lost the terminal" ] || e2e_fail "lost terminal: stderr holds: $(cat "$lost.err")"

# --- A hand-off that cannot start the game ----------------------------------
# How TOLVERN.EXE is broken, and the reason shown after the message (none
# when the file is missing: the message alone says it).
stand_in=$(cat "$source/data/TOLVERN.EXE")
while IFS='|' read -r how reason; do
    rm -rf "$work/TOLVERN.EXE"
    case $how in
    missing) ;;
    unreadable) printf '%s\n' "$stand_in" > "$work/TOLVERN.EXE"; chmod 644 "$work/TOLVERN.EXE" ;;
    directory) mkdir "$work/TOLVERN.EXE" ;;
    esac
    run_shell
    e2e_wait_for "[ESC] to Quit"
    e2e_keys 5
    status=$(e2e_status 5) || exit 1
    [ "$status" = 1 ] || e2e_fail "$how: status $status, not 1"
    e2e_clean_terminal "after a failed hand-off ($how)"
    text=$(e2e_capture | grep -v '^$')
    want="SHELL ERROR : Couldn't find executable TOLVERN.EXE."
    [ -n "$reason" ] && want+=$'\n'"starvane-shell: cannot start $work/TOLVERN.EXE: $reason"
    [ "$text" = "$want" ] || e2e_fail "$how: the terminal shows
$text
instead of
$want"
done <<'CASES'
missing|
unreadable|Permission denied
directory|Permission denied
CASES

# Only the message goes to standard output; the reason to standard error.
chmod 644 "$work/TOLVERN.EXE" 2>/dev/null || true
rm -rf "$work/TOLVERN.EXE"
printf '%s\n' "$stand_in" > "$work/TOLVERN.EXE"
e2e_start "$work" sh -c '"$0" > out.txt 2> err.txt' "$start"
e2e_wait_for "[ESC] to Quit"
e2e_keys 5
status=$(e2e_status 5) || exit 1
[ "$status" = 1 ] || e2e_fail "redirected: status $status, not 1"
[ "$(cat "$work/out.txt")" = "SHELL ERROR : Couldn't find executable TOLVERN.EXE." ] \
    || e2e_fail "standard output holds: $(cat "$work/out.txt")"
[ "$(cat "$work/err.txt")" = "starvane-shell: cannot start $work/TOLVERN.EXE: Permission denied" ] \
    || e2e_fail "standard error holds: $(cat "$work/err.txt")"

echo "signals: all checks passed"
