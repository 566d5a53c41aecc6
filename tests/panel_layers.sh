#!/bin/bash
# The layering of panel/: each folder includes only its own folder and the
# folders below it in ORDER, and no files include one another round in a loop
# (a NAME.h and its NAME.cpp count as one, since the .cpp is what the header
# promises). Fails with a sentence naming the file and the include.
#
# Usage: panel_layers.sh [PANEL_DIR]   (the source tree's panel/ by default)
set -u

# Bottom first: a folder may include its own files and those of the folders
# before it, never one after it.
ORDER="basics still config edit make check run session"

panel=${1:-$(dirname "$0")/../panel}
if [ ! -d "$panel" ]; then
    echo "panel_layers.sh: $panel is no folder" >&2
    exit 2
fi
cd "$panel" || exit 2

find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort |
    while IFS= read -r f; do
        echo "$f 0 -"
        grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"panel/' "$f" |
            sed -E "s|^([0-9]+):.*\"panel/([^\"]*)\".*|$f \1 \2|"
    done |
    awk -v order="$ORDER" '
    function unit(path) { sub(/\.(h|cpp)$/, "", path); return path }
    function folder(path) { return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : "" }
    BEGIN {
        n = split(order, names, " ")
        for (i = 1; i <= n; ++i) rank[names[i]] = i
        bad = 0
    }
    {
        file = $1; line = $2; inc = $3
        from = folder(file); to = folder(inc)
        if (inc == "-") {
            if (!(from in rank)) {
                print "panel/" file " is in no folder of the order (" order "); move it into the folder of its job"
                bad = 1
            }
            next
        }
        if (!(from in rank)) next
        where = "panel/" file " (line " line ") includes panel/" inc
        if (!(to in rank)) {
            print where ", which is in no folder of the order (" order ")"
            bad = 1; next
        }
        if ((getline probe < inc) < 0) {
            print where ", which does not exist"
            bad = 1; next
        }
        close(inc)
        if (rank[to] > rank[from]) {
            print where ", but " to "/ is above " from "/ (bottom first: " order ")"
            bad = 1
        }
        u = unit(file); v = unit(inc)
        if (u != v && !((u, v) in edge)) {
            edge[u, v] = where
            out[u] = out[u] " " v
            nodes[u] = 1; nodes[v] = 1
        }
    }
    # Depth first from every unit; a unit met again while still on the path
    # closes a loop, told from the include that closes it.
    function visit(u,    list, k, i, v, p) {
        state[u] = 1
        stack[++depth] = u
        k = split(out[u], list, " ")
        for (i = 1; i <= k; ++i) {
            v = list[i]
            if (state[v] == 1) {
                p = v
                for (j = depth; j >= 1 && stack[j] != v; --j) p = stack[j] " -> " p
                p = v " -> " p
                print edge[u, v] ", which closes a loop of includes: " p
                bad = 1
            } else if (!state[v]) {
                visit(v)
            }
        }
        --depth
        state[u] = 2
    }
    END {
        depth = 0
        for (u in nodes) if (!state[u]) visit(u)
        exit bad
    }'
