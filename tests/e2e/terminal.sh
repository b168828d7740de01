#!/usr/bin/env bash
# The terminal back end in a real terminal (tmux): colours and glyphs as
# drawn, keys decoded to PC codes, the notice in a small window, the screen
# centred in a larger one, the terminal left clean on every way out
# (normal end, fatal error, signal), terminals refused before anything is
# sent, plain glyphs (STARVANE_ASCII, TERM=linux) and NO_COLOR.
# usage: bash terminal.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source "$2/tests/e2e/lib/tmux.sh"

probe=$build/termprobe
start=$build/starvane-shell
for prog in "$probe" "$start"; do
    if [ ! -x "$prog" ]; then
        echo "SKIP: $prog not built"
        exit 77
    fi
done

e2e_init
empty=$E2E_TMP/empty
mkdir "$empty"

# After the program has ended: main screen back, cursor shown.
expect_clean_terminal()
{
    [ "$(e2e_pane '#{alternate_on}')" = 0 ] || e2e_fail "$1: still on the alternate screen"
    [ "$(e2e_pane '#{cursor_flag}')" = 1 ] || e2e_fail "$1: cursor left hidden"
}

expect_colors()
{
    local what=$1 seq=$2
    e2e_capture_colors | grep -qF -- "$seq" || e2e_fail "no $what ($seq) in the coloured capture"
}

# --- Drawing on a 256-colour terminal -------------------------------------
e2e_start "$empty" "$probe"
e2e_wait_for "READY pid="
expect_colors "yellow on blue" $'\e[38;5;227m\e[48;5;19mTERMPROBE'
expect_colors "brown (not yellow)" $'\e[38;5;130mbrown'
expect_colors "black on light grey" $'\e[38;5;16m\e[48;5;248mdocument'
expect_colors "blinking bright white" $'\e[5m\e[38;5;231mblink'
e2e_capture | grep -qxF "╔══╗ ░▒▓█ ☺♥↑ été £" || e2e_fail "code page 437 glyphs not shown as Unicode"
# The bottom right cell is drawn without scrolling the screen.
[ "$(e2e_capture | sed -n 1p)" = "TERMPROBE yellow on blue" ] || e2e_fail "screen scrolled"
[ "$(e2e_capture | sed -n 25p | cut -c1-11)" = "BOTTOM LINE" ] || e2e_fail "row 25 not drawn"
expect_colors "the block in the bottom right cell" $'\e[38;5;124m█'

# --- Keys -----------------------------------------------------------------
# tmux key names and raw sequences, each with the code the console gives.
n=0
press()
{
    local want=$1
    shift
    n=$((n + 1))
    if [ "$1" = -l ]; then
        e2e_type "$2"
    else
        e2e_keys "$@"
    fi
    e2e_wait_for "KEY$n [$want]" 5
}
press "0 81" NPage
press "0 73" PPage
press "0 72" Up
press "0 80" Down
press "0 75" Left
press "0 77" Right
press "0 71" -l $'\e[H'     # xterm Home, normal and application cursor mode
press "0 79" -l $'\e[F'
press "0 71" -l $'\eOH'
press "0 79" -l $'\eOF'
press "0 71" -l $'\e[1~'    # the VT220 forms
press "0 79" -l $'\e[4~'
press "0 59" F1
press "0 68" F10
press "0 82" IC
press "0 83" DC
press "13" Enter
press "8" BSpace
press "9" Tab
press "49" 1
press "130" -l "é"          # UTF-8 input as its code page 437 byte
# Keys without a PC code are dropped: the next key is still the next line.
e2e_type "€"
press "50" 2

# --- The cursor: hidden until the model shows it, then at its position ----
[ "$(e2e_pane '#{cursor_flag}')" = 0 ] || e2e_fail "cursor shown while hidden in the model"
press "99" c
e2e_wait_pane '#{cursor_flag} #{cursor_x},#{cursor_y}' "1 32,23"

