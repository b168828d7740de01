#!/usr/bin/env bash
# shellpack render --keys against the real shell in tmux: after the same
# keys from the menu, the render and the terminal show the same characters
# in every cell, for page turns back and forth in the sample set and in a
# set whose document starts with an empty line and has a "text^EP" line.
# A document the shell never shows renders as the menu, with a note and
# exit status 1.
# usage: bash render_keys.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$source/tests/e2e/lib/tmux.sh"

shell=$build/starvane-shell
sp=$build/shellpack
for tool in "$shell" "$sp"; do
    if [ ! -x "$tool" ]; then
        echo "SKIP: $tool not built"
        exit 77
    fi
done
e2e_init
export LC_ALL=C.UTF-8

# tmux key names for render's key words.
tmux_keys()
{
    local word out=()
    for word in $1; do
        case $word in
        PGDN) out+=(NPage) ;;
        PGUP) out+=(PPage) ;;
        ESC) out+=(Escape) ;;
        ENTER) out+=(Enter) ;;
        UP | DOWN | LEFT | RIGHT) out+=("${word:0:1}$(tr 'A-Z' 'a-z' <<<"${word:1}")") ;;
        *) out+=("$word") ;;
        esac
    done
    echo "${out[@]}"
}

# The pane shows exactly the text in file $1.
shows()
{
    [ "$(e2e_capture)" = "$(cat "$1")" ]
}

# From the menu: KEYS in the shell and in render --keys; the pane must come
# to show the rendered text exactly; then ESC back to the menu.
compare()
{
    local dir=$1 keys=$2 want=$E2E_TMP/want.txt
    "$sp" render --keys "$keys" "$dir" > "$want" || e2e_fail "render --keys '$keys' $dir failed"
    # shellcheck disable=SC2046
    e2e_keys $(tmux_keys "$keys")
    if ! e2e_until 5 shows "$want"; then
        diff "$want" <(e2e_capture) >&2
        e2e_fail "keys '$keys' in $dir: the shell's screen is not the render"
    fi
    e2e_keys Escape
    e2e_wait_for "[ESC] to Quit"
}

# --- The sample set ---------------------------------------------------------
sample=$E2E_TMP/sample
mkdir -p "$sample"
cp -p "$source"/data/*.SHL "$source"/data/*.EXE "$sample/"
e2e_start "$sample" env STARVANE_DATA_DIR="$sample" "$shell"
e2e_wait_for "[ESC] to Quit"
# Every page of the documents of several pages turned back to, and a few
# other ways there.
sequences=("1" "3 PGDN PGDN UP" "3 RIGHT LEFT" "2 PGDN PGDN PGDN PGUP PGUP")
for choice_pages in "2 5" "3 3"; do
    read -r choice pages <<<"$choice_pages"
    turns=
    for _ in $(seq 2 "$pages"); do
        turns="$turns PGDN"
        sequences+=("$choice$turns PGUP")
    done
done
for keys in "${sequences[@]}"; do
    compare "$sample" "$keys"
done
e2e_keys Escape
e2e_wait_for "Press any key to return."
e2e_keys Enter
status=$(e2e_status 5) || exit 1

# --- A document that starts with an empty line ------------------------------
# Page 1 turned back to starts a row higher; page 2 turned back to from a
# page that ends in "text^EP" a row lower; page 4 follows that line and
# starts a row lower turned to forward.
empty=$E2E_TMP/empty
mkdir -p "$empty"
cp -p "$sample"/* "$empty/"
printf '\r\nFirst page\r\n^EP\r\nSecond page\r\n^EP\r\nThird page, its end on the same line^EP\r\nFourth page\r\n^EP\r\n\032' \
    > "$empty/INSTRUCT.SHL"
"$sp" render --keys "PGDN PGUP" --background "$empty/BKGND.SHL" "$empty/INSTRUCT.SHL" | sed -n 3p |
    grep -q "First page" || e2e_fail "render --keys on the file: page 1 turned back to is not on row 3"
"$sp" render --all "$empty/INSTRUCT.SHL" 2> "$E2E_TMP/notes" | grep -q "turned back to" ||
    e2e_fail "render --all does not mark page 1"
grep -q "page 1 looks different when turned back to: its text starts on row 3, not row 4" "$E2E_TMP/notes" ||
    e2e_fail "render --all notes: $(cat "$E2E_TMP/notes")"
e2e_start "$empty" env STARVANE_DATA_DIR="$empty" "$shell"
e2e_wait_for "[ESC] to Quit"
for keys in "2" "2 PGDN PGUP" "2 PGDN PGDN PGUP" "2 PGDN PGDN PGDN" "2 PGDN PGDN PGDN PGUP PGUP PGUP"; do
    compare "$empty" "$keys"
done

# --- A document the shell never shows ---------------------------------------
never=$E2E_TMP/never
mkdir -p "$never"
cp -p "$sample"/* "$never/"
printf 'Lost text\r\n\032' > "$never/INSTRUCT.SHL"
"$sp" render --keys "2" "$never" > "$E2E_TMP/never.txt" 2> "$E2E_TMP/never.err"
[ $? -eq 1 ] || e2e_fail "render --keys 2 of a never shown document: exit status not 1"
grep -q "INSTRUCT.SHL is never shown" "$E2E_TMP/never.err" || e2e_fail "no note: $(cat "$E2E_TMP/never.err")"
e2e_start "$never" env STARVANE_DATA_DIR="$never" "$shell"
e2e_wait_for "[ESC] to Quit"
e2e_keys 2
# The shell lays the text out and is back at the menu: prove it took the
# key by a key that only the menu answers.
e2e_keys 4
e2e_wait_for "PRINTING OPTIONS"
e2e_keys Escape
e2e_wait_for "[ESC] to Quit"
e2e_until 5 shows "$E2E_TMP/never.txt" || {
    diff "$E2E_TMP/never.txt" <(e2e_capture) >&2
    e2e_fail "the menu after key 2 is not the render"
}

echo "render --keys: the shell's screens"
