#!/usr/bin/env bash
# "/VER" and "/?" through the built program: exact bytes on standard
# output, status 0, and no terminal needed (stdin and stdout are not ttys).
set -euo pipefail
build=$(cd "$1" && pwd)
start="$build/starvane-shell"

banner=$'Starvane Text Shell Program\nCopyright (c) Quillmor Publishing\nMenu, manual and order form for Tolvern\n\n'
expect_version="${banner}Version 1.03 [QA 0]"$'\n'
expect_help="${banner}/VER - for version number"$'\n'"/?   - this help"$'\n'"START arg1..argn - passes parameters to game"$'\n'

check() {
    local want=$1; shift
    local got status
    got=$("$start" "$@" </dev/null | od -An -c)
    status=${PIPESTATUS[0]}
    if [ "$got" != "$(printf '%s' "$want" | od -An -c)" ]; then
        echo "starvane-shell $*: unexpected output:"; "$start" "$@" </dev/null | od -c; exit 1
    fi
    [ "$status" -eq 0 ] || { echo "starvane-shell $*: status $status"; exit 1; }
}

check "$expect_version" /VER
check "$expect_version" /ver extra words
check "$expect_help" '/?'

# Text that cannot be written (a full device, a closed standard output):
# status 1 and one line on stderr saying why.
for sw in /VER '/?'; do
    for where in full closed; do
        set +e
        if [ "$where" = full ]; then
            err=$("$start" "$sw" </dev/null 2>&1 >/dev/full)
        else
            err=$("$start" "$sw" </dev/null 2>&1 >&-)
        fi
        status=$?
        set -e
        [ "$status" -eq 1 ] || { echo "starvane-shell $sw, stdout $where: status $status"; exit 1; }
        [ -n "$err" ] && [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] ||
            { echo "starvane-shell $sw, stdout $where: expected one line on stderr, got: $err"; exit 1; }
    done
done

# Without a controlling terminal the normal start cannot show anything: a
# one-line error on stderr and status 1.
if command -v setsid >/dev/null; then
    empty=$(mktemp -d)
    trap 'rm -rf "$empty"' EXIT
    set +e
    err=$(cd "$empty" && env -u STARVANE_DATA_DIR setsid -w "$start" </dev/null 2>&1 >/dev/null)
    status=$?
    set -e
    [ "$status" -eq 1 ] || { echo "no terminal: status $status"; exit 1; }
    [ -n "$err" ] && [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || { echo "no terminal: expected one line, got: $err"; exit 1; }
fi
echo "ok"
