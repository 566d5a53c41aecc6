#!/bin/sh
# First process of the emulated PC once the root file system is mounted: mounts
# the batch disk, runs its job.sh, keeps its status, and powers the PC off.
b=/bin/busybox
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
$b mount -t proc proc /proc
$b mount -t sysfs sys /sys
$b mount -t devtmpfs dev /dev 2>/dev/null
$b mkdir -p /dev/shm /dev/pts
$b mount -t tmpfs tmpfs /dev/shm
$b mount -t tmpfs tmpfs /tmp
$b hostname gaugepc
if $b mount -t ext4 /dev/vdb /batch; then
    $b mkdir -p /batch/out
    cd /batch
    $b sh /batch/job.sh > /batch/out/job.log 2>&1
    echo $? > /batch/out/job-status
    cd /
    # Whatever the job left running (a Wine server) must not hold the disk.
    $b kill -9 -1 2>/dev/null
    $b sleep 1
    $b sync
    $b umount /batch
else
    echo "gauge PC: no batch disk" > /dev/console
fi
$b sync
$b mount -o remount,ro / 2>/dev/null
$b poweroff -f
