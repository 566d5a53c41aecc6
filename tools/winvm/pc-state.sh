# Sourced by pc-run.sh: the machine that every run of the PC is (booted or
# restored, the same devices in the same order), and the PC's saved state,
# from which runs start instead of booting.
#   GAUGE_WINVM_RESTORE=0   every run boots the PC, and no state is made
#
# The state is made once beside the PC (ensure_state, from build-pc.sh): the
# PC boots with gauge.save, its init (guest-init.sh) starts Wine's server and
# Wine once and waits on the second serial port, and qemu saves it there
# (stopped, then its migration stream to a file) with a blank batch disk of
# state_disk_mb in place, never mounted. Its folder state-KEY holds
# machine.state (the stream), root.qcow2 (the root disk's writes until then,
# over ../root.img; never written again), sum (the stream's checksum), ready.
# KEY covers the PC's own key, qemu's version and this script and pc-run.sh,
# which make it and must give the restored PC the machine it was saved from.
# A restore (restore_pc) gives the run a thin overlay of its own over
# root.qcow2, so that runs never disturb one another and any number of them
# restore one state at once, and a batch disk of the size the saved kernel
# knows; once qemu has loaded the stream, the PC goes on with "go SECONDS"
# on the second serial port.
state_disk_mb=4096
state_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# pc_machine PC [KERNEL_WORD]: sets machine_args, qemu's arguments up to the
# disks and serial ports, the same for every run of the PC.
pc_machine() {
    local pc=$1 word=${2:-}
    machine_args=(-accel tcg)
    if [ -n "${GAUGE_WINVM_ICOUNT_SHIFT:-}" ]; then
        [[ "$GAUGE_WINVM_ICOUNT_SHIFT" =~ ^[0-9]$ ]] || fail "GAUGE_WINVM_ICOUNT_SHIFT must be a digit (2^N ns an instruction)"
        machine_args+=(-icount "shift=$GAUGE_WINVM_ICOUNT_SHIFT,sleep=on")
    fi
    machine_args+=(-m 1024 -smp 2 -display none -no-reboot -nic none
        -kernel "$pc/vmlinuz" -initrd "$pc/initrd.gz"
        -append "console=ttyS0 panic=-1 quiet loglevel=3${word:+ $word}")
}

state_key() {
    { basename "$1"; "$qemu" --version; cat "$state_dir/pc-state.sh" "$state_dir/pc-run.sh"; } | sha256sum | cut -c1-16
}

# monitor_open DIR / monitor COMMAND / monitor_until PATTERN SECONDS COMMAND /
# monitor_close: qemu's human monitor on the pipes DIR/mon.in and DIR/mon.out
# (-monitor pipe:DIR/mon), its answers kept in DIR/mon.log. monitor_until
# sends COMMAND every 0.2 s until an answer matches PATTERN (an extended
# regular expression for one line), qemu ($qpid) has ended, or SECONDS passed.
monitor_open() {
    mon_log="$1/mon.log"
    exec {mon_in}<> "$1/mon.in"
    cat "$1/mon.out" > "$mon_log" 2> /dev/null &
    mon_reader=$!
}
monitor() { echo "$*" >&"$mon_in"; }
# (grep reads to the end: with -q it may leave early, and tr's broken pipe
# would then fail the test under pipefail.)
monitor_said() { tr -d '\r' < "$mon_log" | grep -E "$1" > /dev/null; }
monitor_until() {
    local pattern=$1 tries=$(($2 * 5)) command=$3
    while [ $tries -gt 0 ]; do
        monitor "$command"
        sleep 0.2
        monitor_said "$pattern" && return 0
        kill -0 "$qpid" 2> /dev/null || return 1
        tries=$((tries - 1))
    done
    return 1
}
monitor_close() {
    exec {mon_in}>&-
    kill "$mon_reader" 2> /dev/null
    wait "$mon_reader" 2> /dev/null
    return 0
}

