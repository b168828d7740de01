#!/usr/bin/env bash
# Installs the Debian packages the project needs, if any are missing.
#   scripts/deps.sh run    what building and running the shell needs (./run.sh)
#   scripts/deps.sh test   that and everything the tests use (./test.sh; the default)
#   scripts/deps.sh SET --check   installs nothing; status 1 when something is missing
# Not root: through sudo, which asks for the password once.
set -euo pipefail

# Building and running the shell.
run_packages=(
    cmake g++ make pkgconf
    libncurses-dev
    libcups2-dev    # the print service's headers
    libcups2        # the print service's library, loaded at run time
)

# The tests, benchmarks and fuzzing.  Add a package to the line of its kind.
test_packages=(
    libpng-dev zlib1g-dev                                     # shellpack's PNG renders
    clang libclang-rt-dev libgtest-dev libbenchmark-dev       # compilers, test libraries
    libc++-dev libc++abi-dev                                  # the other standard library
    python3                                                   # print peers, benchmarks
    cups-daemon cups-client cups-ipp-utils cups-filters       # a print service and a printer emulator
    poppler-utils dbus
    tmux xterm xvfb xauth x11-utils xdotool strace procps     # real terminals, holding a start-up
    chromium                                                  # HTML renders in a browser
    mandoc lintian desktop-file-utils dpkg-dev fakeroot       # man pages, the packages
    debhelper appstream
    console-data dialog entr                                  # the authoring tools
    dosbox nasm                                               # DOS programs handed to an emulator
)

case ${1:-test} in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: scripts/deps.sh [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "${2:-}" = --check ]; then
    echo "deps.sh: missing: ${missing[*]}" >&2
    exit 1
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "deps.sh: these packages are missing and sudo is not installed; as root run:" >&2
        echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
# One line per step; apt's output goes to a log, whose end is shown when a
# step fails.  sudo remembers the password between the two steps.
mkdir -p "$(dirname "$0")/../.cache"
log=$(cd "$(dirname "$0")/../.cache" && pwd)/deps.log
: >"$log"
step()
{
    echo "deps.sh: $1 (log: $log)" >&2
    shift
    if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "$@" >>"$log" 2>&1 </dev/null; then
        echo "deps.sh: failed: $*; the end of $log:" >&2
        tail -n 20 "$log" >&2
        exit 1
    fi
}
step "updating the package lists" apt-get update
step "installing ${missing[*]}" apt-get install -y --no-install-recommends "${missing[@]}"
