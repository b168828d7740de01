#!/bin/bash
# Regenerates the shell's data files from their sources in data/src/:
# BKGND.SHL from the picture and colour map (mkbkgnd), then the documents,
# packed with shellpack or copied as they are.
#
# usage: scripts/make-data.sh BUILD_DIR [OUT_DIR]
#   BUILD_DIR  the build tree holding mkbkgnd and shellpack
#              (cmake --build BUILD_DIR --target mkbkgnd shellpack)
#   OUT_DIR    where the files go; data/ of this source tree by default
set -euo pipefail

# Stored compressed ("CMP1", type 2); every other document is copied plain.
PACKED_DOCS="INSTRUCT.SHL PRODUCTS.SHL"
PLAIN_DOCS="MENU.SHL QUICK.SHL ORDER.SHL"

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ "$1" = "--help" ] || [ "$1" = "-h" ]; then
    sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
    [ $# -ge 1 ] && { [ "$1" = "--help" ] || [ "$1" = "-h" ]; } && exit 0
    exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
out=${2:-$root/data}
src=$root/data/src

for tool in mkbkgnd shellpack; do
    if [ ! -x "$build/$tool" ]; then
        echo "make-data: $build/$tool is missing; build it with" >&2
        echo "  cmake --build $1 --target mkbkgnd shellpack" >&2
        exit 1
    fi
done
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/mkbkgnd" "$src/bkgnd.txt" "$src/bkgnd.colors" "$work/BKGND.SHL"
"$build/shellpack" pack "$work/BKGND.SHL" "$out/BKGND.SHL"
for doc in $PACKED_DOCS; do
    "$build/shellpack" pack "$src/$doc" "$out/$doc"
done
for doc in $PLAIN_DOCS; do
    cp "$src/$doc" "$out/$doc"
done
echo "make-data: BKGND.SHL $PACKED_DOCS $PLAIN_DOCS written to $out"
