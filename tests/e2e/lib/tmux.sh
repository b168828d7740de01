# Helpers for end-to-end tests that run a program in tmux, sourced by the
# scripts in tests/e2e/.  Each test gets a private tmux server on its own
# socket with one 80x25 session "e2e"; everything is removed on exit: the
# server and what runs in its pane are killed by their session ids, which
# are also listed in E2E_SESSIONS_FILE for lib/run_test.sh, so that they are
# killed however the test ends.
#
#   e2e_init                    private server, temp dir, cleanup trap (exit 77 without tmux)
#   e2e_start DIR CMD...        run CMD in DIR in an 80x25 pane (TERM=tmux-256color, C.UTF-8)
#   e2e_start_sized COLS ROWS DIR CMD...  the same in a pane of another size
#   e2e_wait_for TEXT [SECS]    wait until the pane shows TEXT
#   e2e_wait_gone TEXT [SECS]   wait until the pane no longer shows TEXT
#   e2e_capture                 the pane's text
#   e2e_capture_colors          the pane's text with its colour sequences
#   e2e_keys KEYS...            tmux key names (NPage, Escape, F1, ...)
#   e2e_type TEXT               bytes sent as they are (escape sequences)
#   e2e_pane FORMAT             a tmux format for the pane, e.g. '#{alternate_on}'
#   e2e_resize COLS ROWS        resize the window and wait until the pane has that size
#   e2e_status [SECS]           wait for CMD to end and print its exit status
#   e2e_fail MSG                report a failure with the pane's contents and exit 1
#   e2e_wait_pane FORMAT VALUE [SECS]  wait until the tmux format shows VALUE
#   e2e_wait_row ROW TEXT [SECS]  wait until the pane's row ROW (1-based) is exactly TEXT
#   e2e_clean_terminal WHAT     fail unless main screen, cursor shown, keypad and line modes normal
#   e2e_copy_tree SRC DEST      copy the source tree SRC to DEST as git sees it (no build output)
#
# Helpers that print a value run in a subshell when captured, so a failure
# there ends only the subshell: write  status=$(e2e_status) || exit 1.

E2E_TIMEOUT=${E2E_TIMEOUT:-10}

e2e_init()
{
    if ! command -v tmux >/dev/null 2>&1; then
        echo "SKIP: tmux is not installed"
        exit 77
    fi
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/e2e.XXXXXX")
    E2E_STATUS=$E2E_TMP/status
    E2E_STARTED=0
    E2E_SESSIONS_FILE=${E2E_SESSIONS_FILE:-$E2E_TMP/sessions}
    E2E_OWN_SESSIONS=()
    trap e2e_cleanup EXIT
}

# Kills every process in the sessions of the tmux servers and panes started
# so far (a program that ignores the hang-up, or one stuck at its exit).
e2e_kill_sessions()
{
    local sid
    for sid in "${E2E_OWN_SESSIONS[@]}"; do
        kill -KILL -- "-$sid" 2>/dev/null || true
        pkill -KILL -s "$sid" 2>/dev/null || true
    done
    E2E_OWN_SESSIONS=()
}

e2e_cleanup()
{
    if [ "$E2E_STARTED" = 1 ]; then
        tmux -S "$E2E_SOCK" kill-server >/dev/null 2>&1 || true
    fi
    e2e_kill_sessions
    rm -rf "$E2E_TMP"
}

e2e_tmux()
{
    tmux -S "$E2E_SOCK" -f /dev/null "$@"
}

# Seconds since the epoch with a fraction, for deadlines.
e2e_now()
{
    date +%s.%N
}

e2e_before()
{
    awk -v now="$(e2e_now)" -v end="$1" 'BEGIN { exit !(now < end) }'
}

e2e_deadline()
{
    awk -v now="$(e2e_now)" -v secs="${1:-$E2E_TIMEOUT}" 'BEGIN { printf "%.3f", now + secs }'
}

