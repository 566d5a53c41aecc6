#!/usr/bin/env bash
# Builds the emulated 32-bit PC once and caches it outside the tree: a Debian
# i386 root image with Wine and a ready Wine prefix, a 32-bit kernel and a tiny
# initramfs. This machine's kernel cannot run 32-bit code, so everything 32-bit
# happens inside qemu-system-i386; nothing here runs an i386 binary on the host.
#
# The cache is keyed by the package list and by this folder's scripts, so a
# changed input builds a new PC. Beside it, the PC is saved once booted, for
# its runs to start from (pc-state.sh), and saved again when that state is
# missing or was made by other scripts or another qemu. Prints the PC's
# folder on its last line.
#
#   tools/winvm/build-pc.sh            # build or reuse
#   GAUGE_WINVM_CACHE=DIR ...          # cache root (default /var/cache/gauge-winvm)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/pc-common.sh"

need_host_tools

key=$(cat "$here/pc-packages.txt" "$here/build-pc.sh" "$here/pc-common.sh" "$here/guest-init.sh" | sha256sum | cut -c1-16)
pc="$cache_root/pc-$key"
if [ -f "$pc/ready" ]; then
    ensure_state "$pc"
    echo "$pc"
    exit 0
fi

mkdir -p "$cache_root"
exec 9> "$cache_root/build.lock"
flock 9
if [ -f "$pc/ready" ]; then  # another run finished it while we waited
    exec 9>&-
    ensure_state "$pc"
    echo "$pc"
    exit 0
fi
# Older PCs are of no further use once their inputs changed.
find "$cache_root" -maxdepth 1 -name 'pc-*' ! -name "pc-$key" -exec rm -rf {} +

work="$pc.work"
rm -rf "$work" "$pc"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

mirror=$(debian_mirror)
[ -n "$mirror" ] || fail "found no Debian mirror in this machine's apt sources"
packages=$(grep -v '^#' "$here/pc-packages.txt" | xargs | tr ' ' ',')

step "fetching the i386 packages ($packages) from $mirror"
mmdebstrap --quiet --arch=i386 --variant=extract --include="$packages" bookworm "$work/root" \
    "deb $mirror bookworm main" > "$work/mmdebstrap.log" 2>&1 ||
    fail "mmdebstrap could not fetch the i386 packages from $mirror (is the mirror reachable?); its log: $(tail -n 3 "$work/mmdebstrap.log" | tr '\n' ' ')"

root="$work/root"
step "finishing what the skipped package scripts would have done"
ln -sf busybox "$root/bin/sh"
# libwine's install script puts a builtin-marked zlib1.dll where Wine looks for it:
# the file's first 64 bytes, the 16 bytes "Wine builtin DLL", 16 zero bytes, then
# the rest of the file from byte 97 on. Without it user32.dll does not load.
zlib_in="$root/usr/i686-w64-mingw32/lib/zlib1.dll"
zlib_out="$root/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll"
[ -f "$zlib_in" ] || fail "the i386 tree has no $zlib_in, so Wine's user32.dll could not load"
{ head -c 64 "$zlib_in"; printf 'Wine builtin DLL'; head -c 16 /dev/zero; tail -c +97 "$zlib_in"; } > "$zlib_out"
install -m 0755 "$here/guest-init.sh" "$root/sbin/gauge-pc-init"
mkdir -p "$root/batch" "$root/proc" "$root/sys" "$root/dev" "$root/tmp" "$root/root"
rm -rf "$root/usr/share/doc" "$root/usr/share/man" "$root/usr/share/locale"

kernel=$(ls "$root"/boot/vmlinuz-* | head -n 1)
[ -n "$kernel" ] || fail "the i386 tree holds no kernel"
version=${kernel##*/vmlinuz-}
cp "$kernel" "$work/vmlinuz"

step "making the initramfs (busybox, virtio and ext4 modules)"
/sbin/depmod -b "$root" "$version"
make_initramfs "$root" "$version" "$work/initrd.gz"
# The root image needs no kernel modules but the ones already in the initramfs.
rm -rf "$root/lib/modules" "$root/boot"

step "writing the root image"
mke2fs -q -t ext4 -L gaugepc -d "$root" "$work/root.img" 2400M ||
    fail "mke2fs could not write the root image"
rm -rf "$root"

step "creating the Wine prefix inside the PC (about 2 minutes)"
mkdir -p "$work/job"
cat > "$work/job/job.sh" <<'EOF'
export WINEPREFIX=/root/.wine HOME=/root WINEDEBUG=-all
/usr/lib/wine/wine wineboot --init > /batch/out/wineboot.txt 2>&1
/usr/lib/wine/wineserver -w
echo $? > /batch/out/prefix-status
EOF
run_pc "$work" "$work/job" "$work/job-out" 900 writable-root
[ -f "$work/job-out/prefix-status" ] || fail "the PC did not report back after creating the Wine prefix"
[ -d "$work/job-out" ] && rm -rf "$work/job-out" "$work/job"

mv "$work" "$pc"
trap - EXIT
touch "$pc/ready"
exec 9>&-
ensure_state "$pc"
echo "$pc"
