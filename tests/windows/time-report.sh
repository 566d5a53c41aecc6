#!/usr/bin/env bash
# Where a Windows run's time went: the whole run, the PC's own, the slowest
# command lines and the window sessions' slowest steps. A line over 120 s is
# the next to split.
#   time-report.sh RESULTS COMMANDS SECONDS_TAKEN
# RESULTS is the batch's output folder (pc-times, seconds, step_times.txt,
# and failure_checks.txt once winvm_failures.sh has run),
# COMMANDS the command lines as run. Prints the report; a missing or partial
# reading leaves its part out.
# Every list is cut to its first lines by awk, which reads its input to the
# end: `sort | head` under pipefail fails the whole report when head leaves
# before sort has written everything, which a long list makes likely.
set -euo pipefail
results=$1 commands=$2 took=$3
first() { awk -v n="$1" 'NR <= n'; }
echo "the Windows run took $took s (the PC's build included when it was new)"
# pc_times FILE: how the PC started (restored from its saved state or booted,
# and why it booted), warm Wine's starts and the batch, from one PC's times.
# The host's lines (restore-load, booted) come after the PC's own.
pc_times() {
    awk '$1 == "restored" { restored = $2 }
         $1 == "restore-load" { load = $2 }
         $1 == "booted" { $1 = ""; why = " (" substr($0, 2) ")" }
         $1 == "job-start" { start = $2 }
         $1 == "warm-start" { warm[++warms] = sprintf("  warm Wine: the server and desktop ready in %.1f s (at %.1f s)", $3 - $2, $2) }
         $1 == "job-end" { end = $2; ended = 1 }
         END {
             if (start != "" && restored != "")
                 printf "  the PC: restored from its saved state, %s s to load it and %.1f s more to the batch\n", load == "" ? "?" : load, start - restored
             else if (start != "")
                 printf "  the PC: booted%s, %.1f s from its kernel'"'"'s start to the batch\n", why, start
             for (i = 1; i <= warms; ++i) print warm[i]
             if (ended) printf "  the batch: %.1f s from its start to its end\n", end - start
         }' "$1"
}
# A run in several PCs (tools/winvm/run-shards.sh): each PC's groups and times.
for shard in "$results"/shards/*/; do
    [ -d "$shard" ] || continue
    k=$(basename "$shard")
    echo "PC $k: $(cat "$shard/wall-seconds" 2> /dev/null || echo '?') s on the wall, its groups: $(tr '\n' ' ' < "$shard/groups" 2> /dev/null)"
    [ -f "$shard/pc-times" ] && pc_times "$shard/pc-times"
done
[ -f "$results/pc-times" ] && pc_times "$results/pc-times"
lines=
if [ -f "$results/seconds" ]; then
    lines=$(grep -v -e '^#' -e '^$' -e '^@' "$commands" | awk 'NR == FNR { line[FNR] = $0; next }
        { printf "%7.1f  %3d  %s\n", $3 - $2, $1, line[$1] }' - "$results/seconds" | sort -rn)
    echo "the 10 slowest command lines (seconds, line, command line):"
    first 10 <<< "$lines"
fi
if [ -f "$results/step_times.txt" ]; then
    echo "the window sessions (seconds of steps noted) and their 10 slowest steps (seconds, session, step):"
    awk '{ t[$1] += $2 } END { for (s in t) printf "%7.1f  %s\n", t[s] / 1000, s }' "$results/step_times.txt" | sort -rn
    awk '{ ms = $2; $2 = ""; printf "%7.1f  %s\n", ms / 1000, $0 }' "$results/step_times.txt" | sort -rn | first 10
fi
# The PC scripts' failure checks (winvm_failures.sh), run after the batch: "SECONDS CHECK" each.
if [ -f "$results/failure_checks.txt" ]; then
    echo "the PC scripts' failure checks (seconds, check), the slowest first:"
    sort -rn "$results/failure_checks.txt" | awk '{ s = $1; sub(/^[^ ]+ /, ""); printf "%7d  %s\n", s, $0 }'
fi
awk '$1 > 120 { printf "the next to split: line %d took %.0f s (over 120 s)\n", $2, $1; over = 1 }
     END { if (!over) print "no command line took over 120 s" }' <<< "$lines"
