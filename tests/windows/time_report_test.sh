#!/usr/bin/env bash
# The Windows run's time report: long readings (thousands of lines and steps)
# never fail it, its lists are the slowest first, a line over 120 s is named,
# and a run that left some readings out is still reported.
set -u
report="$(cd "$(dirname "$0")" && pwd)/time-report.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
check() {  # check WHAT CONDITION...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}

full="$scratch/full"
mkdir -p "$full"
printf 'job-start 7.5\nwarm-start 7.6 18.5\njob-end 300.0\nbooted GAUGE_WINVM_RESTORE=0 asks for it\n' > "$full/pc-times"
{
    echo "# a comment, not a line"
    echo "@display"
    for ((n = 1; n <= 3000; ++n)); do echo "gaugehost.exe inspect copy_$n.gau"; done
} > "$full/commands.txt"
# Line 1234 the slowest (130 s), the rest a second or two.
for ((n = 1; n <= 3000; ++n)); do
    if [ $n -eq 1234 ]; then echo "$n 10.0 140.0"; else echo "$n 10.0 1$((n % 10)).0"; fi
done > "$full/seconds"
# Step 4321 (of session "windows") the slowest, at 99 s.
for ((n = 1; n <= 5000; ++n)); do
    if [ $n -eq 4321 ]; then echo "windows 99000 properties title=Autopilot|file=radio_stack.bmp|size_mm=120,40"
    else echo "session$((n % 7)) $((n * 3)) nudge 0 1"; fi
done > "$full/step_times.txt"
for ((run = 1; run <= 20; ++run)); do
    "$report" "$full" "$full/commands.txt" 321 > "$scratch/out" 2> "$scratch/err" || break
done
check "the report of long readings ends 0, every time (20 runs)" [ "$run" -eq 21 ]
out=$(cat "$scratch/out")
check "the whole run's time" grep -qF "the Windows run took 321 s" <<< "$out"
check "the PC's times" grep -qF "  warm Wine: the server and desktop ready in 10.9 s (at 7.6 s)" <<< "$out"
check "the PC booted, and why" grep -qxF "  the PC: booted (GAUGE_WINVM_RESTORE=0 asks for it), 7.5 s from its kernel's start to the batch" <<< "$out"
check "the batch's time" grep -qxF "  the batch: 292.5 s from its start to its end" <<< "$out"
check "the slowest line first, with its command line" \
    grep -qE '^ +130\.0 +1234  gaugehost\.exe inspect copy_1234\.gau$' <<< "$(sed -n '/slowest command lines/{n;p}' <<< "$out")"
check "ten slowest lines" [ "$(grep -cF '  gaugehost.exe inspect ' <<< "$out")" -eq 10 ]
check "ten slowest steps" [ "$(grep -cE '  (nudge 0 1|properties title=.*)$' <<< "$out")" -eq 10 ]
check "the slowest step first" grep -qxF "   99.0  windows  properties title=Autopilot|file=radio_stack.bmp|size_mm=120,40" \
    <<< "$(sed -n '/slowest steps/,$p' <<< "$out" | grep -F '  windows  ')"
check "the line over 120 s named" grep -qF "the next to split: line 1234 took 130 s (over 120 s)" <<< "$out"
check "no failure checks before they ran" [ "$(grep -cF "failure checks" <<< "$out")" -eq 0 ]
check "nothing on stderr" [ ! -s "$scratch/err" ]

# A run in three PCs: each PC's wall time, groups and start, the first two
# booted (the second of older results, which do not say why), the third
# restored from the saved state.
for k in 1 2 3; do
    mkdir -p "$full/shards/$k"
    echo "4$k.5" > "$full/shards/$k/wall-seconds"
    printf 'windows\nedit-odd\n' > "$full/shards/$k/groups"
done
printf 'job-start 8.1\njob-end 40.0\nbooted the PC has no saved state state-0123\n' > "$full/shards/1/pc-times"
printf 'job-start 8.2\njob-end 40.0\n' > "$full/shards/2/pc-times"
printf 'restored 53.11\njob-start 53.33\nwarm-start 53.34 56.24\njob-end 67.06\nrestore-load 0.8\n' > "$full/shards/3/pc-times"
out=$("$report" "$full" "$full/commands.txt" 99)
check "each PC's wall time and groups" grep -qxF "PC 2: 42.5 s on the wall, its groups: windows edit-odd " <<< "$out"
check "a PC booted, and why" grep -qxF "  the PC: booted (the PC has no saved state state-0123), 8.1 s from its kernel's start to the batch" <<< "$out"
check "a PC booted, of older results" grep -qxF "  the PC: booted, 8.2 s from its kernel's start to the batch" <<< "$out"
check "a PC restored" grep -qxF "  the PC: restored from its saved state, 0.8 s to load it and 0.2 s more to the batch" <<< "$out"
check "the restored PC's batch" grep -qxF "  the batch: 13.7 s from its start to its end" <<< "$out"

# The PC scripts' failure checks, once run: each one's time, the slowest first.
printf '3 no emulator\n412 mirror unreachable\n25 time limit\n' > "$full/failure_checks.txt"
out=$("$report" "$full" "$full/commands.txt" 99)
check "the failure checks, the slowest first" \
    [ "$(sed -n '/failure checks/{n;p;n;p;n;p}' <<< "$out")" = "$(printf '    412  mirror unreachable\n     25  time limit\n      3  no emulator')" ]

part="$scratch/part"
mkdir -p "$part"
echo "gaugehost.exe inspect a.gau" > "$part/commands.txt"
out=$("$report" "$part" "$part/commands.txt" 5 2>&1)
check "a run that left no readings ends 0" [ $? -eq 0 ]
check "and says what it has" grep -qF "no command line took over 120 s" <<< "$out"
exit $failed
