# Checks of an installed tree, shared by install.sh and package.sh; sourced
# after tmux.sh and e2e_init.
#
#   installed_expected SOURCE_DIR    the files a tree must hold, relative to
#                                    its prefix, sorted
#   installed_check_files ROOT SOURCE_DIR
#                                    ROOT holds exactly those files, the
#                                    stand-ins are executable, the data files
#                                    are the source tree's
#   installed_play PROGRAM SAMPLE_DIR
#                                    in tmux, with STARVANE_DATA_DIR: the menu
#                                    shows, choice 5 starts the sample set's
#                                    game stand-in with the right arguments

installed_expected()
{
    local source=$1 name
    {
        printf '%s\n' \
            bin/mkbkgnd bin/shellpack games/starvane-shell \
            share/applications/starvane-shell.desktop \
            share/icons/hicolor/48x48/apps/starvane-shell.png \
            share/icons/hicolor/256x256/apps/starvane-shell.png \
            share/metainfo/org.example.starvane_shell.metainfo.xml \
            share/doc/starvane-shell/LICENSE share/doc/starvane-shell/README.md \
            share/doc/starvane-shell/QUIRKS.md share/doc/starvane-shell/DEVIATIONS.md \
            share/doc/starvane-shell-tools/AUTHORING.md \
            share/man/man1/mkbkgnd.1 share/man/man1/shellpack.1 \
            share/man/man6/starvane-shell.6
        for name in BKGND.SHL MENU.SHL PRODUCTS.SHL INSTRUCT.SHL QUICK.SHL ORDER.SHL TOLVERN.EXE LOADSCN.EXE; do
            echo "share/games/starvane-shell/tolvern/$name"
        done
        for name in "$source"/data/src/*; do
            echo "share/doc/starvane-shell-data/examples/$(basename "$name")"
        done
    } | LC_ALL=C sort
}

installed_check_files()
{
    local root=$1 source=$2 got want name
    got=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
    want=$(installed_expected "$source")
    if [ "$got" != "$want" ]; then
        diff <(echo "$want") <(echo "$got") >&2 || true
        e2e_fail "the installed files differ from the expected list (< expected, > installed)"
    fi
    for name in TOLVERN.EXE LOADSCN.EXE; do
        [ -x "$root/share/games/starvane-shell/tolvern/$name" ] || e2e_fail "$name is not executable"
    done
    for name in BKGND.SHL MENU.SHL PRODUCTS.SHL INSTRUCT.SHL QUICK.SHL ORDER.SHL TOLVERN.EXE LOADSCN.EXE; do
        cmp -s "$source/data/$name" "$root/share/games/starvane-shell/tolvern/$name" ||
            e2e_fail "installed $name differs from data/$name"
    done
}

installed_play()
{
    local program=$1 sample=$2 real got want status
    real=$(cd "$sample" && pwd -P)
    # Started from elsewhere: only STARVANE_DATA_DIR leads to the data set.
    e2e_start "$E2E_TMP" env STARVANE_DATA_DIR="$sample" "$program" "one" "two words"
    e2e_wait_for "Press number to select"
    e2e_keys 5
    e2e_wait_for "TOLVERN.EXE stand-in"
    want="argc=6
argv[0]=<$real/TOLVERN.EXE>
argv[1]=<one>
argv[2]=<two words>
argv[3]=</DETOUR>
argv[4]=</NOJOYS>
argv[5]=</NODR>"
    # -J joins a long path that the pane wrapped.
    got=$(e2e_tmux capture-pane -p -J -t e2e | grep -E '^argc=|^argv\[')
    [ "$got" = "$want" ] || e2e_fail "the game stand-in got:
$got
expected:
$want"
    e2e_keys Enter
    status=$(e2e_status) || exit 1
    [ "$status" = 0 ] || e2e_fail "the game stand-in ended with status $status"
}
