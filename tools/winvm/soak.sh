#!/usr/bin/env bash
# A soak of gaugehost.exe under Wine in the emulated PC, outside the default
# test run: N seeded damaged copies of the three libraries (flipped header
# bits, random section bytes, cut-off ends, overwritten words), each through
# one of inspect, trace, render and click in turn, and REPEATS ordinary command
# lines, each command under its own time limit, all in one PC. Prints how many
# command lines ended with each status, how many crashed (a status above 128)
# and how many hit the limit (124), and exits 1 if any did. Every tenth
# ordinary line is the planted runaway (a routine that loops): it must be
# stopped by gaugehost's watchdog, after its 5 s and within the line's limit,
# and no other ordinary line may have a call stopped (a false stop), which
# the watchdog's readings (N.watchdog) show with their times.
#
#   tools/winvm/soak.sh [N [REPEATS]]       default 1000 damaged copies, 500 repeats
#   GAUGE_SOAK_SEED=S                       the damage's seed (default 20261214)
#   GAUGE_SOAK_KEEP=DIR                     keep every answer in DIR
#   GAUGE_SOAK_LOAD=1                       keep every processor of this machine
#                                           busy beside the PC, as a loaded machine
#
# Needs ./build.sh to have run (dist/, build/).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
source "$here/pc-common.sh"

copies=${1:-1000} repeats=${2:-500} seed=${GAUGE_SOAK_SEED:-20261214}
[[ "$copies" =~ ^[0-9]+$ && "$repeats" =~ ^[0-9]+$ ]] || fail "usage: soak.sh [N [REPEATS]] (whole numbers)"
damager="$top/build/damage-library" fixtures="$top/build/win32/fixtures"
for f in "$top/dist/gaugehost.exe" "$top/dist/Varnel_T8_MIX.gau" "$damager" "$fixtures/misbehaving.gau"; do
    [ -e "$f" ] || fail "$f is missing; run ./build.sh first"
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
libraries=("$top/dist/Ostrin.Lark_Throttle.gau" "$top/dist/Varnel_T8_MIX.gau" "$top/dist/Varnel_T8_FSEL.gau")
cp "$top/dist/gaugehost.exe" "${libraries[@]}" "$fixtures/misbehaving.gau" "$stage/"
# Warm Wine for the whole soak, when the holder is built.
[ -f "$fixtures/desktop_holder.exe" ] && cp "$fixtures/desktop_holder.exe" "$stage/"
mkdir -p "$stage/damaged"
"$damager" "$seed" "$copies" "$stage/damaged" "${libraries[@]}" > "$stage/damage.txt"

commands="$stage/commands.txt"
{
    # Every line may run alongside another ("& "): two at a time, one on each
    # processor of the PC. Pictures are not kept: each render overwrites its own.
    i=0
    while read -r name _; do
        case $((i % 4)) in
            0) echo "& gaugehost.exe inspect $name" ;;
            1) echo "& gaugehost.exe trace $name" ;;
            2) echo "& gaugehost.exe render $name --set 0x82=8192 -o out/${name%.gau}.bmp" ;;
            3) echo "& gaugehost.exe click $name --at 20,30 --at 60,30 --event drag" ;;
        esac
        i=$((i + 1))
    done < "$stage/damage.txt"
    ordinary=(
        "& gaugehost.exe call misbehaving.gau returnsSeven 0"
        "& gaugehost.exe trace Varnel_T8_FSEL.gau"
        "& gaugehost.exe click Ostrin.Lark_Throttle.gau --at 40,60"
        "& gaugehost.exe inspect Varnel_T8_MIX.gau"
        "& gaugehost.exe render Varnel_T8_MIX.gau --set 0x82=8192 -o out/ordinary_RUN.bmp"
    )
    for ((r = 0; r < repeats; ++r)); do
        line="${ordinary[r % ${#ordinary[@]}]}"
        [ $((r % 10)) -eq 9 ] && line="& gaugehost.exe call misbehaving.gau loopsForever 0"
        echo "${line/RUN/$r}"
    done
} > "$commands"
# The damaged copies sit beside the program, as a panel builder's would.
mv "$stage"/damaged/*.gau "$stage/" 2> /dev/null || true
rmdir "$stage/damaged"

lines=$((copies + repeats))
results=${GAUGE_SOAK_KEEP:-$stage/results}
load=()
if [ "${GAUGE_SOAK_LOAD:-}" = 1 ]; then
    for ((c = 0; c < $(nproc); ++c)); do
        (while :; do :; done) &
        load+=($!)
    done
    trap 'kill "${load[@]}" 2> /dev/null; rm -rf "$stage"' EXIT
fi
start=$(date +%s)
GAUGE_WINVM_LIMIT=${GAUGE_WINVM_LIMIT:-$((600 + 20 * lines))} GAUGE_WINVM_COMMAND_LIMIT=${GAUGE_WINVM_COMMAND_LIMIT:-60} \
    "$here/run-batch.sh" "$results" "$commands" "$stage"/*.exe "$stage"/*.gau
seconds=$(($(date +%s) - start))
[ ${#load[@]} -gt 0 ] && kill "${load[@]}" 2> /dev/null

echo "soak: $copies damaged copies (seed $seed) and $repeats ordinary lines, $lines command lines in $seconds s"
declare -A byStatus=()
crashed=0 hung=0 missing=0 falseStops=0 notStopped=0 n=0
while IFS= read -r line; do
    n=$((n + 1))
    if [ ! -f "$results/$n.status" ]; then
        missing=$((missing + 1))
        continue
    fi
    status=$(cat "$results/$n.status")
    kind=ordinary
    [ "$n" -le "$copies" ] && kind=damaged
    [[ "$line" == *loopsForever* ]] && kind=planted
    if [ "$kind" = ordinary ] && [ -s "$results/$n.watchdog" ]; then
        falseStops=$((falseStops + 1))
        echo "soak: line $n had a call stopped as a runaway: $(cat "$results/$n.watchdog")"
    elif [ "$kind" = planted ] && { [ "$status" -ne 1 ] || ! grep -qE ' and ([5-9][0-9]{3}|[0-9]{5,}) ms on the wall' "$results/$n.watchdog" 2> /dev/null; }; then
        notStopped=$((notStopped + 1))
        echo "soak: line $n, the planted runaway, was not stopped after its 5 s (status $status): $(cat "$results/$n.watchdog" 2> /dev/null)"
    fi
    byStatus["$kind $status"]=$((${byStatus["$kind $status"]:-0} + 1))
    if [ "$status" -eq 124 ]; then
        hung=$((hung + 1))
        echo "soak: line $n hit the limit: ${line#& }"
    elif [ "$status" -gt 128 ]; then
        crashed=$((crashed + 1))
        echo "soak: line $n crashed with status $status: ${line#& }"
    fi
done < "$commands"
printf '%s\n' "${!byStatus[@]}" | sort -k1,1 -k2n | while read -r kind status; do
    echo "soak: $kind lines ending with status $status: ${byStatus["$kind $status"]}"
done
echo "soak: $crashed crashed, $hung hit the limit, $missing left no status, $falseStops false stops, $notStopped planted runaways not stopped as they should be"
[ "$crashed" -eq 0 ] && [ "$hung" -eq 0 ] && [ "$missing" -eq 0 ] && [ "$falseStops" -eq 0 ] && [ "$notStopped" -eq 0 ]
