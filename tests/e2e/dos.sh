#!/usr/bin/env bash
# DOS programs handed to a DOS emulator, in a real terminal (tmux) with the
# real dosbox: the game and the end screen run on drive C: (the data
# directory, whose path holds a blank) with the exact command tail; what
# DOS cannot carry whole is refused before any emulator starts; no
# emulator; STARVANE_DOS_EMULATOR naming another program; a Windows program.
# usage: bash dos.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$source/tests/e2e/lib/tmux.sh"

start=$build/starvane-shell
for tool in nasm dosbox; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
e2e_init

# The data directory, with a DOS program that writes its command tail to
# ARGS.TXT as both the game and the end screen.
work="$E2E_TMP/data dir"
mkdir -p "$work"
cp "$source"/data/*.SHL "$work/"
nasm -f bin -o "$E2E_TMP/ARGS.EXE" "$source/tests/e2e/fixtures/dos/args.asm"
[ "$(head -c 2 "$E2E_TMP/ARGS.EXE")" = MZ ] || e2e_fail "the test program is not an MZ executable"
cp "$E2E_TMP/ARGS.EXE" "$work/TOLVERN.EXE"
cp "$E2E_TMP/ARGS.EXE" "$work/LOADSCN.EXE"

# A home of its own: the emulator reads its configuration from there (the
# shell adds none), quiet and fast for the test, and ~/.dosbox is not touched.
home=$E2E_TMP/home
mkdir -p "$home"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
conf=$(HOME=$home timeout 20 dosbox -printconf 2>/dev/null | tail -n 1)
case $conf in "$home"/*) ;; *) e2e_fail "dosbox names no configuration file in the test home: $conf" ;; esac
mkdir -p "$(dirname "$conf")"
printf '[cpu]\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n' > "$conf"

# A stand-in emulator that records its arguments and exits with status 7.
record=$E2E_TMP/emulator-argv
emulator=$E2E_TMP/bin/fake-emulator
mkdir -p "$E2E_TMP/bin"
printf '#!/bin/sh\nfor a in "$0" "$@"; do printf "%%s\\n" "$a"; done > %q\nexit 7\n' "$record" > "$emulator"
chmod 755 "$emulator"

err=$E2E_TMP/stderr
# run_shell [VAR=VALUE...] -- [ARG...]: the shell at the menu, its standard
# error in $err.
run_shell()
{
    local envs=()
    while [ "$1" != -- ]; do envs+=("$1"); shift; done
    shift
    rm -f "$err" "$record" "$work/ARGS.TXT"
    e2e_start "$work" env HOME="$home" "${envs[@]}" /bin/sh -c 'exec "$@" 2> "$0"' "$err" "$start" "$@"
    e2e_wait_for "[ESC] to Quit"
}

# Status, stdout message and stderr line of a hand-off that failed: no
# emulator started (the stand-in records nothing, no tail written).
expect_refused()
{
    local what=$1 note=$2 status
    status=$(e2e_status 10) || exit 1
    [ "$status" = 1 ] || e2e_fail "$what: status $status, not 1"
    e2e_wait_for "SHELL ERROR : Couldn't find executable TOLVERN.EXE." 5
    [ "$(cat "$err")" = "$note" ] || e2e_fail "$what: standard error holds
$(cat "$err")
instead of
$note"
    [ ! -e "$record" ] || e2e_fail "$what: an emulator was started: $(cat "$record")"
    [ ! -e "$work/ARGS.TXT" ] || e2e_fail "$what: the DOS program ran"
}

expect_tail()
{
    local what=$1 want=$2 status
    status=$(e2e_status 30) || exit 1
    [ "$status" = 0 ] || e2e_fail "$what: status $status, not 0: $(cat "$err")"
    [ -e "$work/ARGS.TXT" ] || e2e_fail "$what: the DOS program wrote no ARGS.TXT on drive C:"
    [ "$(cat "$work/ARGS.TXT")" = "$want" ] || e2e_fail "$what: the DOS program got the tail
<$(cat "$work/ARGS.TXT")>
instead of
<$want>"
}

# --- The real emulator --------------------------------------------------------
# Key 5: the game gets the shell's arguments, then its three switches.
run_shell -- alpha B-2 '/x=y;z'
e2e_keys 5
expect_tail "key 5" " alpha B-2 /x=y;z /DETOUR /NOJOYS /NODR"
e2e_clean_terminal "after the emulator"

# ESC at the menu: the end screen gets its two file names and nothing else.
run_shell -- alpha
e2e_keys Escape
expect_tail "ESC" " LAST.SHL ENDSCN.SCN"

# The longest tail DOS takes, 126 characters, arrives whole.
long=$(printf 'L%.0s' $(seq 103))
run_shell -- "$long"
e2e_keys 5
expect_tail "126 characters" " $long /DETOUR /NOJOYS /NODR"

# --- Refusals -----------------------------------------------------------------
# Each before any emulator starts: the stand-in is the emulator here.  The
# game's switches count: "first" and 104 characters leave no room for them.
dos="starvane-shell: TOLVERN.EXE is a DOS program:"
shell_acts="which the emulator's command shell would act on"
while IFS='#' read -r what arg reason; do
    [ "$what" = too-long ] && arg="${long}L"
    run_shell STARVANE_DOS_EMULATOR="$emulator" -- first "$arg"
    e2e_keys 5
    expect_refused "$what" "$dos argument $reason"
done <<CASES
too-long##4 ("/NOJOYS") does not fit: the command line would be 133 characters long, and DOS takes at most 126
blank#a b#2 ("a b") holds a blank, which DOS would read as two arguments
empty##2 is empty, which DOS cannot pass
pipe#x|more#2 ("x|more") holds |, $shell_acts
redirect#>NUL#2 (">NUL") holds >, $shell_acts
variable#%PATH%#2 ("%PATH%") holds %, $shell_acts
non-ASCII#café#2 ("caf\\xc3\\xa9") holds a byte outside printable ASCII
CASES

# A directory the emulator's mount command cannot take.
odd="$E2E_TMP/100%"
mkdir -p "$odd"
cp "$work"/*.SHL "$work/TOLVERN.EXE" "$odd/"
rm -f "$err" "$record"
e2e_start "$odd" env HOME="$home" STARVANE_DOS_EMULATOR="$emulator" sh -c 'exec "$@" 2> "$0"' "$err" "$start"
e2e_wait_for "[ESC] to Quit"
e2e_keys 5
expect_refused "directory" "$dos the current directory \"$odd\" holds %, which the emulator's mount command cannot take"

# No emulator on PATH.
mkdir -p "$E2E_TMP/empty"
run_shell PATH="$E2E_TMP/empty" --
e2e_keys 5
expect_refused "no emulator" "$dos install dosbox or set STARVANE_DOS_EMULATOR"

# A Windows program behind its "MZ" header is not one for DOS.
cp "$work/TOLVERN.EXE" "$E2E_TMP/TOLVERN.DOS"
{ printf 'MZ'; head -c 58 /dev/zero; printf '\100\0\0\0PE\0\0'; head -c 64 /dev/zero; } > "$work/TOLVERN.EXE"
run_shell STARVANE_DOS_EMULATOR="$emulator" --
e2e_keys 5
expect_refused "PE" "starvane-shell: cannot start $work/TOLVERN.EXE: a Windows program (\"PE\" format), not a DOS program"
cp "$E2E_TMP/TOLVERN.DOS" "$work/TOLVERN.EXE"

# --- STARVANE_DOS_EMULATOR -----------------------------------------------------
# Named on PATH: it gets exactly the mount, drive, program and exit commands,
# and the caller gets its exit status.
run_shell PATH="$E2E_TMP/bin:$PATH" STARVANE_DOS_EMULATOR=fake-emulator -- one
e2e_keys 5
status=$(e2e_status 10) || exit 1
[ "$status" = 7 ] || e2e_fail "stand-in emulator: status $status, not its 7"
want="$emulator
-c
mount c \"$work\"
-c
c:
-c
TOLVERN.EXE one /DETOUR /NOJOYS /NODR
-c
exit"
[ "$(cat "$record")" = "$want" ] || e2e_fail "the stand-in emulator got
$(cat "$record")
instead of
$want"

echo "dos: all checks passed"
