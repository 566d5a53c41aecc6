# Sourced by pc-common.sh: one run of the emulated PC over a batch disk.
# Not part of the cached PC's key (build-pc.sh): nothing here changes what
# the PC is built from.
#   GAUGE_WINVM_ICOUNT_SHIFT=N  the guest's clock counts instructions, 2^N ns
#                               each, instead of following the host's clock
#                               (such a run boots: the saved state has not)
#   GAUGE_WINVM_RESTORE=0       boot the PC instead of restoring its saved
#                               state (pc-state.sh)
source "$(dirname "${BASH_SOURCE[0]}")/pc-state.sh"

# run_pc PC JOBDIR OUTDIR SECONDS [writable-root]: runs the PC with a batch
# disk holding JOBDIR (which has job.sh), waits at most SECONDS, and copies the
# disk's out/ folder to OUTDIR. The PC starts from its saved state when it
# has a usable one, else it boots, saying why in one line; either way its
# init runs job.sh the same way, and OUTDIR/pc-times says which it was. The
# root image is only written when asked (and then the PC always boots); the
# cached PC otherwise stays as built, so runs never disturb one another.
run_pc() {
    local pc=$1 job=$2 out=$3 limit=$4 mode=${5:-}
    local tmp snapshot=on status restored=
    tmp=$(mktemp -d)
    [ "$mode" = writable-root ] && snapshot=off
    mkdir -p "$tmp/batch/out"
    cp -r "$job"/. "$tmp/batch/"
    local size
    size=$(( $(du -sm "$tmp/batch" | cut -f1) + 64 ))
    make_batch_disk() {
        rm -f "$tmp/batch.img"
        mke2fs -q -t ext4 -O ^has_journal -d "$tmp/batch" "$tmp/batch.img" "${size}M" ||
            fail "mke2fs could not write the batch disk"
    }
    make_batch_disk
    if [ "$mode" != writable-root ]; then
        if ! state_usable "$pc"; then
            [ "${GAUGE_WINVM_RESTORE:-1}" = 0 ] || step "booting the PC: $why"
            echo "booted $why" > "$tmp/host-times"
        elif [ "$size" -gt "$state_disk_mb" ]; then
            why="the batch needs $size MB, more than the $state_disk_mb MB of the saved state's batch disk"
            step "booting the PC: $why"
            echo "booted $why" > "$tmp/host-times"
        else
            # The saved kernel knows the disk's size: the file system fills
            # the start of a disk of that size.
            truncate -s "${state_disk_mb}M" "$tmp/batch.img"
            if restore_pc "$pc" "$state" "$tmp" "$limit"; then
                status=$run_status
                restored=1
                echo "restore-load $(cat "$tmp/restore-seconds" 2> /dev/null)" > "$tmp/host-times"
            else
                step "booting the PC: its saved state $state could not be restored: $why"
                echo "booted its saved state could not be restored: $why" > "$tmp/host-times"
                make_batch_disk
            fi
        fi
    fi
    if [ -z "$restored" ]; then
        pc_machine "$pc"
        set +e
        timeout --kill-after=10 "$limit" "$qemu" "${machine_args[@]}" \
            -drive "file=$pc/root.img,format=raw,if=virtio,snapshot=$snapshot" \
            -drive "file=$tmp/batch.img,format=raw,if=virtio" \
            -serial "file:$tmp/console.log" -serial null -monitor none > "$tmp/qemu.log" 2>&1
        status=$?
        set -e
    fi
    if [ $status -eq 124 ] || [ $status -eq 137 ]; then
        cp "$tmp/console.log" "${out%/}.console.log" 2>/dev/null || true
        rm -rf "$tmp"
        fail "the PC did not finish within its time limit of $limit s (console log: ${out%/}.console.log)"
    fi
    [ $status -eq 0 ] || fail "$qemu failed (status $status): $(tail -n 3 "$tmp/qemu.log" | tr '\n' ' ')"
    rm -rf "$out"
    mkdir -p "$tmp/dump"
    debugfs -R "rdump /out $tmp/dump" "$tmp/batch.img" > /dev/null 2>&1 ||
        fail "could not read the results back from the batch disk"
    [ -d "$tmp/dump/out" ] || fail "the PC left no results on its batch disk (did it boot? see the console log)"
    mv "$tmp/dump/out" "$out"
    cp "$tmp/console.log" "$out/console.log"
    [ -f "$tmp/host-times" ] && cat "$tmp/host-times" >> "$out/pc-times"
    rm -rf "$tmp"
}
