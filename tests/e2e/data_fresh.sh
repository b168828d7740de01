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
exit $status