# Runs the command every 0.05 s until it succeeds, for at most SECONDS;
# fails when it never did.
e2e_until()
{
    local end
    end=$(e2e_deadline "$1")
    shift
    until "$@"; do
        e2e_before "$end" || return 1
        sleep 0.05
    done
}

# Whether SECS, a time measured from outside through tmux, stays within
# BOUND, the program's own limit on the wait, plus a margin for a busy
# machine: generous, yet a program that hangs for a minute still fails.
e2e_within()
{
    awk -v t="$1" -v bound="$2" 'BEGIN { exit !(t <= bound + 15) }'
}

# Whether the program has read every byte typed into the pane so far (the
# terminal's input queue is empty): proof that keys reached it.  Counts
# bytes only while the terminal is not in line mode, as the shell sets it.
e2e_input_read()
{
    python3 -c 'import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
n = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
sys.exit(0 if n == 0 else 1)' "$(e2e_pane '#{pane_tty}')"
}

# After keys were typed at a screen already shown: waits until the program
# has read them, gives it a moment to act on them, then fails with MESSAGE
# unless the pane still shows TEXT.
e2e_still_shows()
{
    e2e_until "$E2E_TIMEOUT" e2e_input_read || e2e_fail "the program did not read the keys ($2)"
    sleep 0.3
    e2e_capture | grep -qF -- "$1" || e2e_fail "$2"
}

# Seconds since START (a time from e2e_now), with one decimal.
e2e_since()
{
    awk -v a="$1" -v b="$(e2e_now)" 'BEGIN { printf "%.1f", b - a }'
}

e2e_fail()
{
    echo "FAIL: $*" >&2
    if [ "$E2E_STARTED" = 1 ]; then
        echo "--- pane ---" >&2
        e2e_capture >&2 || true
        echo "------------" >&2
    fi
    exit 1
}

# Starts CMD in DIR.  The command waits for a go file until the pane has
# its size, so the first screen is drawn at 80x25; when it ends its exit
# status lands in a file and the pane stays, showing what was left behind.
e2e_start()
{
    local dir=$1
    shift
    local cmd
    cmd=$(printf '%q ' "$@")
    # A fresh server for every run: a server that has just been told to
    # exit may still hold the old socket.
    if [ "$E2E_STARTED" = 1 ]; then
        e2e_tmux kill-server >/dev/null 2>&1 || true
    fi
    E2E_RUNS=$((${E2E_RUNS:-0} + 1))
    E2E_SOCK=$E2E_TMP/tmux.$E2E_RUNS.sock
    rm -f "$E2E_STATUS" "$E2E_TMP/go"
    local script="while [ ! -e $(printf '%q' "$E2E_TMP/go") ]; do sleep 0.02; done; $cmd; echo \$? > $(printf '%q' "$E2E_STATUS").tmp; mv $(printf '%q' "$E2E_STATUS").tmp $(printf '%q' "$E2E_STATUS"); exec sleep 3600"
    e2e_tmux new-session -d -s e2e -x "${E2E_COLS:-80}" -y "${E2E_ROWS:-25}" -c "$dir" \
        env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u COLORTERM TERM=tmux-256color LANG=C.UTF-8 \
        sh -c "$script" || e2e_fail "tmux could not start a session"
    E2E_STARTED=1
    local sid
    for sid in "$(e2e_pane '#{pid}')" "$(e2e_pane '#{pane_pid}')"; do
        E2E_OWN_SESSIONS+=("$sid")
        echo "$sid" >>"$E2E_SESSIONS_FILE"
    done
    e2e_tmux set-option -g window-size manual >/dev/null
    e2e_tmux set-option -g status off >/dev/null
    e2e_resize "${E2E_COLS:-80}" "${E2E_ROWS:-25}"
    touch "$E2E_TMP/go"
}

e2e_start_sized()
{
    local E2E_COLS=$1 E2E_ROWS=$2
    shift 2
    e2e_start "$@"
}

e2e_pane()
{
    e2e_tmux display-message -p -t e2e "$1"
}

