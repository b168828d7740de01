#!/usr/bin/env bash
# Start-up benchmark: the shell's first menu, its memory there and its /VER
# against dialog's, measured side by side in the same run.
# Usage: bench/startup.sh [BUILD_DIR] [options of bench/startup_pty.py]
#   BUILD_DIR defaults to build/ in the source tree; --rounds N and
#   --cpu-rounds N set the number of runs (more on a busy machine).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")

build=$source_dir/build
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
    build=$1
    shift
fi

program=
for name in starvane-shell start; do
    if [ -x "$build/$name" ]; then
        program=$build/$name
        break
    fi
done
if [ -z "$program" ]; then
    echo "startup.sh: no starvane-shell in $build; build it first" >&2
    exit 1
fi
for tool in python3 dialog; do
    if ! command -v "$tool" >/dev/null; then
        echo "startup.sh: needs $tool" >&2
        exit 1
    fi
done

exec python3 "$here/startup_pty.py" --program "$program" --data "$source_dir/data" \
    --dialog "$(command -v dialog)" "$@"
