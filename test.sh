#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and warnings as errors, runs every test, builds
# the shell with clang and libc++ (the runtime linked in), then runs each
# fuzz target for FUZZ_SECONDS (default 30; 0 skips fuzzing).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
jobs=$(nproc)

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSTARVANE_SANITIZE=ON -DSTARVANE_WERROR=ON >/dev/null
cmake --build build-test -j"$jobs"
(cd build-test && ctest --output-on-failure -j"$jobs")

# The shell builds with the other standard library too, and with it linked
# in; the build itself checks that no shared C++ runtime is needed.
CXX=clang++ CXXFLAGS="${CXXFLAGS:-} -stdlib=libc++" LDFLAGS="${LDFLAGS:-} -stdlib=libc++" \
    cmake -S . -B build-libcxx -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARVANE_TESTS=OFF \
    -DSTARVANE_TOOLS=OFF -DSTARVANE_STATIC_RUNTIME=ON -DSTARVANE_WERROR=ON >/dev/null
cmake --build build-libcxx -j"$jobs" --target starvane-shell
build-libcxx/starvane-shell /VER </dev/null | grep '^Version ' >/dev/null ||
    { echo "The shell built with libc++ does not answer /VER." >&2; exit 1; }

fuzz_seconds=${FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" -gt 0 ]; then
    CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DSTARVANE_FUZZ=ON -DSTARVANE_SANITIZE=ON -DSTARVANE_TESTS=OFF -DSTARVANE_WERROR=ON >/dev/null
    cmake --build build-fuzz -j"$jobs"
    # Absolute paths: a fuzz target may change its working directory.
    top=$(pwd)
    for fuzzer in "$top"/build-fuzz/fuzz_*; do
        [ -x "$fuzzer" ] || continue
        name=$(basename "$fuzzer")
        corpus="$top/build-fuzz/corpus-$name"
        mkdir -p "$corpus"
        echo "Fuzzing $name for ${fuzz_seconds}s"
        seeds=()
        [ -d "$top/fuzz/seeds/$name" ] && seeds=("$top/fuzz/seeds/$name")
        log="$top/build-fuzz/$name.log"
        if ! "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$top/build-fuzz/$name-" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
            cat "$log"
            echo "Fuzz target $name failed." >&2
            exit 1
        fi
        tail -n 1 "$log"
    done
fi
echo "All tests passed."
