#!/usr/bin/env bash
# The request for an 80x25 window, in a real xterm on a virtual X server
# (Xvfb): a smaller window grows while the shell runs and gets its old size
# back however the shell ends; a window that cannot grow, or need not,
# keeps its size.
# usage: bash xterm_resize.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

start=$build/starvane-shell
probe=$build/termprobe
for prog in "$start" "$probe"; do
    if [ ! -x "$prog" ]; then
        echo "SKIP: $prog not built"
        exit 77
    fi
done
for tool in xvfb-run xterm xauth; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/e2e-xterm.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
work=$tmp/data
mkdir -p "$work"
cp -p "$source"/data/*.SHL "$source"/data/*.EXE "$work/"

# Runs inside xterm: records the size before, while the program runs (once
# it shows the size wanted, or after 5 s) and after it ended (once the
# size is back, or after 3 s), and the program's exit status.  With "kill"
# the program is ended by SIGTERM once the size was recorded.
cat > "$tmp/inside.sh" <<'INSIDE'
#!/bin/sh
out=$1 want=$2 how=$3
shift 3
stty size > "$out/before"
(
    i=0
    while [ $i -lt 50 ] && [ "$(stty size < /dev/tty)" != "$want" ]; do sleep 0.1; i=$((i + 1)); done
    sleep 0.3
    stty size < /dev/tty > "$out/during"
    [ "$how" = kill ] && kill -TERM "$(cat "$out/pid")"
) &
sh -c 'echo $$ > "$0"; exec "$@"' "$out/pid" "$@"
echo $? > "$out/status"
wait
i=0
while [ $i -lt 30 ] && [ "$(stty size)" != "$(cat "$out/before")" ]; do sleep 0.1; i=$((i + 1)); done
stty size > "$out/after"
INSIDE

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

# geometry, window operations allowed, how the program ends, the size
# while it runs, its exit status ("rows cols" as stty prints them)
n=0
while read -r geometry ops how during status; do
    n=$((n + 1))
    out=$tmp/run$n
    mkdir "$out"
    want="${during/x/ }"
    case $how in
    kill) prog=("$start") ;;
    quit) prog=("$probe" --quit-after 1500) ;;
    esac
    # Two servers started at once by other tests may pick the same display:
    # a run whose xterm never came up is tried again.
    for attempt in 1 2 3; do
        (cd "$work" && LANG=C.UTF-8 timeout 40 xvfb-run -a xterm -geometry "$geometry" \
            -xrm "XTerm*allowWindowOps: $ops" -e sh "$tmp/inside.sh" "$out" "$want" "$how" "${prog[@]}") \
            >"$out/xterm.log" 2>&1
        [ -s "$out/before" ] && break
    done
    what="$geometry, window operations $ops, $how"
    for f in before during after status; do
        [ -s "$out/$f" ] || fail "$what: nothing recorded for $f (xterm: $(head -c 300 "$out/xterm.log"))"
    done
    cols=${geometry%x*} rows=${geometry#*x}
    [ "$(cat "$out/before")" = "$rows $cols" ] || fail "$what: started at $(cat "$out/before")"
    [ "$(cat "$out/during")" = "$want" ] || fail "$what: $(cat "$out/during") while running, not $want"
    [ "$(cat "$out/status")" = "$status" ] || fail "$what: status $(cat "$out/status"), not $status"
    [ "$(cat "$out/after")" = "$rows $cols" ] || fail "$what: left at $(cat "$out/after"), not $rows $cols"
done <<'CASES'
80x24 true kill 25x80 143
80x24 true quit 25x80 0
100x20 true quit 25x100 0
80x24 false quit 24x80 0
100x30 true quit 30x100 0
CASES

echo "xterm_resize: all checks passed"
