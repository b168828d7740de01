#!/bin/bash
# Regenerates the expected renders of the sample set in tests/fixtures/render/:
# every page of the menu and the documents as the shell shows it over the
# background (text and PNG), and the order form as it prints (text).
#
# usage: scripts/make-renders.sh [--text-only] BUILD_DIR [OUT_DIR]
#   BUILD_DIR    the build tree holding shellpack (cmake --build BUILD_DIR --target shellpack)
#   OUT_DIR      where the renders go; tests/fixtures/render/ by default
#   --text-only  leave the PNG renders out (they need the console-data font)
set -euo pipefail

text_only=no
if [ "${1:-}" = "--text-only" ]; then
    text_only=yes
    shift
fi
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ "$1" = "--help" ] || [ "$1" = "-h" ]; then
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    [ $# -ge 1 ] && { [ "$1" = "--help" ] || [ "$1" = "-h" ]; } && exit 0
    exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
out=${2:-$root/tests/fixtures/render}
data=$root/data
shellpack=$build/shellpack
if [ ! -x "$shellpack" ]; then
    echo "make-renders: $shellpack is missing; build it with" >&2
    echo "  cmake --build $1 --target shellpack" >&2
    exit 1
fi
mkdir -p "$out"
rm -f "$out"/*.txt "$out"/*.png

for doc in MENU QUICK INSTRUCT PRODUCTS; do
    "$shellpack" render --all --background "$data/BKGND.SHL" -o "$out/$doc.txt" "$data/$doc.SHL"
    if [ $text_only = no ]; then
        "$shellpack" render --all --background "$data/BKGND.SHL" --format png -o "$out/$doc.png" "$data/$doc.SHL"
    fi
done
"$shellpack" render --all -o "$out/ORDER.txt" "$data/ORDER.SHL"
echo "make-renders: $(ls "$out" | wc -l) renders written to $out"