# ensure_state PC: makes the PC's state unless it has one, it is not wanted,
# or making it failed before (its runs then say why). Never fails: a PC
# without a state boots.
ensure_state() {
    local pc=$1 key dir lock
    [ "${GAUGE_WINVM_RESTORE:-1}" = 0 ] && return 0
    [ -z "${GAUGE_WINVM_ICOUNT_SHIFT:-}" ] || return 0
    command -v qemu-img > /dev/null || return 0
    key=$(state_key "$pc")
    dir="$pc/state-$key"
    [ -f "$dir/ready" ] || [ -f "$dir.failed" ] && return 0
    exec {lock}> "$pc/state.lock"
    flock "$lock"
    if [ ! -f "$dir/ready" ] && [ ! -f "$dir.failed" ]; then
        step "saving the booted PC once, for its runs to start from (a minute or two)"
        if save_pc "$pc" "$dir.work"; then
            # Older states are of no further use.
            find "$pc" -maxdepth 1 -name 'state-*' ! -name "state-$key.work" -exec rm -rf {} +
            echo "$key" > "$dir.work/key"
            mv "$dir.work" "$dir"
            touch "$dir/ready"
        else
            echo "$why" > "$dir.failed"
            step "the PC could not be saved ($why); its runs boot it instead"
            rm -rf "$dir.work"
        fi
    fi
    exec {lock}>&-
    return 0
}

# save_pc PC WORK: boots the PC to be saved and saves it into WORK; on failure
# sets why (a sentence's end) and returns 1.
save_pc() {
    local pc=$1 work=$2 status
    rm -rf "$work"
    mkdir -p "$work"
    if ! qemu-img create -q -f qcow2 -b ../root.img -F raw "$work/root.qcow2" > "$work/qemu-img.log" 2>&1; then
        why="qemu-img could not make an overlay over its root image: $(tail -n 2 "$work/qemu-img.log" | tr '\n' ' ')"
        return 1
    fi
    truncate -s "${state_disk_mb}M" "$work/blank.img"
    mkfifo "$work/mon.in" "$work/mon.out"
    pc_machine "$pc" gauge.save
    timeout --kill-after=10 900 "$qemu" "${machine_args[@]}" \
        -drive "file=$work/root.qcow2,format=qcow2,if=virtio" \
        -drive "file=$work/blank.img,format=raw,if=virtio" \
        -serial "file:$work/console.log" -serial null -monitor "pipe:$work/mon" > "$work/qemu.log" 2>&1 &
    qpid=$!
    monitor_open "$work"
    local waited=0
    why=
    until grep -qF "gauge PC: ready to be saved" "$work/console.log" 2> /dev/null; do
        if ! kill -0 $qpid 2> /dev/null; then
            why="the PC ended before it was ready to be saved: $(tail -n 2 "$work/qemu.log" "$work/console.log" 2> /dev/null | tr '\n' ' ')"
            break
        fi
        if [ $waited -ge 1200 ]; then
            why="the PC was not ready to be saved after 600 s"
            break
        fi
        sleep 0.5
        waited=$((waited + 1))
    done
    if [ -z "$why" ]; then
        monitor stop
        monitor "migrate \"exec:cat > '$work/machine.state'\""
        monitor_until 'Migration status: (completed|failed|cancelled)' 300 "info migrate" || true
        monitor_said 'Migration status: completed' ||
            why="qemu did not save it: $(tr -d '\r' < "$mon_log" | grep -E 'Migration status|rror' | tail -n 2 | tr '\n' ' ')"
    fi
    monitor quit
    wait $qpid
    status=$?
    monitor_close
    rm -f "$work/blank.img" "$work/mon.in" "$work/mon.out"
    [ -z "$why" ] && [ $status -ne 0 ] && why="$qemu ended with status $status after saving it: $(tail -n 2 "$work/qemu.log" | tr '\n' ' ')"
    [ -z "$why" ] || return 1
    cksum < "$work/machine.state" > "$work/sum"
    chmod a-w "$work/root.qcow2" "$work/machine.state"
    return 0
}

# state_usable PC: sets state (the state's folder) when the PC has a state
# to restore, else why (why it boots instead) and returns 1.
state_usable() {
    local pc=$1 key others
    state= why=
    if [ "${GAUGE_WINVM_RESTORE:-1}" = 0 ]; then
        why="GAUGE_WINVM_RESTORE=0 asks for it"
        return 1
    fi
    if [ -n "${GAUGE_WINVM_ICOUNT_SHIFT:-}" ]; then
        why="the counted-instruction clock was asked for, and the saved state follows the host's"
        return 1
    fi
    if ! command -v qemu-img > /dev/null; then
        why="qemu-img is missing on this machine, so no state can be restored (tools/install-deps.sh installs it)"
        return 1
    fi
    key=$(state_key "$pc")
    if [ -f "$pc/state-$key/ready" ] && [ "$(cat "$pc/state-$key/key" 2> /dev/null)" = "$key" ]; then
        state="$pc/state-$key"
        return 0
    fi
    others=$(cd "$pc" && ls -d state-*/ 2> /dev/null | tr -d / | grep -vxF "state-$key" | tr '\n' ' ' || true)
    if [ -f "$pc/state-$key.failed" ]; then
        why="the PC could not be saved: $(cat "$pc/state-$key.failed")"
    elif [ -d "$pc/state-$key" ]; then
        why="the PC's saved state state-$key is not ready (found damaged, or not made whole)"
    elif [ -n "$others" ]; then
        why="the PC's saved state (${others% }) was made by other scripts or another qemu, not state-$key"
    else
        why="the PC has no saved state state-$key"
    fi
    return 1
}

