#!/bin/bash
# A browser shows the HTML render as the shell shows the page: headless
# Chromium takes a 640x400 screenshot of the HTML of a sample page, and
# render_check finds it equal to the PNG render of the same page, pixel
# for pixel (the HTML draws each cell from the same VGA glyphs).
# Skips (77) without chromium or the VGA font.
# usage: bash render_browser.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
source=$2
data=$source/data

for tool in shellpack render_check; do
    if [ ! -x "$build/$tool" ]; then
        echo "SKIP: $build/$tool not built"
        exit 77
    fi
done
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
    echo "SKIP: no chromium"
    exit 77
fi
font=${SHELLPACK_FONT:-/usr/share/consolefonts/default8x16.psf.gz}
if [ ! -r "$font" ]; then
    echo "SKIP: no VGA font at $font"
    exit 77
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0

# check NAME FILE PAGE
check() {
    local name=$1 file=$2 page=$3
    local render=("$build/shellpack" render --page "$page" --background "$data/BKGND.SHL")
    "${render[@]}" --format html -o "$out/$name.html" "$data/$file" &&
        "${render[@]}" --format png -o "$out/$name.png" "$data/$file" || {
        echo "FAIL: $name: shellpack render failed"
        status=1
        return
    }
    # Every wait is bounded: the browser gets 60 seconds.  Its shared
    # memory goes to a temporary file, so a container's small or read-only
    # /dev/shm does not matter.
    timeout 60 "$browser" --headless --no-sandbox --disable-gpu --no-first-run \
        --disable-dev-shm-usage --disable-background-networking --disable-component-update --disable-sync \
        --hide-scrollbars --user-data-dir="$out/profile" --screenshot="$out/$name-shot.png" \
        --window-size=640,400 "file://$out/$name.html" >"$out/$name.log" 2>&1
    if [ ! -s "$out/$name-shot.png" ]; then
        echo "FAIL: $name: chromium made no screenshot"
        tail -5 "$out/$name.log"
        status=1
        return
    fi
    if ! "$build/render_check" same "$out/$name-shot.png" "$out/$name.png"; then
        echo "FAIL: $name: the browser's page differs from the PNG render"
        status=1
    fi
}

# The menu, and a document page with the page number in yellow on red.
check menu MENU.SHL 1
check instruct INSTRUCT.SHL 2

[ $status -eq 0 ] && echo "the browser shows the HTML renders as the PNG renders"
exit $status
