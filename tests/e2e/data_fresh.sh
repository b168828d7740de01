#!/bin/bash
# The committed data/ files are what scripts/make-data.sh makes from
# data/src/: regenerates them into a temporary directory and compares
# byte for byte.  Skips (77) when mkbkgnd or shellpack is not built.
# usage: bash data_fresh.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
source=$2

for tool in mkbkgnd shellpack; do
    if [ ! -x "$build/$tool" ]; then
        echo "SKIP: $build/$tool not built"
        exit 77
    fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! bash "$source/scripts/make-data.sh" "$build" "$out"; then
    echo "FAIL: make-data.sh failed"
    exit 1
fi

status=0
for name in BKGND.SHL MENU.SHL QUICK.SHL INSTRUCT.SHL PRODUCTS.SHL ORDER.SHL; do
    if [ ! -f "$source/data/$name" ]; then
        echo "FAIL: data/$name is not in the source tree"
        status=1
    elif ! cmp "$out/$name" "$source/data/$name"; then
        echo "FAIL: data/$name differs from what data/src/ makes; run scripts/make-data.sh"
        status=1
    fi
done
extra=$(ls "$out" | grep -vxE 'BKGND.SHL|MENU.SHL|QUICK.SHL|INSTRUCT.SHL|PRODUCTS.SHL|ORDER.SHL')
if [ -n "$extra" ]; then
    echo "FAIL: make-data.sh wrote unexpected files: $extra"
    status=1
fi

# The stand-in programs must stay executable for the hand-off.
for prog in TOLVERN.EXE LOADSCN.EXE; do
    if [ ! -x "$source/data/$prog" ]; then
        echo "FAIL: data/$prog is missing or not executable"
        status=1
    fi
done

[ $status -eq 0 ] && echo "data/ matches data/src/"

# mkbkgnd on small sources: padding, the header, and errors that name the
# line and column.
mk=$build/mkbkgnd
t=$out/mk
mkdir -p "$t"
legend=$'legend:\nb 17 blue\np 70 grey\ngrid:'
printf '%s\n' "$legend" > "$t/colors"
for i in $(seq 25); do printf 'p%.0s' $(seq 80) >> "$t/colors"; echo >> "$t/colors"; done
for i in $(seq 25); do echo "A"; done > "$t/art"

fail() { echo "FAIL: mkbkgnd: $1"; status=1; }

if "$mk" "$t/art" "$t/colors" "$t/out" 2>"$t/err"; then
    # 7-byte header, then 'A' 70h and a padded blank 70h.
    [ "$(head -c 11 "$t/out" | od -An -tx1 | tr -d ' \n')" = "424b474e441a0041702070" ] ||
        fail "header or padding wrong: $(head -c 11 "$t/out" | od -An -tx1)"
    [ "$(wc -c < "$t/out")" -eq 4007 ] || fail "image is not 4007 bytes"
else
    fail "refused good sources: $(cat "$t/err")"
fi

# Cases: description, art edit (sed on line 3), expected text on stderr.
check_error() {
    local what=$1 expect=$2
    if "$mk" "$t/bad" "$t/colors" "$t/out2" 2>"$t/err"; then
        fail "$what accepted"
    elif ! grep -qF -- "$expect" "$t/err"; then
        fail "$what: message lacks '$expect': $(cat "$t/err")"
    fi
}
sed '3s/.*/ABCDEFGHI\xe2\x82\xac/' "$t/art" > "$t/bad"
check_error "a character outside code page 437" "bad:3:10: U+20AC is not a code page 437 character"
sed "3s/.*/$(printf 'x%.0s' $(seq 81))/" "$t/art" > "$t/bad"
check_error "a line of 81 characters" "bad:3:81:"
head -n 24 "$t/art" > "$t/bad"
check_error "24 lines" "needs 25"
sed '3s/.*/\xc3/' "$t/art" > "$t/bad"
check_error "cut UTF-8" "bad:3:1: malformed UTF-8"

sed '8s/^p/q/' "$t/colors" > "$t/colors2"
if "$mk" "$t/art" "$t/colors2" "$t/out2" 2>"$t/err"; then
    fail "an unknown colour key accepted"
else
    grep -qF "colors2:8:1: 'q' is not in the legend" "$t/err" || fail "colour key message: $(cat "$t/err")"
fi

"$mk" --help | grep -q "usage: mkbkgnd ART COLORS OUT" || fail "--help"
"$mk" "$t/art" 2>/dev/null
[ $? -eq 2 ] || fail "wrong argument count does not exit 2"

exit $status
