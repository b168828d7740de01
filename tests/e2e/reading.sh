#!/usr/bin/env bash
# The shell for people who do not read it in colour on a plain screen, in a
# real terminal (tmux): the hidden cursor rests where a braille display or
# a screen reader should read (the page's first text, a dialogue's first
# line, the menu's status line), also in a centred screen; with NO_COLOR the
# menu and a document keep their meaning in reverse video and bold.
# usage: bash reading.sh BUILD_DIR SOURCE_DIR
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
export LC_ALL=C.UTF-8  # character counts below are columns

work=$E2E_TMP/data
mkdir -p "$work"
cp -p "$source"/data/*.SHL "$source"/data/*.EXE "$work/"

# "x,y" (0-based, as tmux gives the cursor) of the first cell of TEXT.
where()
{
    local y=0 line
    while IFS= read -r line; do
        if [[ $line == *"$1"* ]]; then
            local before=${line%%"$1"*}
            echo "${#before},$y"
            return 0
        fi
        y=$((y + 1))
    done < <(e2e_capture)
    e2e_fail "no $1 on the screen"
}

# The cursor is hidden and rests on the first cell of TEXT.
expect_reading_at()
{
    local want
    want=$(where "$1") || exit 1
    e2e_wait_pane '#{cursor_flag} #{cursor_x},#{cursor_y}' "0 $want" 5
}

# ESC at the menu hands off to the end screen's stand-in, which ends at a key.
quit_to_end_screen()
{
    e2e_keys Escape
    e2e_wait_for "Press any key to return."
    e2e_keys Enter
    local status
    status=$(e2e_status 5) || exit 1
    [ "$status" = 0 ] || e2e_fail "the end screen ended with status $status"
}

# --- Where the hidden cursor rests --------------------------------------------
# window size, then each step: keys to press, text to wait for, text the
# cursor must rest on
for size in "80 25" "120 40"; do
    e2e_start "$work" "$start"
    e2e_resize $size
    e2e_wait_for "[ESC] to Quit"
    expect_reading_at "Press number to select"
    while IFS='|' read -r keys wait read_at; do
        [ -n "$keys" ] && e2e_keys $keys
        e2e_wait_for "$wait"
        expect_reading_at "$read_at"
    done <<'STEPS'
2|Page 1 of|THE STORY OF TOLVERN
NPage|Page 2 of|THE STORY OF TOLVERN (continued)
PPage|Page 1 of|THE STORY OF TOLVERN
Escape|[ESC] to Quit|Press number to select
4|PRINTING OPTIONS|PRINTING OPTIONS
Escape|[ESC] to Quit|Press number to select
STEPS
    quit_to_end_screen
done

# --- NO_COLOR: meaning without colours -----------------------------------------
# Bars (the title, the status lines) in reverse video, the texts' red key
# names and numbers in bold, the picture and the rest plain; no colour at all.
e2e_start "$work" env NO_COLOR=1 "$start"
e2e_wait_for "[ESC] to Quit"
check_monochrome()
{
    local screen
    screen=$(e2e_capture_colors)
    # Colour SGRs (the resets to the default colours, 39 and 49, aside).
    if grep -qE $'\e''\[([0-9]*;)*(3[0-8]|4[0-8]|9[0-7]|10[0-7])[;m]' <<<"$screen"; then
        e2e_fail "$1: colours sent"
    fi
    shift
    local want
    for want in "$@"; do
        grep -qF -- "$want" <<<"$screen" || e2e_fail "monochrome: no $(printf '%q' "$want")"
    done
}
# A run's opening blank takes the run's look, as on the PC.
check_monochrome "menu" $'\e[7m MAIN MENU \e[0m' $'\e[7m Press number to select \e[0m' $'\e[1m 1.\e[0m'
e2e_keys 1
e2e_wait_for "Press any key to continue."
check_monochrome "document" $'\e[7m QUICK START \e[0m' $'\e[1m arrow keys\e[0m' $'\e[7m Press any key to continue.'
e2e_keys Escape
e2e_wait_for "[ESC] to Quit"
quit_to_end_screen

echo "reading: all checks passed"
