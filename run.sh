#!/usr/bin/env bash
# Installs what is missing, builds, and starts the shell on the sample files.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh run
# A directory of its own: build/ stays for the full build by hand (tools, package).
echo "Building the shell in build-run/ (about half a minute the first time)..."
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DSTARVANE_TESTS=OFF -DSTARVANE_TOOLS=OFF >/dev/null
cmake --build build-run -j"$(nproc)" --target starvane-shell >/dev/null
cd data
exec ../build-run/starvane-shell "$@"