# --- A window smaller than 80x25 ------------------------------------------
e2e_resize 60 20
e2e_wait_for "Please make the window at least 80x25"
expect_colors "the notice in light grey on black" $'\e[38;5;248m\e[48;5;16mPlease make'
e2e_resize 80 25
e2e_wait_for "TERMPROBE yellow on blue"
e2e_wait_gone "Please make the window"
# A larger window shows the 80x25 screen in its middle, the rest black,
# centred again at each resize; keys still arrive and land in the screen.
# width height, and the screen's top left cell there (1-based)
while read -r width height left top; do
    e2e_resize "$width" "$height"
    margin=$(printf '%*s' $((left - 1)) '')
    e2e_wait_row "$top" "${margin}TERMPROBE yellow on blue" 5
    [ "$(e2e_capture | sed -n "$((top + 24))p" | cut -c1-$((left + 10)))" = "${margin}BOTTOM LINE" ] \
        || e2e_fail "${width}x$height: row 25 not at row $((top + 24))"
    [ -z "$(e2e_capture | awk -v top="$top" 'NR < top || NR >= top + 25' | tr -d ' ')" ] \
        || e2e_fail "${width}x$height: something drawn outside the screen"
    if [ "$top" -gt 1 ]; then
        e2e_capture_colors | sed -n 1p | grep -qF $'\e[48;5;16m' || e2e_fail "${width}x$height: margin not black"
    fi
    press "0 72" Up
    e2e_capture | sed -n "$((top + 5 + (n - 1) % 18))p" | grep -qxF "${margin}KEY$n [0 72]" \
        || e2e_fail "${width}x$height: the key's line is not inside the screen"
done <<'SIZES'
120 40 21 8
101 30 11 3
80 25 1 1
SIZES

# --- ESC ends the probe; the terminal is left clean -----------------------
e2e_keys Escape
status=$(e2e_status 5) || exit 1
[ "$status" = 0 ] || e2e_fail "probe ended with status $status"
expect_clean_terminal "after ESC"

# --- Started in a small window that ignores the request to grow --------------
# tmux does not resize on CSI 8 t: after a moment the notice shows.
e2e_start_sized 60 20 "$empty" "$probe"
e2e_wait_for "Please make the window at least 80x25" 5
e2e_resize 80 25
e2e_wait_for "READY pid="
e2e_keys Escape
status=$(e2e_status 5) || exit 1
[ "$status" = 0 ] || e2e_fail "small start: status $status"
e2e_clean_terminal "after a start in a small window"

# --- A terminating signal restores the terminal, then ends the program ----
e2e_start "$empty" "$probe"
e2e_wait_for "READY pid="
pid=$(e2e_capture | sed -n 's/^READY pid=\([0-9]*\).*/\1/p')
[ -n "$pid" ] || e2e_fail "no pid shown"
kill -TERM "$pid"
status=$(e2e_status 5) || exit 1
[ "$status" = 143 ] || e2e_fail "SIGTERM: status $status, not 143"
expect_clean_terminal "after SIGTERM"

# --- Stopped with Ctrl-Z: main screen while stopped, repainted after fg ---
e2e_start "$empty" env PS1='prompt$ ' HISTFILE=/dev/null bash --norc --noprofile -i
e2e_wait_for 'prompt$'
e2e_type "$probe"
e2e_keys Enter
e2e_wait_for "READY pid="
e2e_keys C-z
e2e_wait_for "Stopped"
expect_clean_terminal "while stopped"
e2e_type "fg"
e2e_keys Enter
e2e_wait_for "TERMPROBE yellow on blue"
[ "$(e2e_pane '#{alternate_on}')" = 1 ] || e2e_fail "not back on the alternate screen after fg"
e2e_keys Down
e2e_wait_for "KEY1 [0 80]" 5
e2e_keys Escape
e2e_wait_gone "TERMPROBE"
expect_clean_terminal "after ESC following fg"
# The line discipline is back in its normal modes.
e2e_type "stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icrnl|opost|icanon|echo)' | tr '\n' ' '; echo END"
e2e_keys Enter
e2e_wait_for "icrnl opost icanon echo END" 5

# --- Without a locale the screen stays readable ----------------------------
# Glyphs the locale cannot write become the terminal's line-drawing set
# (shifted out with SO/SI) or ASCII look-alikes.
e2e_start "$empty" env LANG=C "$probe"
e2e_wait_for "READY pid="
e2e_capture_colors | grep -qF $'\x0elqqk\x0f \x0ehaa0\x0f o*\x0e-\x0f ete' \
    || e2e_fail "C locale: no line-drawing or ASCII stand-ins"
e2e_keys Escape
status=$(e2e_status 5) || exit 1
[ "$status" = 0 ] || e2e_fail "C locale: status $status"

