#!/usr/bin/env bash
# Times shellpack against the classic LZH codec (bench/ClassicLzh.cpp) as
# whole processes, on 20 MB of mixed data and 20 MB of prose: unpack of the
# classic encoder's streams, and pack.  Runs alternate between the two
# programs; the figures are medians of CPU time (user + system), so other
# load on the machine counts as little as it can.  Peak memory is the
# largest resident set of the runs.
# usage: bench/lzh_whole.sh BUILD_DIR [RUNS]
#   BUILD_DIR  a build with -DSTARVANE_BENCH=ON (shellpack, classic_lzh, bench_lzh)
set -euo pipefail
if [ $# -lt 1 ] || [ "$1" = "--help" ]; then
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    [ $# -ge 1 ] && exit 0 || exit 1
fi
build=$(cd "$1" && pwd)
runs=${2:-5}
for tool in shellpack classic_lzh bench_lzh; do
    [ -x "$build/$tool" ] || { echo "missing $build/$tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench_lzh" --write-samples "$work"

# Runs a command once; prints "cpu_seconds peak_kb".
measure() {
    /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    awk '{ printf "%.3f %d\n", $1 + $2, $3 }' "$work/time"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf '%-8s %-7s %12s %12s %8s %10s %10s %9s\n' sample task "ours MB/s" "classic MB/s" ratio "ours KB" "classic KB" size
for sample in mixed20M prose20M; do
    in="$work/$sample"
    bytes=$(stat -c %s "$in")
    "$build/classic_lzh" e "$in" "$work/$sample.classic"
    "$build/shellpack" pack --any-size "$in" "$work/$sample.ours"
    for task in unpack pack; do
        : >"$work/ours.t"
        : >"$work/classic.t"
        for ((i = 0; i < runs; i++)); do
            if [ $task = unpack ]; then
                measure "$build/shellpack" unpack "$work/$sample.classic" "$work/out.ours" >>"$work/ours.t"
                measure "$build/classic_lzh" d "$work/$sample.classic" "$work/out.classic" >>"$work/classic.t"
            else
                measure "$build/shellpack" pack --any-size "$in" "$work/p.ours" >>"$work/ours.t"
                measure "$build/classic_lzh" e "$in" "$work/p.classic" >>"$work/classic.t"
            fi
        done
        if [ $task = unpack ]; then
            cmp -s "$work/out.ours" "$in" || { echo "shellpack unpack differs on $sample" >&2; exit 1; }
            cmp -s "$work/out.classic" "$in" || { echo "classic_lzh d differs on $sample" >&2; exit 1; }
            size=-
        else
            size=$(awk -v a="$(stat -c %s "$work/p.ours")" -v b="$(stat -c %s "$work/p.classic")" \
                'BEGIN { printf "%.3f", a / b }')
        fi
        ours=$(cut -d' ' -f1 "$work/ours.t" | median)
        classic=$(cut -d' ' -f1 "$work/classic.t" | median)
        oursKb=$(cut -d' ' -f2 "$work/ours.t" | sort -n | tail -1)
        classicKb=$(cut -d' ' -f2 "$work/classic.t" | sort -n | tail -1)
        awk -v s="$sample" -v t="$task" -v b="$bytes" -v o="$ours" -v c="$classic" -v ok="$oursKb" \
            -v ck="$classicKb" -v sz="$size" 'BEGIN {
            o = (o > 0.001 ? o : 0.001); c = (c > 0.001 ? c : 0.001)
            printf "%-8s %-7s %12.1f %12.1f %7.2fx %10d %10d %9s\n", s, t, b / o / 1e6, b / c / 1e6, c / o, ok, ck, sz }'
    done
done
echo "ratio: classic time / ours (above 1: shellpack is faster); size: ours / classic"
