#!/usr/bin/env bash
# The Debian source package: built with dpkg-buildpackage in a copy of the
# source tree (without the unit tests), the three binary packages and the
# .changes are lintian-clean (pedantic, info tags too), each package has
# its fields and exactly its files, the icons are what scripts/make-icons.py
# makes of the background, the desktop entry and the AppStream metadata
# validate.  Unpacked into a temporary root: the autopkgtests pass there
# (the DOS game one where dosbox and nasm are installed),
# the shell plays the data package's sample set, and the tools rebuild the
# background from the installed examples and draw a page.
# Skips (77) without the packaging tools.
# usage: bash package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source=$(cd "$2" && pwd)
for tool in dpkg-buildpackage dh lintian appstreamcli desktop-file-validate python3 setsid; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
. "$source/tests/e2e/lib/tmux.sh"
. "$source/tests/e2e/lib/installed.sh"
e2e_init
build_pid=
cleanup()
{
    [ -n "$build_pid" ] && kill -- -"$build_pid" 2>/dev/null
    e2e_cleanup
}
trap cleanup EXIT

# A copy of the tree as it is, without build directories.
copy=$E2E_TMP/src/starvane-shell
e2e_copy_tree "$source" "$copy"

# Built as a distribution builds it, less the tests, in its own process
# group so that a failure or time-out stops the whole build.
export DEB_BUILD_OPTIONS="nocheck parallel=2"
if command -v ccache >/dev/null && [ -n "${CCACHE_DIR:-}" ]; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$E2E_TMP/src
fi
(cd "$copy" && exec setsid nice -n 5 dpkg-buildpackage -us -uc -b -Pnocheck) \
    >"$E2E_TMP/build.log" 2>&1 &
build_pid=$!
if ! wait "$build_pid"; then
    build_pid=
    tail -n 40 "$E2E_TMP/build.log" >&2
    e2e_fail "dpkg-buildpackage failed"