# --- The shell's fatal error: message on the restored screen, status 1 ----
e2e_start "$empty" "$start"
status=$(e2e_status 10) || exit 1
[ "$status" = 1 ] || e2e_fail "fatal error: status $status, not 1"
e2e_wait_for "SHELL ERROR : Can't load file BKGND.SHL."
expect_clean_terminal "after the fatal error"

# --- Standard output redirected: it carries only the message ------------
e2e_start "$empty" sh -c '"$0" > out.txt' "$start"
status=$(e2e_status 10) || exit 1
[ "$status" = 1 ] || e2e_fail "redirected: status $status, not 1"
[ "$(cat "$empty/out.txt")" = "SHELL ERROR : Can't load file BKGND.SHL." ] \
    || e2e_fail "redirected standard output holds: $(od -c "$empty/out.txt" | head -5)"
expect_clean_terminal "after the fatal error with standard output redirected"

# --- Terminals that cannot show the screen: one line on stderr, status 1 ----
# A terminal that cannot place the cursor is refused before anything is
# sent to it: the pane stays empty, modes untouched.
while IFS='|' read -r term want; do
    e2e_start "$empty" env TERM="$term" sh -c '"$0" 2> err.txt' "$start"
    status=$(e2e_status 10) || exit 1
    [ "$status" = 1 ] || e2e_fail "TERM=$term: status $status, not 1"
    [ "$(cat "$empty/err.txt")" = "$want" ] || e2e_fail "TERM=$term: stderr holds: $(cat "$empty/err.txt")"
    [ -z "$(e2e_capture_colors | tr -d ' \n')" ] || e2e_fail "TERM=$term: something was written to the terminal"
    [ "$(e2e_pane '#{cursor_x},#{cursor_y}')" = 0,0 ] || e2e_fail "TERM=$term: the cursor moved"
    e2e_clean_terminal "TERM=$term"
done <<'CASES'
no-such-terminal|starvane-shell: no terminal: unknown terminal type: no-such-terminal
dumb|starvane-shell: the terminal "dumb" cannot place the cursor on the screen; run the shell in a full-screen terminal
CASES

# --- Plain glyphs: asked for, and the Linux console's default ---------------
# Under UTF-8, STARVANE_ASCII=1 draws line pieces and ASCII look-alikes;
# TERM=linux keeps Latin-1 letters too; STARVANE_ASCII=0 gives every glyph.
while IFS='|' read -r settings want; do
    e2e_start "$empty" env $settings "$probe"
    e2e_wait_for "READY pid="
    [ "$(e2e_capture | sed -n 3p)" = "$want" ] || e2e_fail "$settings: glyphs shown as: $(e2e_capture | sed -n 3p)"
    e2e_keys Escape
    status=$(e2e_status 5) || exit 1
    [ "$status" = 0 ] || e2e_fail "$settings: status $status"
done <<'CASES'
STARVANE_ASCII=1|┌──┐ ▒▒▒▮ o*↑ ete £
TERM=linux|┌──┐ ▒▒▒▮ o*↑ été £
TERM=linux STARVANE_ASCII=0|╔══╗ ░▒▓█ ☺♥↑ été £
STARVANE_ASCII=|╔══╗ ░▒▓█ ☺♥↑ été £
CASES

# --- NO_COLOR: no colour sequences, blink kept; STARVANE_COLOR=always wins ---
while IFS='|' read -r settings want; do
    e2e_start "$empty" env $settings "$probe"
    e2e_wait_for "READY pid="
    colours=$(e2e_capture_colors | grep -c $'\e\[[0-9;]*[34]8;5;')
    case $want in
    none) [ "$colours" = 0 ] || e2e_fail "$settings: $colours lines with colours" ;;
    colours) [ "$colours" -gt 0 ] || e2e_fail "$settings: no colours" ;;
    esac
    [ "$want" = none ] && { e2e_capture_colors | grep -qF $'\e[5mblink' || e2e_fail "$settings: blink lost"; }
    e2e_keys Escape
    status=$(e2e_status 5) || exit 1
done <<'CASES'
NO_COLOR=1|none
NO_COLOR=|colours
NO_COLOR=1 STARVANE_COLOR=always|colours
NO_COLOR=1 STARVANE_COLOR=never|none
CASES

echo "terminal: all checks passed"
