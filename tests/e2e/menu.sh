#!/usr/bin/env bash
# The shell on the sample set in a real terminal: the menu and its status
# line, paging a document, back to the menu, and both hand-offs with their
# exact argument lists.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$source/tests/e2e/lib/tmux.sh"
e2e_init

# A copy of the sample set, so the stand-ins are found in the current directory.
work=$E2E_TMP/data
mkdir -p "$work"
cp -p "$source"/data/*.SHL "$source"/data/*.EXE "$work/"

row() { e2e_capture | sed -n "${1}p"; }

e2e_start "$work" "$build/starvane-shell" "a b" "" "/VER"
e2e_wait_for "[ESC] to Quit"
[[ "$(row 25)" == *"Press number to select"*"[ESC] to Quit"* ]] || e2e_fail "menu status line not on row 25"

e2e_keys 2
e2e_wait_for "Page 1 of "
pages=$(row 25 | sed -n 's/.*Page 1 of \([0-9]*\).*/\1/p')
# The exact count: one page per caret followed by "EP", the two bytes after
# every caret being passed, in the text less its last byte (the shell puts
# the end mark over it).
"$build/shellpack" unpack "$work/INSTRUCT.SHL" "$E2E_TMP/instruct.txt" >/dev/null
want_pages=$(head -c -1 "$E2E_TMP/instruct.txt" |
    perl -0777 -ne '$n = 0; while (/\^(..)/gs) { $n++ if $1 eq "EP" } print $n')
[ "$want_pages" -ge 2 ] || e2e_fail "the sample instructions have $want_pages pages"
[ "$pages" = "$want_pages" ] || e2e_fail "instructions show $pages pages, the text has $want_pages"
[[ "$(row 25)" == *"ARROWS & PAGE keys"*"[ESC] for menu"* ]] || e2e_fail "browse status line not on row 25"
e2e_keys NPage
e2e_wait_for "Page 2 of $pages"
e2e_keys Escape
e2e_wait_for "[ESC] to Quit"
e2e_wait_gone "Page 2 of"

# Choice 5: the game gets the shell's arguments whole, then its switches.
e2e_keys 5
e2e_wait_for "TOLVERN.EXE stand-in"
e2e_wait_for "Press any key to return."
want="argc=7
argv[0]=<$work/TOLVERN.EXE>
argv[1]=<a b>
argv[2]=<>
argv[3]=</VER>
argv[4]=</DETOUR>
argv[5]=</NOJOYS>
argv[6]=</NODR>"
got=$(e2e_capture | grep -E '^argc=|^argv\[')
[ "$got" = "$want" ] || e2e_fail "game arguments: got
$got"
[ "$(e2e_pane '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen still on after the hand-off"
e2e_keys x
status=$(e2e_status) || exit 1
[ "$status" = 0 ] || e2e_fail "status after the game: $status"

# ESC at the menu: the end-screen program gets exactly its two files.
e2e_start "$work" "$build/starvane-shell" "ignored" "args"
e2e_wait_for "[ESC] to Quit"
e2e_keys Escape
e2e_wait_for "LOADSCN.EXE stand-in"
want="argc=3
argv[0]=<$work/LOADSCN.EXE>
argv[1]=<LAST.SHL>
argv[2]=<ENDSCN.SCN>"
e2e_wait_for "Press any key to return."
got=$(e2e_capture | grep -E '^argc=|^argv\[')
[ "$got" = "$want" ] || e2e_fail "end-screen arguments: got
$got"
e2e_keys x
status=$(e2e_status) || exit 1
[ "$status" = 0 ] || e2e_fail "status after the end screen: $status"

# Without the game the shell ends with its message and status 1.
rm "$work/TOLVERN.EXE"
e2e_start "$work" "$build/starvane-shell"
e2e_wait_for "[ESC] to Quit"
e2e_keys 5
status=$(e2e_status) || exit 1
[ "$status" = 1 ] || e2e_fail "status without the game: $status"
e2e_wait_for "SHELL ERROR : Couldn't find executable TOLVERN.EXE."
echo ok
