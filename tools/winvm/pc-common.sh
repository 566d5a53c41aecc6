# Shared by the emulated PC's scripts: messages, host tools, the mirror, the
# initramfs, and (from pc-run.sh) one run of the PC over a batch disk.
# Settings, for the tests of these scripts and for unusual machines:
#   GAUGE_WINVM_CACHE   where built PCs are kept (default /var/cache/gauge-winvm)
#   GAUGE_WINVM_MIRROR  the Debian mirror (default: the one this machine's apt uses)
#   GAUGE_WINVM_QEMU    the emulator (default qemu-system-i386)
cache_root="${GAUGE_WINVM_CACHE:-/var/cache/gauge-winvm}"
qemu="${GAUGE_WINVM_QEMU:-qemu-system-i386}"

step() { echo "winvm: $*" >&2; }
fail() {
    echo "winvm: $*" >&2
    exit 1
}

need_host_tools() {
    local t
    for t in "$qemu" mmdebstrap mke2fs debugfs /sbin/depmod cpio gzip flock timeout sha256sum; do
        command -v "$t" > /dev/null || fail "$t is missing on this machine, so the emulated PC cannot be built or run (tools/install-deps.sh installs it)"
    done
}

# The Debian mirror this machine's own apt uses.
debian_mirror() {
    [ -n "${GAUGE_WINVM_MIRROR:-}" ] && { echo "$GAUGE_WINVM_MIRROR"; return; }
    {
        grep -h '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}'
        grep -h '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | awk '{print $2}'
    } | grep -E '/debian/?$' | head -n 1 || true
}

# make_initramfs ROOT VERSION OUT: busybox from the i386 tree, the modules that
# reach the root disk (virtio PCI and block, ext4) with what they depend on, in
# load order, and an init that mounts /dev/vda and switches to it.
make_initramfs() {
    local root=$1 version=$2 out=$3 dir mods dep m
    dir=$(mktemp -d)
    mkdir -p "$dir/bin" "$dir/lib/mod" "$dir/proc" "$dir/sys" "$dir/dev" "$dir/newroot"
    cp "$root/bin/busybox" "$dir/bin/busybox"
    ln -s busybox "$dir/bin/sh"
    dep="$root/lib/modules/$version/modules.dep"
    local order=()
    add_module() {
        local path=$1 d
        for d in $(grep -E "^$path:" "$dep" | cut -d: -f2); do add_module "$d"; done
        local seen
        for seen in "${order[@]:-}"; do [ "$seen" = "$path" ] && return 0; done
        order+=("$path")
    }
    for m in kernel/drivers/virtio/virtio_pci.ko kernel/drivers/block/virtio_blk.ko \
        kernel/crypto/crc32c_generic.ko kernel/fs/ext4/ext4.ko; do
        grep -qE "^$m:" "$dep" || fail "the kernel $version has no module $m"
        add_module "$m"
    done
    : > "$dir/modules"
    for m in "${order[@]}"; do
        cp "$root/lib/modules/$version/$m" "$dir/lib/mod/"
        basename "$m" >> "$dir/modules"
    done
    cat > "$dir/init" <<'INIT'
#!/bin/sh
b=/bin/busybox
$b mount -t proc proc /proc
$b mount -t sysfs sys /sys
$b mount -t devtmpfs dev /dev
for m in $($b cat /modules); do $b insmod /lib/mod/$m; done
n=0
while [ ! -b /dev/vda ] && [ $n -lt 50 ]; do $b sleep 0.1; n=$((n + 1)); done
$b mount -t ext4 /dev/vda /newroot || { echo "gauge PC: cannot mount the root disk"; $b poweroff -f; }
$b umount /proc /sys
$b mount --move /dev /newroot/dev
exec $b switch_root /newroot /sbin/gauge-pc-init
INIT
    chmod +x "$dir/init"
    (cd "$dir" && find . | cpio -o -H newc --quiet | gzip -9) > "$out"
    rm -rf "$dir"
}

# One run of the PC is in pc-run.sh: how the PC is run is not what it is
# built from, so a change there keeps the cached PC.
source "$(dirname "${BASH_SOURCE[0]}")/pc-run.sh"
