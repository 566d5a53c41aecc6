#!/usr/bin/env bash
# The emulated PC's scripts end a failing step with one sentence that names it
# and why, and exit non-zero (or, where they recover, end 0).
#   winvm_failures.sh [GAUGE_DIR [RESULTS]]
# How long each check took is no part of whether it passed: a loaded machine
# takes longer. The times go to RESULTS/failure_checks.txt, which the Windows
# run's time report lists (time-report.sh, its report made again here); a
# check that hangs is stopped by this test's own limit (CTest's TIMEOUT).
set -u
here="$(cd "$(dirname "$0")" && pwd)"
winvm="$here/../../tools/winvm"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0 failed=0

results=${2:-}
times="$scratch/failure_checks.txt"
: > "$times"

# ends WANT NAME PHRASE COMMAND...: COMMAND fails (WANT "fails") or ends 0
# (WANT "ok"), and says PHRASE. Its time is noted, never judged.
ends() {
    local want=$1 name=$2 phrase=$3
    shift 3
    local start out status took ended
    start=$(date +%s)
    out=$("$@" 2>&1)
    status=$?
    took=$(($(date +%s) - start))
    ended=fails
    [ $status -eq 0 ] && ended=ok
    echo "$took $name" >> "$times"
    if [ $ended = "$want" ] && grep -qF -- "$phrase" <<< "$out"; then
        echo "ok: $name ($took s): $(grep -F -- "$phrase" <<< "$out" | tail -n 1)"
        passed=$((passed + 1))
    else
        echo "FAILED: $name: status $status after $took s; it said:"
        echo "$out" | tail -n 5
        failed=$((failed + 1))
    fi
}
expect() { ends fails "$@"; }
expect_ok() { ends ok "$@"; }

echo "gaugehost.exe batch none.txt" > "$scratch/commands.txt"
touch "$scratch/gaugehost.exe"

expect "no emulator" "no-such-qemu is missing on this machine" \
    env GAUGE_WINVM_QEMU=no-such-qemu "$winvm/build-pc.sh"
expect "mirror unreachable" "could not fetch the i386 packages from http://127.0.0.1:9/debian" \
    env GAUGE_WINVM_CACHE="$scratch/cache" GAUGE_WINVM_MIRROR=http://127.0.0.1:9/debian "$winvm/build-pc.sh"
expect "no commands file" "the commands file $scratch/missing.txt does not exist" \
    "$winvm/run-batch.sh" "$scratch/out" "$scratch/missing.txt" "$scratch/gaugehost.exe"
# The cached PC boots, but cannot finish a Wine session in 4 seconds (a
# restored one might).
expect "time limit" "the PC did not finish within its time limit of 4 s" \
    env GAUGE_WINVM_RESTORE=0 GAUGE_WINVM_LIMIT=4 "$winvm/run-batch.sh" "$scratch/out" "$scratch/commands.txt" "$scratch/gaugehost.exe"


# A damaged saved state: the run boots the PC instead, in one line saying
# why, and its batch still runs. On a copy of the cached PC (its large files
# linked) whose state file is cut short or has bytes changed in its middle.
# (Restoring is asked for, whatever this run's setting.)
pc=$(GAUGE_WINVM_RESTORE=1 "$winvm/build-pc.sh" 2> /dev/null | tail -n 1)
state=$(ls -d "$pc"/state-*/ 2> /dev/null | head -n 1)
state=${state%/}
if [ -f "$state/ready" ]; then
    while read -r damage phrase; do
        copy="$scratch/damaged-$damage/$(basename "$pc")"
        mkdir -p "$copy/$(basename "$state")"
        for f in vmlinuz initrd.gz root.img ready; do ln -s "$pc/$f" "$copy/$f"; done
        ln -s "$state/root.qcow2" "$copy/$(basename "$state")/root.qcow2"
        cp "$state/key" "$state/sum" "$state/ready" "$copy/$(basename "$state")/"
        damaged="$copy/$(basename "$state")/machine.state"
        size=$(stat -c %s "$state/machine.state")
        case $damage in
            cut) head -c $((size / 2)) "$state/machine.state" > "$damaged" ;;
            changed)
                cp "$state/machine.state" "$damaged"
                chmod u+w "$damaged"
                printf 'damaged!' | dd of="$damaged" bs=1 seek=$((size / 2)) conv=notrunc status=none
                ;;
        esac
        expect_ok "a saved state $damage" "booting the PC: its saved state $copy/$(basename "$state") could not be restored: $phrase" \
            env GAUGE_WINVM_RESTORE=1 GAUGE_WINVM_CACHE="$scratch/damaged-$damage" "$winvm/run-batch.sh" "$scratch/out" "$scratch/commands.txt" "$scratch/gaugehost.exe"
        [ -f "$copy/$(basename "$state")/ready" ] && {
            echo "FAILED: the damaged state ($damage) was still ready after the run"
            failed=$((failed + 1))
        }
    done <<'CASES'
cut qemu could not load it
changed its file machine.state is damaged (its checksum is not the one noted when it was saved)
CASES
else
    echo "FAILED: the cached PC $pc has no saved state to damage"
    failed=$((failed + 1))
fi

# Several PCs: a group line of the wrong form is refused before any PC
# starts, and two groups that both write one file fail the run, as they could
# not have run apart (given the built gaugehost.exe and a library).
printf '@group only\ngaugehost.exe batch none.txt\n' > "$scratch/bad-group.txt"
expect "a group line without seconds" "line 1: a group line is \"@group NAME SECONDS\"" \
    "$winvm/run-shards.sh" "$scratch/out" "$scratch/bad-group.txt" "$scratch/gaugehost.exe"
if [ $# -ge 1 ]; then
    mkdir -p "$scratch/shared/out"
    cp "$1/gaugehost.exe" "$1/Varnel_T8_MIX.gau" "$scratch/shared/"
    printf '%s\n' '@group one 1' 'gaugehost.exe render Varnel_T8_MIX.gau --set 0x82=0 -o out/same.bmp' \
        '@group two 1' 'gaugehost.exe render Varnel_T8_MIX.gau --set 0x82=16384 -o out/same.bmp' > "$scratch/clash.txt"
    expect "two PCs writing one file" "two PCs both changed a file, so their groups are not independent: same.bmp (PCs 1 and 2)" \
        env GAUGE_WINVM_PCS=2 "$winvm/run-shards.sh" "$scratch/out" "$scratch/clash.txt" \
        "$scratch/shared/gaugehost.exe" "$scratch/shared/Varnel_T8_MIX.gau" "$scratch/shared/out"
fi

# The times beside the Windows run's, in its time report.
if [ -n "$results" ] && [ -d "$results" ]; then
    cp "$times" "$results/failure_checks.txt"
    [ -f "$results/run-seconds" ] && [ -f "$results/commands.txt" ] &&
        "$here/time-report.sh" "$results" "$results/commands.txt" "$(cat "$results/run-seconds")" > "$results/time-report.txt"
fi
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
