#!/usr/bin/env bash
# Keys in a real xterm on a virtual X server (Xvfb), pressed as X key and
# button events (xdotool): at the menu the page, cursor, Home/End, F1, Alt
# and wheel keys do nothing; in a document they turn one page or do
# nothing and never leave it; the wheel turns one page a notch; Ctrl-L
# repaints over stray output; the window title is the shell's while it
# runs and the old one afterwards.  The screen is read through xterm's own
# print action (bound to a key no test sends otherwise).
# usage: bash xterm_keys.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

start=$build/starvane-shell
[ -x "$start" ] || { echo "SKIP: $start not built"; exit 77; }
for tool in xvfb-run xterm xauth xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/e2e-xkeys.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
work=$tmp/data
mkdir -p "$work"
cp -p "$source"/data/*.SHL "$source"/data/*.EXE "$work/"

# Runs on the X server: starts xterm with the shell and drives it.
cat > "$tmp/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -u
tmp=$1 work=$2 start=$3
fail() { echo "FAIL: $*"; [ -n "${screen:-}" ] && printf '%s\n' "--- screen ---" "$screen"; exit 1; }

# Inside xterm: note the terminal's device, run the shell, keep the window.
cat > "$tmp/inside.sh" <<'INSIDE'
tty > "$1/tty"
cd "$2" && LANG=C.UTF-8 "$3"
echo $? > "$1/status"
exec sleep 60
INSIDE
xterm -geometry 80x25+0+0 -T "before the shell" \
    -xrm 'XTerm*metaSendsEscape: true' \
    -xrm "XTerm*printerCommand: cat > $tmp/screen.tmp && mv $tmp/screen.tmp $tmp/screen" \
    -xrm 'XTerm*printAttributes: 0' \
    -xrm 'XTerm*VT100.translations: #override Ctrl Shift<Key>F12: print-everything()' \
    -e sh "$tmp/inside.sh" "$tmp" "$work" "$start" &
xterm_pid=$!
trap 'kill $xterm_pid 2>/dev/null' EXIT

# The xterm's window, and the pointer on it so keys go there.
for _ in $(seq 50); do
    win=$(xdotool search --class xterm 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
done
[ -n "$win" ] || fail "xterm did not come up"
xdotool mousemove --window "$win" 200 150

# The screen's text now.
dump()
{
    rm -f "$tmp/screen"
    xdotool key ctrl+shift+F12
    # Shift must not stay down: xterm scrolls on Shift+Page Down itself.
    xdotool keyup Shift_L Control_L
    for _ in $(seq 50); do
        [ -s "$tmp/screen" ] && { cat "$tmp/screen"; return 0; }
        sleep 0.1
    done
    return 1
}
wait_for()
{
    for _ in $(seq 25); do
        screen=$(dump) && grep -qF -- "$1" <<<"$screen" && return 0
        sleep 0.2
    done
    fail "timed out waiting for: $1"
}

inert=(Home End F1 alt+5 alt+2 ctrl+Next alt+Next)
wait_for "[ESC] to Quit"
[ "$(xdotool getwindowname "$win")" = "Starvane Text Shell" ] || fail "title is \"$(xdotool getwindowname "$win")\""
menu=$(dump)
xdotool key "${inert[@]}" Next Prior Up Down Left Right
xdotool click 4 click 5 click 1
xdotool key 2
wait_for "Page 1 of "
pages=$(sed -n 's/.*Page 1 of \([0-9]*\).*/\1/p' <<<"$screen")
[ "$pages" -ge 3 ] || fail "the document has $pages pages"

page=1
for move in Next:+ Prior:- Down:+ Up:- Right:+ Left:- wheel5:+ wheel4:- KP_Next:+ KP_Up:-; do
    xdotool key "${inert[@]}"
    xdotool click 1
    key=${move%:*}
    case $key in
    wheel*) xdotool click "${key#wheel}" ;;
    *) xdotool key "$key" ;;
    esac
    case ${move#*:} in
    +) page=$((page + 1)) ;;
    -) page=$((page - 1)) ;;
    esac
    wait_for "Page $page of $pages"
    grep -qF "ARROWS & PAGE keys" <<<"$screen" || fail "left the document"
done
xdotool key "${inert[@]}" Next
wait_for "Page $((page + 1)) of $pages"

# Ctrl-L repaints over text written to the terminal.
shown=$(dump)
printf 'STRAY TEXT FROM WALL' > "$(cat "$tmp/tty")"
wait_for "STRAY TEXT FROM WALL"
xdotool key ctrl+l
for _ in $(seq 25); do
    screen=$(dump)
    grep -qF "STRAY TEXT" <<<"$screen" || break
    sleep 0.2
done
[ "$screen" = "$shown" ] || fail "the repainted screen differs"

xdotool key Escape
wait_for "[ESC] to Quit"
[ "$(dump)" = "$menu" ] || fail "the menu differs from the first"
xdotool key Escape
wait_for "LOADSCN.EXE stand-in"
xdotool key x
for _ in $(seq 50); do
    [ -s "$tmp/status" ] && break
    sleep 0.1
done
[ "$(cat "$tmp/status" 2>/dev/null)" = 0 ] || fail "status $(cat "$tmp/status" 2>/dev/null) after the end screen"
[ "$(xdotool getwindowname "$win")" = "before the shell" ] ||
    fail "title left as \"$(xdotool getwindowname "$win")\""
echo "PASSED"
DRIVE

# Two servers started at once by other tests may pick the same display: a
# run whose xterm never came up is tried again.
for attempt in 1 2 3; do
    out=$(timeout 90 xvfb-run -a bash "$tmp/drive.sh" "$tmp" "$work" "$start" 2>"$tmp/xterm.log")
    grep -q "xterm did not come up" <<<"$out" || break
done
if [ "$(tail -n 1 <<<"$out")" != PASSED ]; then
    echo "$out" >&2
    head -c 1000 "$tmp/xterm.log" >&2
    exit 1
fi
echo "xterm_keys: all checks passed"