# restore_pc PC STATE TMP LIMIT: runs the PC from STATE over the batch disk
# TMP/batch.img, the whole run within LIMIT seconds; sets run_status (as
# qemu's under timeout) and TMP/restore-seconds (qemu's start until the go).
# When it cannot restore, it sets why, returns 1 and has not touched the
# batch disk; a state found damaged is no longer ready, for the next
# build-pc.sh to make anew.
restore_pc() {
    local pc=$1 state=$2 tmp=$3 limit=$4 start sum
    why=
    if ! qemu-img create -q -f qcow2 -b "$state/root.qcow2" -F qcow2 "$tmp/root.qcow2" > "$tmp/qemu-img.log" 2>&1; then
        why="qemu-img could not make an overlay over it: $(tail -n 2 "$tmp/qemu-img.log" | tr '\n' ' ')"
        return 1
    fi
    start=$(date +%s.%N)
    mkfifo "$tmp/mon.in" "$tmp/mon.out" "$tmp/go.in" "$tmp/go.out" "$tmp/sum.in"
    pc_machine "$pc" gauge.save
    # The stream is checked while qemu reads it; the PC goes on only if it
    # was whole.
    timeout --kill-after=10 "$limit" "$qemu" "${machine_args[@]}" \
        -drive "file=$tmp/root.qcow2,format=qcow2,if=virtio" \
        -drive "file=$tmp/batch.img,format=raw,if=virtio" \
        -serial "file:$tmp/console.log" -serial "pipe:$tmp/go" -monitor "pipe:$tmp/mon" \
        -incoming "exec:{ cksum < '$tmp/sum.in' > '$tmp/sum.new' && mv '$tmp/sum.new' '$tmp/sum'; } & tee '$tmp/sum.in' < '$state/machine.state'" \
        > "$tmp/qemu.log" 2>&1 &
    qpid=$!
    monitor_open "$tmp"
    if ! monitor_until 'VM status: paused$' 120 "info status"; then
        if kill -0 $qpid 2> /dev/null; then
            why="qemu had not loaded it after 120 s"
        else
            wait $qpid
            run_status=$?
            # The run's own limit was reached (a run of a few seconds): that
            # is the run's end, not the state's fault.
            if [ $run_status -eq 124 ] || [ $run_status -eq 137 ]; then
                monitor_close
                return 0
            fi
            why="qemu could not load it: $(grep -v '^$' "$tmp/qemu.log" | tail -n 2 | tr '\n' ' ')"
            rm -f "$state/ready"
        fi
    fi
    local waited=0
    while [ -z "$why" ] && [ ! -f "$tmp/sum" ] && [ $waited -lt 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    [ -n "$why" ] || [ "$(cat "$tmp/sum" 2> /dev/null)" = "$(cat "$state/sum")" ] || {
        why="its file machine.state is damaged (its checksum is not the one noted when it was saved)"
        rm -f "$state/ready"
    }
    if [ -n "$why" ]; then
        monitor quit
        sleep 1
        kill $qpid 2> /dev/null
        wait $qpid 2> /dev/null
        monitor_close
        rm -f "$tmp/root.qcow2" "$tmp"/mon.* "$tmp"/go.* "$tmp"/sum*
        return 1
    fi
    exec {go_in}<> "$tmp/go.in"
    cat "$tmp/go.out" > /dev/null 2>&1 &
    local go_reader=$!
    monitor cont
    echo "go $(date +%s)" >&"$go_in"
    awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f\n", e - s }' > "$tmp/restore-seconds"
    wait $qpid
    run_status=$?
    exec {go_in}>&-
    kill $go_reader 2> /dev/null
    wait $go_reader 2> /dev/null
    monitor_close
    return 0
}
