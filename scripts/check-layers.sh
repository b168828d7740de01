#!/usr/bin/env bash
# Checks that the layers only point down: no source file includes a header
# of a layer above its own, only platform/ includes terminal, printing or
# POSIX headers, and only the back ends' users include a back end.
#   shell -> print, present, load, platform
#   print -> present, platform
#   present, load -> platform
# Usage: check-layers.sh [SOURCE_DIR]; exits 1 and names each offence.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

allowed() {
    case $1 in
        shell) echo "shell print present load platform" ;;
        print) echo "print present platform" ;;
        present) echo "present platform" ;;
        load) echo "load platform" ;;
        platform) echo "platform" ;;
    esac
}

system_headers='curses\.h|ncurses|term\.h|cups/|unistd\.h|fcntl\.h|sys/|signal\.h|termios\.h|dlfcn\.h|dirent\.h|poll\.h|pthread\.h|spawn\.h|pwd\.h|langinfo\.h|iconv\.h'

offences=0
for layer in shell print present load platform; do
    while IFS= read -r -d '' file; do
        while IFS=: read -r line text; do
            if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z]+)/ ]]; then
                target=${BASH_REMATCH[1]}
                ok=no
                for a in $(allowed "$layer"); do
                    [ "$a" = "$target" ] && ok=yes
                done
                if [ $ok = no ]; then
                    echo "$file:$line: $layer includes a header of $target, a layer above it"
                    offences=$((offences + 1))
                fi
                if [[ $text =~ \"platform/(term|headless)/ ]] && [[ $file != platform/term/* && $file != platform/headless/* ]]; then
                    echo "$file:$line: only a back end includes a back end's header"
                    offences=$((offences + 1))
                fi
            elif [[ $layer != platform && $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<($system_headers) ]]; then
                echo "$file:$line: only platform/ includes terminal, printing or POSIX headers"
                offences=$((offences + 1))
            fi
        done < <(grep -n '#[[:space:]]*include' "$file" || true)
    done < <(find "$layer" -name '*.cpp' -print0 -o -name '*.h' -print0)
done

if [ $offences -gt 0 ]; then
    echo "$offences include(s) point the wrong way" >&2
    exit 1
fi
echo "layers: every include points down"
