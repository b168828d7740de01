#!/usr/bin/env bash
# Keys as terminals send them, whatever TERM says: for each terminal type,
# the bytes of the page, cursor, Home/End, F1 and Alt keys (xterm, VT220,
# rxvt and Linux console forms) turn a document's page or do nothing, and
# never leave the document or hand off; at the menu they do nothing.  The
# wheel (SGR mouse reports) turns one page a notch; mouse reports and the
# window title are on while the shell runs and put back on the way out and
# at a stop; Ctrl-L repaints over stray output; keys typed at the size
# notice are dropped; keys typed before the first menu still count.
# usage: bash keys.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$source/tests/e2e/lib/tmux.sh"
e2e_init

start=$build/starvane-shell
work=$E2E_TMP/data
mkdir -p "$work"
cp -p "$source"/data/*.SHL "$source"/data/*.EXE "$work/"

# Bytes as hexadecimal pairs, written to the pane as a terminal would.
send() { e2e_tmux send-keys -t e2e -H $1; }

# Keys that must do nothing in a document (and at the menu).
inert=(
    "1b 5b 48" "1b 4f 48" "1b 5b 31 7e" "1b 5b 37 7e"        # Home: xterm, application, VT220, rxvt
    "1b 5b 46" "1b 4f 46" "1b 5b 34 7e" "1b 5b 38 7e"        # End
    "1b 4f 50" "1b 5b 31 31 7e" "1b 5b 5b 41"                # F1: xterm, VT220/rxvt, Linux console
    "1b 35" "1b 32"                                          # Alt+5, Alt+2 (ESC prefix)
    "1b 5b 36 3b 35 7e" "1b 5b 36 3b 33 7e" "1b 1b 5b 36 7e" # Ctrl+PgDn, Alt+PgDn (xterm, rxvt)
    "1b 5b 3c 30 3b 31 30 3b 35 4d" "1b 5b 3c 30 3b 31 30 3b 35 6d"  # a click and its release
    "1b 5b 39 39 7e" "1b 4f 7a"                              # unknown CSI and SS3
)
# Keys that turn the page: bytes and direction.
moves=(
    "1b 5b 36 7e|+" "1b 5b 35 7e|-"                          # PgDn, PgUp (VT220)
    "1b 5b 42|+" "1b 5b 41|-" "1b 4f 43|+" "1b 4f 44|-"      # cursor keys, both modes
    "1b 5b 3c 36 35 3b 31 30 3b 35 4d|+"                     # wheel down
    "1b 5b 3c 36 34 3b 31 30 3b 35 4d|-"                     # wheel up
    "1b 5b 36 3b 32 7e|+" "1b 5b 61|-"                       # Shift+PgDn, rxvt Shift+Up
)

title_before=$(tmux -f /dev/null -S "$E2E_TMP/probe.sock" new-session -d -x 80 -y 25 true \; \
    display -p '#{pane_title}' 2>/dev/null || true)
tmux -S "$E2E_TMP/probe.sock" kill-server >/dev/null 2>&1 || true

for term in vt100 ansi linux xterm xterm-256color screen-256color rxvt-unicode-256color; do
    e2e_start "$work" env TERM="$term" "$start"
    e2e_wait_for "[ESC] to Quit"
    e2e_wait_pane '#{mouse_sgr_flag}#{mouse_standard_flag}' 11
    title=$(e2e_pane '#{pane_title}')
    case $term in
    xterm* | rxvt*) [ "$title" = "Starvane Text Shell" ] || e2e_fail "$term: title is \"$title\"" ;;
    *) [ "$title" != "Starvane Text Shell" ] || e2e_fail "$term: a title was set" ;;
    esac

    menu=$(e2e_capture)
    for key in "${inert[@]}" "${moves[@]%|*}"; do
        send "$key"
    done
    # The 2 after them opens the second document: none of them acted.
    send 32
    e2e_wait_for "Page 1 of "
    [ "$(e2e_capture | grep -c 'stand-in')" = 0 ] || e2e_fail "$term: handed off at the menu"
    pages=$(e2e_capture | sed -n 's/.*Page 1 of \([0-9]*\).*/\1/p')
    [ "$pages" -ge 3 ] || e2e_fail "$term: the document has $pages pages"

    page=1
    for move in "${moves[@]}"; do
        for key in "${inert[@]}"; do
            send "$key"
        done
        case ${move#*|} in
        +) page=$((page + 1)) ;;
        -) page=$((page - 1)) ;;
        esac
        send "${move%|*}"
        e2e_wait_for "Page $page of $pages" 5 || exit 1
        # One page a key, and still the same document.
        e2e_capture | grep -qF "ARROWS & PAGE keys" || e2e_fail "$term: left the document"
    done
    # Turn once more and back, to see the inert keys sent last did nothing.
    send "1b 5b 36 7e"
    e2e_wait_for "Page $((page + 1)) of $pages"

    # Ctrl-L puts the screen back over text written to the terminal.
    shown=$(e2e_capture)
    printf 'STRAY TEXT FROM WALL' > "$(e2e_pane '#{pane_tty}')"
    e2e_wait_for "STRAY TEXT FROM WALL"
    send 0c
    e2e_wait_gone "STRAY TEXT FROM WALL"
    [ "$(e2e_capture)" = "$shown" ] || e2e_fail "$term: the repainted screen differs"

    # Out through the menu to the end screen: mouse reports and title back.
    send 1b
    e2e_wait_for "[ESC] to Quit"
    [ "$(e2e_capture)" = "$menu" ] || e2e_fail "$term: the menu differs from the first"
    send 1b
    e2e_wait_for "LOADSCN.EXE stand-in"
    e2e_wait_pane '#{mouse_sgr_flag}#{mouse_standard_flag}' 00
    [ "$(e2e_pane '#{pane_title}')" = "$title_before" ] ||
        e2e_fail "$term: title left as \"$(e2e_pane '#{pane_title}')\", not \"$title_before\""
    e2e_keys x
    status=$(e2e_status) || exit 1
    [ "$status" = 0 ] || e2e_fail "$term: status $status after the end screen"
    e2e_clean_terminal "$term"
