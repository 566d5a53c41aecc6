#!/bin/sh
# First process of the emulated PC once the root file system is mounted: mounts
# the batch disk, runs its job.sh, keeps its status, and powers the PC off.
# Booted to be saved (gauge.save on the kernel's command line, pc-state.sh),
# it first starts Wine's server and Wine once, says so on the console and
# waits for a line "go SECONDS" on the second serial port. The PC is saved
# while it waits, and every PC restored from that state goes on from there:
# it takes the host's date, forgets what it read of the blank disk it was
# saved with (a new batch disk is in its place), and goes on as a booted PC
# does, with the batch disk.
b=/bin/busybox
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
$b mount -t proc proc /proc
$b mount -t sysfs sys /sys
$b mount -t devtmpfs dev /dev 2>/dev/null
$b mkdir -p /dev/shm /dev/pts
$b mount -t tmpfs tmpfs /dev/shm
$b mount -t tmpfs tmpfs /tmp
$b hostname gaugepc
restored=
if $b grep -qw gauge.save /proc/cmdline; then
    (
        export WINEPREFIX=/root/.wine HOME=/root WINEDEBUG=-all
        cd /tmp
        /usr/lib/wine/wineserver -p
        /usr/lib/wine/wine cmd.exe /c exit > /dev/null 2>&1 < /dev/null
        # Wine's services stay with the persistent server, and are saved
        # with it; a desktop, which would leave after the save, must go first.
        # (The pattern does not match grep's own command line.)
        n=0
        while $b grep -q -s 'explorer[.]exe' /proc/[0-9]*/cmdline && [ $n -lt 200 ]; do
            $b sleep 0.1
            n=$((n + 1))
        done
    )
    $b stty -F /dev/ttyS1 -echo
    $b sync
    echo "gauge PC: ready to be saved" > /dev/console
    while [ -z "$restored" ]; do
        read -r word seconds < /dev/ttyS1 || $b sleep 1
        [ "$word" = go ] && restored=$seconds
    done
    $b date -s "@$restored" > /dev/null
    # Seconds since the kernel's start when the restored PC was told to go.
    restored=$($b cut -d' ' -f1 /proc/uptime)
    $b blockdev --flushbufs /dev/vdb
    echo 3 > /proc/sys/vm/drop_caches
fi
if $b mount -t ext4 /dev/vdb /batch; then
    $b mkdir -p /batch/out
    [ -n "$restored" ] && echo "restored $restored" >> /batch/out/pc-times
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
