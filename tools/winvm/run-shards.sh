#!/usr/bin/env bash
# Runs a batch of Windows command lines in several emulated PCs at once and
# puts their answers together as one PC running them all would leave them.
#
#   tools/winvm/run-shards.sh OUTDIR COMMANDS FILE...
#   tools/winvm/run-shards.sh --plan COMMANDS    # which PC runs which groups
#
# COMMANDS is a batch as run-batch.sh reads it, in groups: a line
# "@group NAME SECONDS" starts a group of lines that must run in one PC, in
# their order (an edit, then a check of the edited file), and says about how
# long they take; a name given again goes on with that group (its seconds
# added). Lines before the first group are a group of their own. The
# groups are dealt to the PCs longest first, each to the PC with the least
# work so far; every PC runs its lines in the batch's order, and a line keeps
# its number, so OUTDIR holds N.stdout, N.stderr and N.status for every line
# N as from one PC. A line "@pieces FILE..." names the files in out/ that
# lines append to: they are put together in the lines' order. Every other
# file the lines wrote comes back as it was left; a file that two PCs both
# changed is a failure (their groups were not independent). Each PC's own
# logs and times are in OUTDIR/shards/K/.
#   GAUGE_WINVM_PCS=N   the number of PCs (default: a quarter of this
#                       machine's processors, at most one per 1.5 GB of free
#                       memory and one per group, and at least one)
# The settings of run-batch.sh hold for each PC.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/pc-common.sh"

