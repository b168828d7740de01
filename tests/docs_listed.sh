#!/usr/bin/env bash
# docs/QUIRKS.md and docs/DEVIATIONS.md agree with the code:
# - every FAITHFUL(key) comment has an entry "### key" in QUIRKS.md whose
#   Site line names its file, and every such entry names a file holding it;
# - every file holding a DEVIATION comment is a Site in DEVIATIONS.md, and
#   every Site there holds one;
# - every test a Test line names exists.
# Usage: docs_listed.sh [SOURCE_DIR]; names each disagreement and exits 1.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
code_dirs=(platform present print load shell tools)
problems=0
problem() { echo "$*"; problems=$((problems + 1)); }

# "SITE<tab>key<tab>path" and "TEST<tab>key<tab>name" for each entry.
entries() {
    awk '
        /^### / { key = substr($0, 5); mode = ""; next }
        /^$/ { mode = ""; next }
        {
            line = $0
            if (line ~ /^Site:/) mode = "SITE"
            while (line != "") {
                t = index(line, "Test:")
                b = index(line, "`")
                if (mode == "" || b == 0) break
                if (t > 0 && t < b) { mode = "TEST"; line = substr(line, t + 5); continue }
                rest = substr(line, b + 1)
                e = index(rest, "`")
                if (e == 0) break
                print mode "\t" key "\t" substr(rest, 1, e - 1)
                line = substr(rest, e + 1)
            }
        }' "$1"
}

quirks=$(entries docs/QUIRKS.md)
deviations=$(entries docs/DEVIATIONS.md)

# FAITHFUL comments against QUIRKS.md.
while IFS=: read -r file _ text; do
    [ -n "$file" ] || continue
    if [[ $text =~ FAITHFUL\(([a-z0-9-]+)\) ]]; then
        key=${BASH_REMATCH[1]}
        grep -qxF "SITE"$'\t'"$key"$'\t'"$file" <<<"$quirks" ||
            problem "$file: FAITHFUL($key) is not listed in docs/QUIRKS.md with this file"
    else
        problem "$file: a FAITHFUL comment without its key: $text"
    fi
done < <(grep -rnE 'FAITHFUL' --include='*.cpp' --include='*.h' "${code_dirs[@]}" || true)

while IFS=$'\t' read -r _ key file; do
    [ -n "$key" ] || continue
    grep -qF "FAITHFUL($key):" "$file" 2>/dev/null ||
        problem "docs/QUIRKS.md: $key names $file, which has no FAITHFUL($key) comment"
done < <(grep '^SITE' <<<"$quirks" || true)

# DEVIATION comments against DEVIATIONS.md, file by file.
while read -r file; do
    [ -n "$file" ] || continue
    grep -qE "^SITE"$'\t'".*"$'\t'"$file\$" <<<"$deviations" ||
        problem "$file: holds a DEVIATION comment but is no Site in docs/DEVIATIONS.md"
done < <(grep -rlE 'DEVIATION:' --include='*.cpp' --include='*.h' "${code_dirs[@]}" | sort -u || true)

while IFS=$'\t' read -r _ _ file; do
    [ -n "$file" ] || continue
    grep -qF "DEVIATION:" "$file" 2>/dev/null ||
        problem "docs/DEVIATIONS.md: $file holds no DEVIATION comment"
done < <(grep '^SITE' <<<"$deviations" || true)

# The tests named exist.
while IFS=$'\t' read -r _ key name; do
    [ -n "$name" ] || continue
    if [[ $name == */* ]]; then
        [ -f "$name" ] || problem "$key: no test file $name"
    elif [[ $name =~ ^([A-Za-z0-9_]+)\.([A-Za-z0-9_]+)$ ]]; then
        grep -rqE "TEST(_F|_P)?\(${BASH_REMATCH[1]}, ${BASH_REMATCH[2]}\)" tests ||
            problem "$key: no test $name"
    else
        problem "$key: cannot read the test name $name"
    fi
done < <(grep -h '^TEST' <<<"$quirks"$'\n'"$deviations" || true)

if [ "$problems" -gt 0 ]; then
    echo "$problems disagreement(s) between the code and docs/QUIRKS.md or docs/DEVIATIONS.md"
    exit 1
fi
echo "docs/QUIRKS.md and docs/DEVIATIONS.md agree with the code"
