#!/usr/bin/env bash
# Installs what is missing, builds, and starts the shell on the sample files.
# Standard output is the shell's alone: the build speaks on standard error,
# and only when it has something to build.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh run
mkdir -p .cache
log=$PWD/.cache/build-run.log
announce="Building the shell in build-run/ (about half a minute the first time)..."
said=
# A directory of its own: build/ stays for the full build by hand (tools, package).
if [ ! -f build-run/CMakeCache.txt ]; then
    echo "$announce" >&2
    said=1
fi
if ! { cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DSTARVANE_TESTS=OFF -DSTARVANE_TOOLS=OFF &&
       cmake --build build-run -j"$(nproc)" --target starvane-shell; } 2>&1 |
    awk -v said="$said" -v announce="$announce" -v logfile="$log" '
        { print > logfile }
        !said && /Building|Linking/ { print announce > "/dev/stderr"; said = 1 }'; then
    echo "run.sh: the build failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
fi
cd data
exec ../build-run/starvane-shell "$@"