fi
build_pid=
out=$E2E_TMP/src
version=$(dpkg-parsechangelog -l "$copy/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
changes=$out/starvane-shell_${version}_${arch}.changes
shell_deb=$out/starvane-shell_${version}_${arch}.deb
tools_deb=$out/starvane-shell-tools_${version}_${arch}.deb
data_deb=$out/starvane-shell-data_${version}_all.deb
for f in "$changes" "$shell_deb" "$tools_deb" "$data_deb"; do
    [ -f "$f" ] || e2e_fail "dpkg-buildpackage made no $(basename "$f"): $(ls "$out")"
done

# lintian: nothing at all, info and pedantic tags included.
lintian_out=$(lintian -I -E --pedantic "$changes" 2>"$E2E_TMP/lintian.err") ||
    { cat "$E2E_TMP/lintian.err" >&2; e2e_fail "lintian failed: $lintian_out"; }
[ -z "$lintian_out" ] || e2e_fail "lintian reports:
$lintian_out"

field() { dpkg-deb -f "$1" "$2"; }
expect_field() {
    [ "$(field "$1" "$2")" = "$3" ] ||
        e2e_fail "$(basename "$1"): $2 is '$(field "$1" "$2")', expected '$3'"
}
expect_field "$shell_deb" Section games
expect_field "$shell_deb" Recommends libcups2
expect_field "$shell_deb" Suggests "dosbox, printer-driver-cups-pdf, starvane-shell-data"
expect_field "$tools_deb" Section text
expect_field "$data_deb" Architecture all
# The print service's library is loaded when printing, never linked.
for deb in "$shell_deb" "$tools_deb" "$data_deb"; do
    ! field "$deb" Depends | grep -q cups || e2e_fail "$(basename "$deb") depends on cups: $(field "$deb" Depends)"
done
field "$shell_deb" Depends | grep -q libncursesw6 || e2e_fail "starvane-shell does not depend on libncursesw6"

# Each package's files, as the install rules put them.
files_of() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort; }
expect_files() {
    local deb=$1 want got
    want=$(LC_ALL=C sort)
    got=$(files_of "$deb")
    if [ "$got" != "$want" ]; then
        diff <(echo "$want") <(echo "$got") >&2 || true
        e2e_fail "$(basename "$deb") holds other files (< expected, > packaged)"
    fi
}
doc=usr/share/doc
expect_files "$shell_deb" <<EOF
usr/games/starvane-shell
usr/share/applications/starvane-shell.desktop
usr/share/icons/hicolor/256x256/apps/starvane-shell.png
usr/share/icons/hicolor/48x48/apps/starvane-shell.png
usr/share/man/man6/starvane-shell.6.gz
usr/share/metainfo/org.example.starvane_shell.metainfo.xml
$doc/starvane-shell/DEVIATIONS.md
$doc/starvane-shell/QUIRKS.md
$doc/starvane-shell/README.md
$doc/starvane-shell/changelog.gz
$doc/starvane-shell/copyright
EOF
expect_files "$tools_deb" <<EOF
usr/bin/mkbkgnd
usr/bin/shellpack
usr/share/man/man1/mkbkgnd.1.gz
usr/share/man/man1/shellpack.1.gz
$doc/starvane-shell-tools/AUTHORING.md
$doc/starvane-shell-tools/changelog.gz
$doc/starvane-shell-tools/copyright
EOF
expect_files "$data_deb" < <(
    for name in BKGND.SHL MENU.SHL PRODUCTS.SHL INSTRUCT.SHL QUICK.SHL ORDER.SHL TOLVERN.EXE LOADSCN.EXE; do
        echo "usr/share/games/starvane-shell/tolvern/$name"
    done
    for f in "$source"/data/src/*; do echo "$doc/starvane-shell-data/examples/$(basename "$f")"; done
    printf '%s\n' "$doc/starvane-shell-data/changelog.gz" "$doc/starvane-shell-data/copyright")

root=$E2E_TMP/root
for deb in "$shell_deb" "$tools_deb" "$data_deb"; do dpkg -x "$deb" "$root"; done
zcat "$root/$doc/starvane-shell/changelog.gz" | head -n 1 | grep -q "^starvane-shell ($version) " ||
    e2e_fail "the changelog does not start with this version"

# The desktop entry, its icon and the AppStream metadata.
desktop=$root/usr/share/applications/starvane-shell.desktop
desktop-file-validate "$desktop" || e2e_fail "desktop-file-validate refuses the desktop entry"
for line in "Exec=/usr/games/starvane-shell" "Path=/usr/share/games/starvane-shell/tolvern" \
    "Terminal=true" "Icon=starvane-shell"; do
    grep -qxF -- "$line" "$desktop" || e2e_fail "the desktop entry has no line $line"
done
appstreamcli validate --pedantic --no-net "$root"/usr/share/metainfo/*.xml >"$E2E_TMP/appstream.log" 2>&1 ||
    { cat "$E2E_TMP/appstream.log" >&2; e2e_fail "appstreamcli refuses the metainfo file"; }
sp=$root/usr/bin/shellpack
"$sp" unpack "$source/data/BKGND.SHL" "$E2E_TMP/bkgnd" >/dev/null
python3 "$source/scripts/make-icons.py" "$E2E_TMP/bkgnd" "$E2E_TMP/icons"
for size in 48x48 256x256; do
    cmp -s "$E2E_TMP/icons/$size/starvane-shell.png" "$root/usr/share/icons/hicolor/$size/apps/starvane-shell.png" ||
        e2e_fail "the $size icon is not what scripts/make-icons.py makes of data/BKGND.SHL"
done

# The autopkgtest, against the unpacked packages.
(cd "$copy" && STARVANE_TEST_ROOT=$root debian/tests/smoke) >"$E2E_TMP/smoke.log" 2>&1 ||
    { cat "$E2E_TMP/smoke.log" >&2; e2e_fail "debian/tests/smoke failed"; }
if command -v dosbox >/dev/null && command -v nasm >/dev/null; then
    (cd "$copy" && STARVANE_TEST_ROOT=$root debian/tests/dos-game) >"$E2E_TMP/dos-game.log" 2>&1 ||
        { cat "$E2E_TMP/dos-game.log" >&2; e2e_fail "debian/tests/dos-game failed"; }
fi

# The tools: GNU --version and --help; mkbkgnd remakes the installed
# background from the installed examples (as mkbkgnd(1) shows); a page of
# the installed manual drawn.
examples=$root/$doc/starvane-shell-data/examples
sample=$root/usr/share/games/starvane-shell/tolvern
for tool in shellpack mkbkgnd; do
    "$root/usr/bin/$tool" --version | head -n 1 | grep -qxF "$tool (starvane-shell) $version" ||
        e2e_fail "$tool --version"
    "$root/usr/bin/$tool" --help | grep -q -- --version || e2e_fail "$tool --help does not name --version"
done
"$root/usr/bin/mkbkgnd" "$examples/bkgnd.txt" "$examples/bkgnd.colors" "$E2E_TMP/made" ||
    e2e_fail "mkbkgnd on the installed examples failed"
"$sp" unpack "$sample/BKGND.SHL" "$E2E_TMP/installed-bkgnd" >/dev/null
cmp -s "$E2E_TMP/made" "$E2E_TMP/installed-bkgnd" ||
    e2e_fail "mkbkgnd makes another background of the installed examples"
"$sp" render --background "$sample/BKGND.SHL" "$sample/INSTRUCT.SHL" >"$E2E_TMP/page" ||
    e2e_fail "shellpack render failed"
grep -q "THE STORY OF TOLVERN" "$E2E_TMP/page" || e2e_fail "the rendered page: $(cat "$E2E_TMP/page")"
"$sp" check "$sample" >"$E2E_TMP/check" 2>&1 || e2e_fail "shellpack check on the sample set: $(cat "$E2E_TMP/check")"

installed_play "$root/usr/games/starvane-shell" "$sample"
echo "ok"
