#!/usr/bin/env bash
# Bytes the shell sends to the terminal to turn the pages of the sample
# set's instructions in an 80x25 tmux pane (TERM=tmux-256color): the total
# per page turn and how much of it is colour and attribute sequences (SGR)
# and cursor moves.
# usage: bash bench/page_bytes.sh BUILD_DIR
set -u
build=$(cd "${1:-build}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
. "$source/tests/e2e/lib/tmux.sh"
e2e_init
work=$E2E_TMP/data
mkdir -p "$work"
cp -p "$source"/data/*.SHL "$source"/data/*.EXE "$work/"

e2e_start "$work" "$build/starvane-shell"
e2e_wait_for "[ESC] to Quit"
e2e_keys 2
e2e_wait_for "Page 1 of"
pages=$(e2e_capture | sed -n 's/.*Page 1 of \([0-9]*\).*/\1/p')
bytes=$E2E_TMP/bytes
: > "$bytes"
for page in $(seq 2 "$pages"); do
    e2e_tmux pipe-pane -t e2e -o "cat >> $(printf '%q' "$bytes")"
    e2e_keys NPage
    e2e_wait_for "Page $page of"
    sleep 0.3
    e2e_tmux pipe-pane -t e2e
done
sleep 0.2
turns=$((pages - 1))
total=$(wc -c < "$bytes")
sgr=$(grep -aoE $'\e''\[[0-9;]*m' "$bytes" | tr -d '\n' | wc -c)
moves=$(grep -aoE $'\e''\[[0-9;]*[HG]' "$bytes" | tr -d '\n' | wc -c)
echo "page turns: $turns"
echo "bytes per turn: $((total / turns))"
echo "colour and attribute sequences: $((sgr / turns)) per turn ($((100 * sgr / total))%)"
# Background sequences that set the background already in effect: ncurses
# sends foreground and background together whenever the colour pair changes.
resent=$(grep -aoE $'\e''\[[0-9;]*m' "$bytes" | awk '
    /\[(48;5;[0-9]+|4[0-7])m/ { if ($0 == bg) { n++; b += length($0) } bg = $0; next }
    /\[(0?|39;49|49)m/ { bg = "" }
    END { printf "%d %d", n, b }')
echo "background sequences re-sent unchanged: ${resent% *} ($(( ${resent#* } / turns )) bytes per turn)"
echo "cursor moves: $((moves / turns)) per turn ($((100 * moves / total))%)"