e2e_resize()
{
    e2e_tmux resize-window -t e2e -x "$1" -y "$2" >/dev/null 2>&1 || true
    local end
    end=$(e2e_deadline 5)
    while e2e_before "$end"; do
        [ "$(e2e_pane '#{pane_width}x#{pane_height}')" = "$1x$2" ] && return 0
        sleep 0.05
    done
    e2e_fail "pane is $(e2e_pane '#{pane_width}x#{pane_height}'), not $1x$2"
}

e2e_capture()
{
    e2e_tmux capture-pane -p -t e2e
}

e2e_capture_colors()
{
    e2e_tmux capture-pane -p -e -t e2e
}

e2e_keys()
{
    e2e_tmux send-keys -t e2e "$@"
}

e2e_type()
{
    e2e_tmux send-keys -t e2e -l "$1"
}

e2e_wait_for()
{
    local end
    end=$(e2e_deadline "${2:-$E2E_TIMEOUT}")
    while e2e_before "$end"; do
        e2e_capture | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    e2e_fail "timed out waiting for: $1"
}

e2e_wait_gone()
{
    local end
    end=$(e2e_deadline "${2:-$E2E_TIMEOUT}")
    while e2e_before "$end"; do
        e2e_capture | grep -qF -- "$1" || return 0
        sleep 0.05
    done
    e2e_fail "still showing: $1"
}

e2e_status()
{
    local end
    end=$(e2e_deadline "${1:-$E2E_TIMEOUT}")
    while e2e_before "$end"; do
        if [ -s "$E2E_STATUS" ]; then
            cat "$E2E_STATUS"
            return 0
        fi
        sleep 0.05
    done
    e2e_fail "the program did not end"
}

e2e_wait_pane()
{
    local end
    end=$(e2e_deadline "${3:-$E2E_TIMEOUT}")
    while e2e_before "$end"; do
        [ "$(e2e_pane "$1")" = "$2" ] && return 0
        sleep 0.05
    done
    e2e_fail "$1 is $(e2e_pane "$1"), not $2"
}

e2e_wait_row()
{
    local end
    end=$(e2e_deadline "${3:-$E2E_TIMEOUT}")
    while e2e_before "$end"; do
        [ "$(e2e_capture | sed -n "${1}p")" = "$2" ] && return 0
        sleep 0.05
    done
    e2e_fail "row $1 is not: $2"
}

# After the program has ended: the main screen back, the cursor shown, and
# the line discipline in its normal modes (read from the pane's terminal
# by a process of its own, so it works while the pane only sleeps).
e2e_clean_terminal()
{
    [ "$(e2e_pane '#{alternate_on}')" = 0 ] || e2e_fail "$1: still on the alternate screen"
    [ "$(e2e_pane '#{cursor_flag}')" = 1 ] || e2e_fail "$1: cursor left hidden"
    [ "$(e2e_pane '#{keypad_cursor_flag}#{keypad_flag}')" = 00 ] || e2e_fail "$1: keypad left in application mode"
    local tty modes
    tty=$(e2e_pane '#{pane_tty}')
    modes=$(stty -a < "$tty" | tr ' ;' '\n\n' | grep -xE -- '-?(icrnl|opost|icanon|echo)' | tr '\n' ' ')
    [ "$modes" = "icrnl opost icanon echo " ] || e2e_fail "$1: line modes left as: $modes"
}

# The files git tracks and the untracked ones it does not ignore; outside a
# git checkout, everything but .git, .cache and the build directories.
e2e_copy_tree()
{
    local src=$1 dest=$2
    mkdir -p "$dest"
    if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$src" && git ls-files -z -co --exclude-standard |
            while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
            tar -cf - --null -T -) | tar -xf - -C "$dest"
    else
        (cd "$src" && tar -cf - --exclude='./build*' --exclude=./.git --exclude=./.cache .) |
            tar -xf - -C "$dest"
    fi
}