plan=
if [ "${1:-}" = --plan ]; then
    [ $# -eq 2 ] || fail "usage: run-shards.sh --plan COMMANDS"
    plan=1 out= commands=$2
    shift 2
else
    [ $# -ge 3 ] || fail "usage: run-shards.sh OUTDIR COMMANDS FILE..."
    out=$1 commands=$2
    shift 2
fi
[ -f "$commands" ] || fail "the commands file $commands does not exist"
staged_out=
for f in "$@"; do
    [ -e "$f" ] || fail "the batch file $f does not exist"
    [ -d "$f" ] && [ "$(basename "$f")" = out ] && staged_out=$f
done

# The groups: for each command line its group, and each group's seconds.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v groups="$work/groups" -v lines="$work/lines" '
    /^@group / {
        if (NF != 3 || $3 !~ /^[0-9]+$/) { print "line " NR ": a group line is \"@group NAME SECONDS\"" > "/dev/stderr"; exit 1 }
        if (!($2 in seconds)) order[++count] = $2
        seconds[$2] += $3; group = $2; next
    }
    /^$/ || /^#/ || /^@/ { next }
    { if (group == "") { group = "first"; order[++count] = group; seconds[group] = 0 }
      print ++n, group > lines }
    END { for (i = 1; i <= count; ++i) print order[i], seconds[order[i]] > groups }' "$commands" 2> "$work/error" ||
    fail "the commands file $commands: $(cat "$work/error")"
[ -s "$work/lines" ] || fail "the commands file $commands holds no command line"

group_count=$(wc -l < "$work/groups")
pcs=${GAUGE_WINVM_PCS:-}
if [ -z "$pcs" ]; then
    free_mb=$(awk '$1 == "MemAvailable:" { print int($2 / 1024) }' /proc/meminfo)
    pcs=$(( ($(nproc) + 2) / 4 ))
    [ $(( free_mb / 1500 )) -lt "$pcs" ] && pcs=$(( free_mb / 1500 ))
    [ "$pcs" -lt 1 ] && pcs=1
fi
[[ "$pcs" =~ ^[1-9][0-9]*$ ]] || fail "GAUGE_WINVM_PCS must be a whole number of PCs, at least 1"
[ "$pcs" -gt "$group_count" ] && pcs=$group_count

# Longest first, each to the least loaded PC (the first of equals).
sort -k2,2nr -k1,1 "$work/groups" | awk -v pcs="$pcs" '
    { best = 1; for (k = 2; k <= pcs; ++k) if (load[k] < load[best]) best = k
      load[best] += $2; print $1, best }' > "$work/dealt"

# Each PC's batch: its lines, "@skip" for the others' lines, and the display
# started only where one of its own lines follows.
for ((k = 1; k <= pcs; ++k)); do
    awk -v k="$k" 'FILENAME == ARGV[1] { pc[$1] = $2; next }
        FILENAME == ARGV[2] { mine[$1] = (pc[$2] == k); if (mine[$1]) last = $1; next }
        /^@group / { print "# " $0; next }
        /^@display$/ { if (n < last) print; next }
        /^$/ || /^#/ || /^@/ { print; next }
        { ++n; print (mine[n] ? $0 : "@skip") }' "$work/dealt" "$work/lines" "$commands" > "$work/commands.$k"
done

if [ -n "$plan" ]; then
    for ((k = 1; k <= pcs; ++k)); do
        awk -v k="$k" 'FILENAME == ARGV[1] { s[$1] = $2; next }
            $2 == k { names = names " " $1; total += s[$1] }
            END { printf "PC %d (about %d s):%s\n", k, total, names }' "$work/groups" "$work/dealt"
    done
    exit 0
fi

# The PC is built once, before the PCs start (each would otherwise wait for it).
pc=$("$here/build-pc.sh" | tail -n 1)
[ -f "$pc/ready" ] || fail "the emulated PC could not be built"
step "running the batch in $pcs PCs at once"
for ((k = 1; k <= pcs; ++k)); do
    {
        start=$(date +%s.%N)
        status=0
        "$here/run-batch.sh" "$work/out.$k" "$work/commands.$k" "$@" > "$work/log.$k" 2>&1 || status=$?
        echo "$status $start $(date +%s.%N)" > "$work/ended.$k"
    } &
done
wait

# Put together: each PC's own files to shards/K, the lines' files from the PC
# that ran them, the pieces in the lines' order, the rest as it was left.
rm -rf "$out"
mkdir -p "$out/shards"
failed=
own="console.log job.log job-status pc-times holder.log xvfb.log seconds"
for ((k = 1; k <= pcs; ++k)); do
    shard="$out/shards/$k"
    mkdir -p "$shard"
    read -r status start end < "$work/ended.$k"
    awk -v s="$start" -v e="$end" '{ printf "%.1f\n", e - s }' <<< "" > "$shard/wall-seconds"
    cp "$work/commands.$k" "$shard/commands.txt"
    cp "$work/log.$k" "$shard/run.log"
    awk -v k="$k" '$2 == k { print $1 }' "$work/dealt" > "$shard/groups"
    if [ "$status" -ne 0 ] || [ ! -d "$work/out.$k" ]; then
        failed="$failed PC $k (status $status: $(tail -n 1 "$work/log.$k"));"
        continue
    fi
    for f in $own; do
        [ -f "$work/out.$k/$f" ] && mv "$work/out.$k/$f" "$shard/$f"
    done
    [ -f "$shard/seconds" ] && cat "$shard/seconds" >> "$work/seconds"
    if [ -d "$work/out.$k/pieces" ]; then
        mkdir -p "$work/pieces"
        mv "$work/out.$k/pieces"/* "$work/pieces/" 2> /dev/null || true
        rmdir "$work/out.$k/pieces"
    fi
done
if [ -n "$failed" ]; then
    fail "the batch did not finish in every PC:$failed their logs are in $out/shards"
fi
[ -f "$work/seconds" ] && sort -n "$work/seconds" > "$out/seconds"
# Pieces N.FILE, in N's order, onto FILE.
if [ -d "$work/pieces" ]; then
    (cd "$work/pieces" && ls) | sort -t. -k1,1n | while IFS= read -r p; do
        cat "$work/pieces/$p" >> "$out/${p#*.}"
    done
fi
# Every other file: as the one PC that changed it left it, else as staged.
conflicts=
for ((k = 1; k <= pcs; ++k)); do
    (cd "$work/out.$k" && find . -type f | sed 's|^\./||') | while IFS= read -r f; do
        from="$work/out.$k/$f"
        if [ -n "$staged_out" ] && [ -f "$staged_out/$f" ] && cmp -s "$from" "$staged_out/$f"; then
            [ -e "$out/$f" ] || { mkdir -p "$(dirname "$out/$f")"; cp -p "$from" "$out/$f"; }
            continue
        fi
        if [ -f "$work/changed/$f" ]; then
            echo "$f (PCs $(cat "$work/changed/$f") and $k)" >> "$work/conflicts"
            continue
        fi
        mkdir -p "$(dirname "$work/changed/$f")" "$(dirname "$out/$f")"
        echo "$k" > "$work/changed/$f"
        rm -f "$out/$f"  # another PC's copy as staged, perhaps read-only
        cp -p "$from" "$out/$f"
    done
done
[ -f "$work/conflicts" ] && conflicts=$(tr '\n' ';' < "$work/conflicts")
[ -z "$conflicts" ] || fail "two PCs both changed a file, so their groups are not independent: $conflicts"
exit 0