done

# A fatal signal puts mouse reports and title back too.
e2e_start "$work" env TERM=xterm-256color "$start"
e2e_wait_for "[ESC] to Quit"
pid=$(pgrep -P "$(e2e_pane '#{pane_pid}')" -x starvane-shell) || e2e_fail "no shell process"
kill -TERM "$pid"
status=$(e2e_status) || exit 1
[ "$status" = 143 ] || e2e_fail "status $status after SIGTERM"
[ "$(e2e_pane '#{mouse_sgr_flag}#{mouse_standard_flag}')" = 00 ] || e2e_fail "mouse reports left on after SIGTERM"
[ "$(e2e_pane '#{pane_title}')" = "$title_before" ] || e2e_fail "title not put back after SIGTERM"

# A stop (Ctrl-Z) gives the user's shell back its title and no mouse
# reports; fg brings both back, with the screen.
e2e_start "$work" env PS1='$ ' bash --norc --noprofile -i
e2e_type "$start"
e2e_keys Enter
e2e_wait_for "[ESC] to Quit"
e2e_wait_pane '#{mouse_sgr_flag}#{mouse_standard_flag}' 11
e2e_keys C-z
e2e_wait_for "Stopped"
e2e_wait_pane '#{mouse_sgr_flag}#{mouse_standard_flag}' 00
[ "$(e2e_pane '#{pane_title}')" = "$title_before" ] || e2e_fail "title not put back at a stop"
e2e_type fg
e2e_keys Enter
e2e_wait_for "[ESC] to Quit"
e2e_wait_pane '#{mouse_sgr_flag}#{mouse_standard_flag}' 11
[ "$(e2e_pane '#{pane_title}')" = "Starvane Text Shell" ] || e2e_fail "title not set again after fg"
send 32
e2e_wait_for "Page 1 of "

# Keys typed at the size notice are dropped; the menu is drawn first once
# the window is large enough.
e2e_start_sized 60 20 "$work" "$start"
e2e_wait_for "Please make the window"
send 35
send 31
send 1b
send 32
e2e_still_shows "Please make the window" "the notice went away"
[ -s "$E2E_STATUS" ] && e2e_fail "the shell ended at the notice"
e2e_resize 80 25
e2e_wait_for "[ESC] to Quit"
e2e_still_shows "[ESC] to Quit" "the menu did not stay"
send 33
e2e_wait_for "Page 1 of "

# Keys typed before the first menu still count (type-ahead).
e2e_start "$work" "$start"
send 32
e2e_wait_for "Page 1 of "
echo "keys: all checks passed"
