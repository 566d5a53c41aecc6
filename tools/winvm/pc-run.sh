# Sourced by pc-common.sh: one run of the emulated PC over a batch disk.
# Not part of the cached PC's key (build-pc.sh): nothing here changes what
# the PC is built from.
#   GAUGE_WINVM_ICOUNT_SHIFT=N  the guest's clock counts instructions, 2^N ns
#                               each, instead of following the host's clock
# run_pc PC JOBDIR OUTDIR SECONDS [writable-root]: boots the PC with a batch
# disk holding JOBDIR (which has job.sh), waits at most SECONDS, and copies the
# disk's out/ folder to OUTDIR. The root image is only written when asked; the
# cached PC otherwise stays as built, so runs never disturb one another.
run_pc() {
    local pc=$1 job=$2 out=$3 limit=$4 mode=${5:-}
    local tmp snapshot=on status
    tmp=$(mktemp -d)
    [ "$mode" = writable-root ] && snapshot=off
    mkdir -p "$tmp/batch/out"
    cp -r "$job"/. "$tmp/batch/"
    local size
    size=$(( $(du -sm "$tmp/batch" | cut -f1) + 64 ))
    mke2fs -q -t ext4 -O ^has_journal -d "$tmp/batch" "$tmp/batch.img" "${size}M" ||
        fail "mke2fs could not write the batch disk"
    local clock=()
    if [ -n "${GAUGE_WINVM_ICOUNT_SHIFT:-}" ]; then
        [[ "$GAUGE_WINVM_ICOUNT_SHIFT" =~ ^[0-9]$ ]] || fail "GAUGE_WINVM_ICOUNT_SHIFT must be a digit (2^N ns an instruction)"
        clock=(-icount "shift=$GAUGE_WINVM_ICOUNT_SHIFT,sleep=on")
    fi
    set +e
    timeout --kill-after=10 "$limit" "$qemu" -accel tcg "${clock[@]}" -m 1024 -smp 2 \
        -display none -no-reboot -monitor none -serial "file:$tmp/console.log" \
        -kernel "$pc/vmlinuz" -initrd "$pc/initrd.gz" \
        -append "console=ttyS0 panic=-1 quiet loglevel=3" \
        -drive "file=$pc/root.img,format=raw,if=virtio,snapshot=$snapshot" \
        -drive "file=$tmp/batch.img,format=raw,if=virtio" > "$tmp/qemu.log" 2>&1
    status=$?
    set -e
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
    rm -rf "$tmp"
}
