#!/usr/bin/env bash
# The man pages are clean under mandoc's checker, and starvane-shell(6)
# names every environment variable the program reads.
# Skips (77) without mandoc.
# usage: bash manpages.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source=$(cd "$2" && pwd)
if ! command -v mandoc >/dev/null; then
    echo "SKIP: mandoc is not installed"
    exit 77
fi
status=0
out=$(mandoc -T lint "$source"/man/*.[1-9] 2>&1) || true
if [ -n "$out" ]; then
    echo "FAIL: mandoc -T lint:"
    echo "$out"
    status=1
fi
page=$(mandoc -T ascii "$source/man/starvane-shell.6" | col -b)
for var in $(cd "$source" && grep -rhoE 'getenv\("[A-Za-z_0-9]+"\)' shell present print load platform |
             sed -E 's/getenv\("(.*)"\)/\1/' | sort -u); do
    if ! grep -qw -- "$var" <<<"$page"; then
        echo "FAIL: starvane-shell(6) does not describe $var, which the program reads"
        status=1
    fi
done
[ "$status" = 0 ] && echo "ok"
exit "$status"
