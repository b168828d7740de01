#!/bin/bash
# shellpack render, lint and check from the command line: outputs and
# their names, the page marks, errors and exit statuses.
# usage: bash render_cli.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
sp=$build/shellpack
data=$source/data
if [ ! -x "$sp" ]; then
    echo "SKIP: $sp not built"
    exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
fail() { echo "FAIL: $1"; status=1; }

# Plain text on standard output: one line per row, the status line last.
"$sp" render "$data/INSTRUCT.SHL" > "$out/p1.txt" || fail "render of a compressed document"
[ "$(wc -l < "$out/p1.txt")" -eq 25 ] || fail "a page is not 25 lines"
tail -1 "$out/p1.txt" | grep -q "ARROWS & PAGE keys.*Page 1 of 5.*\[ESC\] for menu" || fail "status line: $(tail -1 "$out/p1.txt")"
"$sp" render "$data/src/INSTRUCT.SHL" | cmp -s - "$out/p1.txt" || fail "plain and compressed files render differently"

# The menu is known by its name; a role can be forced.
"$sp" render "$data/MENU.SHL" | tail -1 | grep -q "Press number to select" || fail "MENU.SHL not rendered as the menu"
"$sp" render --role document "$data/MENU.SHL" | tail -1 | grep -q "Press any key to continue" ||
    fail "--role document"

# Several pages: marks on standard output, numbered files with -o.
"$sp" render --all "$data/PRODUCTS.SHL" > "$out/all.txt"
[ "$(grep -c '^\[page [1-3] of 3\]$' "$out/all.txt")" -eq 3 ] || fail "page marks of --all"
"$sp" render --all -o "$out/prod.txt" "$data/PRODUCTS.SHL" || fail "--all -o"
for n in 1 2 3; do
    [ -f "$out/prod-$n.txt" ] || fail "prod-$n.txt not written"
done
[ -e "$out/prod.txt" ] && fail "prod.txt written besides the numbered pages"
"$sp" render --page 3 "$data/PRODUCTS.SHL" | cmp -s - "$out/prod-3.txt" || fail "--page 3 differs from page 3 of --all"
"$sp" render --page 4 "$data/PRODUCTS.SHL" > /dev/null 2> "$out/err"
[ $? -eq 1 ] && grep -q "has 3 pages, no page 4" "$out/err" || fail "--page 4: $(cat "$out/err")"

# ANSI and HTML.
"$sp" render --format ansi "$data/QUICK.SHL" | grep -q $'\e\\[0;97;41m' || fail "ansi colours"
"$sp" render --all --format html --background "$data/BKGND.SHL" "$data/INSTRUCT.SHL" > "$out/i.html"
[ "$(grep -c '<section class="screen"' "$out/i.html")" -eq 5 ] || fail "html: one page holds the 5 screens"
grep -q '@keyframes blink' "$out/i.html" || fail "html: no blink"

# PNG: named after the file without -o; a clear error without the font.
if [ -r /usr/share/consolefonts/default8x16.psf.gz ]; then
    (cd "$out" && "$sp" render --format png --background "$data/BKGND.SHL" "$data/QUICK.SHL") > "$out/names"
    grep -qx "QUICK.png" "$out/names" && [ -s "$out/QUICK.png" ] || fail "png without -o: $(cat "$out/names")"
    [ "$(head -c 8 "$out/QUICK.png" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "QUICK.png is no PNG"
fi
SHELLPACK_FONT=$out/none.psf.gz "$sp" render --format png -o "$out/nofont.png" "$data/QUICK.SHL" 2> "$out/err"
[ $? -eq 1 ] && grep -q "console-data" "$out/err" && [ ! -e "$out/nofont.png" ] || fail "missing font: $(cat "$out/err")"

# The order form as printed, pages marked; no picture of it.
"$sp" render --all "$data/ORDER.SHL" > "$out/order.txt"
grep -q '^\[page 1 of 2\]$' "$out/order.txt" && grep -q '^=\{69\}$' "$out/order.txt" || fail "order form text"
"$sp" render --format png "$data/ORDER.SHL" 2> "$out/err" && fail "order form as png accepted"

# The print preview: code page 437 bytes, or UTF-8 with --utf8.
"$sp" render --print manual "$data" > "$out/manual.prn" || fail "--print manual"
head -c 73 "$out/manual.prn" | cmp -s - <(printf '%069d

' 0 | tr 0 =) || fail "--print manual: no banner"
"$sp" render --print manual --utf8 "$data" | cmp -s - <(iconv -f CP437 -t UTF-8 "$out/manual.prn") ||
    fail "--print manual --utf8 is not the UTF-8 of the code page 437 bytes"
"$sp" render --utf8 "$data/QUICK.SHL" 2> /dev/null && fail "--utf8 without --print accepted"

"$sp" render --frobnicate "$data/QUICK.SHL" 2> /dev/null && fail "unknown option accepted"
"$sp" render 2> /dev/null && fail "render without a file accepted"

# lint and check: the message form and the exit statuses.
printf 'Save 10%% now\r\n^EP\r\n\032' > "$out/WARN.SHL"
printf 'menu\r\n\032' > "$out/MENU.SHL"
"$sp" lint "$out/WARN.SHL" > "$out/lint"
[ $? -eq 0 ] || fail "warnings only: exit status not 0"
grep -qx "$out/WARN.SHL:1:8: warning: a single %: write %% for a percent sign \[single-percent\]" "$out/lint" ||
    fail "lint message: $(cat "$out/lint")"
"$sp" lint --disable single-percent,tab "$out/WARN.SHL" > "$out/lint"
[ $? -eq 0 ] && [ ! -s "$out/lint" ] || fail "--disable: $(cat "$out/lint")"
"$sp" lint --disable no-such-rule "$out/WARN.SHL" 2> "$out/err" > /dev/null
[ $? -eq 2 ] && grep -q "unknown rule 'no-such-rule'" "$out/err" || fail "--disable of an unknown rule: $(cat "$out/err")"
"$sp" lint --list-rules > "$out/rules"
grep -q "^lost-last-page  *error  *" "$out/rules" && grep -q "^back-turn-differs  *warning  *" "$out/rules" ||
    fail "--list-rules: $(cat "$out/rules")"
"$sp" lint --strict "$out/WARN.SHL" > /dev/null
[ $? -eq 1 ] || fail "--strict with warnings: exit status not 1"
"$sp" lint "$out/WARN.SHL" "$out/MENU.SHL" > "$out/lint"
[ $? -eq 2 ] || fail "an error: exit status not 2"
grep -q "^$out/MENU.SHL:2:1: error: the menu has no ^EP" "$out/lint" || fail "menu error: $(cat "$out/lint")"
"$sp" check "$data" > "$out/check"
[ $? -eq 0 ] && [ ! -s "$out/check" ] || fail "check data/: $(cat "$out/check")"
mkdir "$out/empty"
"$sp" check "$out/empty" > "$out/check"
[ $? -eq 2 ] && [ "$(grep -c "error: missing" "$out/check")" -eq 6 ] || fail "check of an empty directory: $(cat "$out/check")"
"$sp" --help | grep -q "shellpack render" || fail "--help lacks render"

[ $status -eq 0 ] && echo "render, lint and check behave"
exit $status
