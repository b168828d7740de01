#!/bin/bash
# The committed renders in tests/fixtures/render/ are what
# scripts/make-renders.sh makes from data/: regenerates them into a
# temporary directory and compares the text byte for byte and the PNG
# pixel for pixel.  Without the VGA font only the text is compared, and
# the test then reports a skip (77).
# usage: bash render_fresh.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
source=$2
expected=$source/tests/fixtures/render

for tool in shellpack render_check; do
    if [ ! -x "$build/$tool" ]; then
        echo "SKIP: $build/$tool not built"
        exit 77
    fi
done
font=${SHELLPACK_FONT:-/usr/share/consolefonts/default8x16.psf.gz}
text_only=
[ -r "$font" ] || text_only=--text-only

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! timeout 60 bash "$source/scripts/make-renders.sh" $text_only "$build" "$out" >/dev/null; then
    echo "FAIL: make-renders.sh failed"
    exit 1
fi

status=0
for file in "$expected"/*; do
    name=$(basename "$file")
    case $name in
    *.png)
        [ -n "$text_only" ] && continue
        "$build/render_check" same "$out/$name" "$file" || {
            echo "FAIL: $name differs from the render; run scripts/make-renders.sh"
            status=1
        }
        ;;
    *)
        cmp -s "$out/$name" "$file" || {
            echo "FAIL: $name differs from the render; run scripts/make-renders.sh"
            diff "$file" "$out/$name" | head -20
            status=1
        }
        ;;
    esac
done
for file in "$out"/*; do
    [ -e "$expected/$(basename "$file")" ] || {
        echo "FAIL: $(basename "$file") is rendered but not committed; run scripts/make-renders.sh"
        status=1
    }
done
[ $status -ne 0 ] && exit 1
if [ -n "$text_only" ]; then
    echo "SKIP: text renders match; PNG renders not checked ($font missing)"
    exit 77
fi
echo "renders match tests/fixtures/render/"
