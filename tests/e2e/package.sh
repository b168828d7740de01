#!/usr/bin/env bash
# The Debian package: built by CPack from this build tree, named as Debian
# names packages, section games, dependencies found and libcups2 named, no
# maintainer scripts, exactly the expected files, no lintian error; unpacked
# into a temporary root, its shell runs its sample set there.
# Skips (77) without dpkg-deb, dpkg-shlibdeps or lintian.
# usage: bash package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
. "$source/tests/e2e/lib/tmux.sh"
. "$source/tests/e2e/lib/installed.sh"
e2e_init

cpack --config "$build/CPackConfig.cmake" -B "$E2E_TMP/out" >"$E2E_TMP/cpack.log" 2>&1 ||
    { cat "$E2E_TMP/cpack.log" >&2; e2e_fail "cpack failed"; }
debs=("$E2E_TMP"/out/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || e2e_fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "starvane-shell_${version}_$(dpkg --print-architecture).deb" ] ||
    e2e_fail "package file name $(basename "$deb")"

[ "$(dpkg-deb -f "$deb" Package)" = starvane-shell ] || e2e_fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || e2e_fail "section $(dpkg-deb -f "$deb" Section)"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libcups2 libc6 libncursesw6; do
    [[ ", $depends," == *", $dep"[\ ,]* ]] || e2e_fail "Depends lacks $dep: $depends"
done
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | LC_ALL=C sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || e2e_fail "control archive holds: $control"
if dpkg-deb -c "$deb" | awk '$2 != "root/root"' | grep -q .; then
    e2e_fail "files not owned by root: $(dpkg-deb -c "$deb" | awk '$2 != "root/root"')"
fi

root=$E2E_TMP/root
dpkg-deb -x "$deb" "$root"
[ -z "$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)" ] || e2e_fail "files outside /usr"
installed_check_files "$root/usr" "$source"
zcat "$root/usr/share/doc/starvane-shell/changelog.gz" | head -n 1 | grep -q "^starvane-shell ($version) " ||
    e2e_fail "the changelog does not start with this version"
grep -q "^License: Expat" "$root/usr/share/doc/starvane-shell/copyright" || e2e_fail "copyright names no licence"
desktop=$root/usr/share/applications/starvane-shell.desktop
for line in "Exec=/usr/games/starvane-shell" "Path=/usr/share/games/starvane-shell/tolvern" "Terminal=true"; do
    grep -qxF -- "$line" "$desktop" || e2e_fail "the packaged desktop entry has no line $line"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || e2e_fail "desktop-file-validate refuses the packaged desktop entry"
fi

# lintian: no error; what it warns about is shown.
lintian_out=$(lintian "$deb" 2>/dev/null) || true
if grep -q '^E:' <<<"$lintian_out"; then
    echo "$lintian_out" >&2
    e2e_fail "lintian reports errors"
fi
[ -z "$lintian_out" ] || echo "lintian: $lintian_out"

installed_play "$root/usr/games/starvane-shell" "$root/usr/share/games/starvane-shell/tolvern"
echo "ok"
