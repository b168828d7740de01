#!/usr/bin/env bash
# The layer check must catch an upward include and a POSIX header planted
# in a copy of the tree, one at a time.
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

plants=(
    'present/IndexPages.cpp|#include "shell/Shell.h"'
    'load/BLoad.cpp|#include "present/Presenter.h"'
    'print/PrintMenu.cpp|#include "shell/DocumentSet.h"'
    'platform/Exec.cpp|#include "load/BLoad.h"'
    'present/Markup.cpp|#include <unistd.h>'
    'shell/Shell.cpp|#include "platform/term/Anything.h"'
)
for plant in "${plants[@]}"; do
    file=${plant%%|*}
    line=${plant#*|}
    rm -rf "$tmp/tree"
    mkdir "$tmp/tree"
    for layer in shell print present load platform; do
        cp -r "$src/$layer" "$tmp/tree/"
    done
    echo "$line" >> "$tmp/tree/$file"
    if out=$(bash "$src/scripts/check-layers.sh" "$tmp/tree" 2>&1); then
        echo "not caught: $line in $file"
        exit 1
    fi
    grep -q "^$file:" <<<"$out" || { echo "caught, but not named: $file"; echo "$out"; exit 1; }
done
bash "$src/scripts/check-layers.sh" "$src" >/dev/null
echo "every planted include was caught"
