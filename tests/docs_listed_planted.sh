#!/usr/bin/env bash
# The documents check must catch each kind of disagreement planted in a
# copy of the tree, one at a time.
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

plants=(
    'an unlisted FAITHFUL comment|echo "// FAITHFUL(new-rule): x" >> present/IndexPages.cpp'
    'a FAITHFUL key changed|sed -i "s/FAITHFUL(page-limit)/FAITHFUL(page-limits)/" present/IndexPages.cpp'
    'a DEVIATION in an unlisted file|echo "// DEVIATION: x" >> present/IndexPages.cpp'
    'a DEVIATION comment removed|sed -i "s/DEVIATION: only a regular/only a regular/" platform/DosFile.cpp'
    'a test that does not exist|sed -i "s/LoadTest.FatalEnds/LoadTest.FatalEnd/" docs/QUIRKS.md'
)
for plant in "${plants[@]}"; do
    what=${plant%%|*}
    change=${plant#*|}
    rm -rf "$tmp/tree"
    mkdir "$tmp/tree"
    for dir in platform present print load shell tools docs tests; do
        cp -r "$src/$dir" "$tmp/tree/"
    done
    (cd "$tmp/tree" && eval "$change")
    if bash "$src/tests/docs_listed.sh" "$tmp/tree" >/dev/null; then
        echo "not caught: $what"
        exit 1
    fi
done
bash "$src/tests/docs_listed.sh" "$src" >/dev/null
echo "every planted disagreement was caught"
