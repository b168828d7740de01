#!/usr/bin/env bash
# Installs the Debian packages the project needs, if any are missing.
#   scripts/deps.sh run    what building and running the shell needs (./run.sh)
#   scripts/deps.sh test   that and everything the tests use (./test.sh; the default)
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
    python3                                                   # print peers, benchmarks
    cups-daemon cups-client cups-ipp-utils cups-filters       # a print service and a printer emulator
    poppler-utils dbus
    tmux xterm xvfb xauth x11-utils strace procps             # real terminals, holding a start-up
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

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "deps.sh: these packages are missing and sudo is not installed; as root run:" >&2
        echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}" >&2
# One sudo for both steps, so the password is asked once; sudo resets the
# environment, so the variable goes through env.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive sh -c \
    'apt-get update -qq && apt-get install -y -qq --no-install-recommends "$@"' sh "${missing[@]}"
