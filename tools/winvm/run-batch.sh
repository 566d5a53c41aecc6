#!/usr/bin/env bash
# Runs gaugehost.exe under Wine in the emulated PC and brings its answers back.
#
#   tools/winvm/run-batch.sh OUTDIR COMMANDS FILE...
#
# COMMANDS holds one Windows command line a line: a program among FILE... and
# its arguments, paths relative to the batch folder (e.g. "gaugehost.exe batch
# cases.txt --out out"). A line "@display" starts an X virtual frame buffer,
# and the commands after it have a display for their windows. FILE... are
# copied into the batch folder. All commands run in one Wine session, one after another;
# for the Nth command (blank and # lines do not count), OUTDIR gets N.stdout, N.stderr and N.status, and everything the
# commands wrote into out/ (pictures). The PC is built first if needed, and
# starts from its saved state (pc-state.sh) unless it has none it can use.
# Each command has a time limit of its own: one that has not ended by then is
# stopped, its status is 124 and its stderr ends with a sentence saying so, and
# the commands after it still run. A line "@limit SECONDS" sets the limit of
# the commands after it. The PC's limit is only the last guard.
# A line that starts with "& " may run alongside the next such line (two at a
# time); any other line waits until those have ended.
# Warm Wine: when FILE... hold desktop_holder.exe (tests/windows/), the Wine
# server is kept running for the whole batch (wineserver -p) and the holder
# keeps Wine's desktop open, so a line only starts its own process, not a new
# server and desktop. Every line is still a process of its own. The holder
# starts again after @display (the desktop takes its display when it starts)
# and after a line stopped at its limit took Wine down (wineserver -k).
# OUTDIR/seconds holds each line's seconds, OUTDIR/pc-times the PC's, and
# OUTDIR/N.watchdog each call gaugehost's watchdog stopped in line N (the
# readings it stopped it on), when there was one.
# For a run of some of a batch's lines (tools/winvm/run-shards.sh): a line
# "@skip" is a line of the batch that another PC runs (it keeps the numbers of
# the lines after it), and a line "@pieces FILE..." names files in out/ that
# lines append to: each is moved to out/pieces/N.FILE after line N, so that
# the pieces of several PCs can be put together in the lines' order.
#   GAUGE_WINVM_LIMIT=SECONDS          time limit of the PC's run (default 900)
#   GAUGE_WINVM_COMMAND_LIMIT=SECONDS  time limit of one command (default 180)
#   GAUGE_WINVM_RESTORE=0              boot the PC instead of restoring its saved state
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/pc-common.sh"

[ $# -ge 3 ] || fail "usage: run-batch.sh OUTDIR COMMANDS FILE..."
out=$1 commands=$2
shift 2
[ -f "$commands" ] || fail "the commands file $commands does not exist"
for f in "$@"; do [ -e "$f" ] || fail "the batch file $f does not exist"; done
need_host_tools
pc=$("$here/build-pc.sh" | tail -n 1)
[ -f "$pc/ready" ] || fail "the emulated PC could not be built"

job=$(mktemp -d)
trap 'rm -rf "$job"' EXIT
cp -r "$@" "$job/"
cp "$commands" "$job/commands.txt"
command_limit=${GAUGE_WINVM_COMMAND_LIMIT:-180}
[[ "$command_limit" =~ ^[1-9][0-9]*$ ]] || fail "GAUGE_WINVM_COMMAND_LIMIT must be a whole number of seconds"
echo "limit=$command_limit" > "$job/job.sh"
cat >> "$job/job.sh" <<'JOB'
export WINEPREFIX=/root/.wine HOME=/root WINEDEBUG=-all DISPLAY=
cd /batch
mkdir -p out
# Seconds since the PC's kernel started, to the hundredth.
now() {
    read -r up _ < /proc/uptime
    echo "$up"
}
echo "job-start $(now)" >> out/pc-times

# Warm Wine (see run-batch.sh): the server and the desktop held for the batch.
holder= holder_pid=
[ -f desktop_holder.exe ] && holder=desktop_holder.exe
# The PC's processes, one a line: their numbers and command lines.
processes() {
    for p in /proc/[0-9]*; do
        [ -r $p/cmdline ] && echo "${p#/proc/} $(tr '\0' ' ' < $p/cmdline 2> /dev/null)"
    done
}
# Whether process $1 runs (an ended child the shell has not yet waited for
# still answers kill -0).
alive() {
    state=
    [ -r /proc/$1/stat ] || return 1
    read -r _ _ state _ < /proc/$1/stat
    [ -n "$state" ] && [ "$state" != Z ]
}
warm_start() {
    [ -n "$holder" ] || return 0
    from=$(now)
    /usr/lib/wine/wineserver -p 2> /dev/null
    rm -f holder.ready holder.stop
    /usr/lib/wine/wine /batch/desktop_holder.exe holder.ready holder.stop >> out/holder.log 2>&1 < /dev/null &
    holder_pid=$!
    waited=0
    while [ ! -f holder.ready ] && alive $holder_pid && [ $waited -lt 3000 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if [ -f holder.ready ]; then
        echo "warm-start $from $(now)" >> out/pc-times
    else
        # The lines still run, each starting Wine's desktop as without a holder.
        echo "the desktop holder did not start (waited $((waited / 10)) s); the PC's processes:" >> out/holder.log
        processes >> out/holder.log
        kill $holder_pid 2> /dev/null
        wait $holder_pid 2> /dev/null
        echo "the holder ended with status $?" >> out/holder.log
        holder_pid=
    fi
}
# The holder told to go, and its desktop given time to close, so that the
# next one starts afresh (with the display of then).
warm_stop() {
    [ -n "$holder_pid" ] || return 0
    : > holder.stop
    waited=0
    while alive $holder_pid && [ $waited -lt 200 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill $holder_pid 2> /dev/null
    wait $holder_pid 2> /dev/null
    holder_pid=
    waited=0
    # (The pattern does not match grep's own command line.)
    while /bin/busybox grep -q -s 'explorer[.]exe' /proc/[0-9]*/cmdline && [ $waited -lt 200 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    [ $waited -lt 200 ] || echo "Wine's desktop had not closed 20 s after the holder left" >> out/holder.log
}

# run_line N LINE [alongside]: one command under its own time limit; its
# answers, status and seconds land in out/.
run_line() {
    n=$1 line=$2 alongside=${3:-}
    start=$(now)
    eval "set -- $line"
    program=$1
    shift
    # gaugehost notes there each call its watchdog stopped, with its readings.
    GAUGEHOST_WATCHDOG_LOG="Z:\\batch\\out\\$n.watchdog" \
        /usr/lib/wine/wine "/batch/$program" "$@" > out/$n.stdout 2> out/$n.stderr < /dev/null &
    pid=$!
    (
        sleep "$limit"
        : > out/$n.limit-hit
        kill -TERM $pid 2> /dev/null
        sleep 5
        kill -KILL $pid 2> /dev/null
    ) > /dev/null 2>&1 &
    watcher=$!
    wait $pid
    status=$?
    kill $watcher 2> /dev/null
    wait $watcher 2> /dev/null
    if [ -f out/$n.limit-hit ]; then
        status=124
        echo "winvm: command $n did not end within its limit of $limit s and was stopped" >> out/$n.stderr
        rm -f out/$n.limit-hit
        # Whatever it left behind in Wine must not hold up the next command
        # (a command running alongside may go with it; it is then reported).
        # With warm Wine the holder and the server went too: both start again.
        if [ -z "$alongside" ]; then
            /usr/lib/wine/wineserver -k 2> /dev/null
            /usr/lib/wine/wineserver -w 2> /dev/null
            if [ -n "$holder_pid" ]; then
                wait $holder_pid 2> /dev/null
                holder_pid=
                warm_start
            fi
        fi
    fi
    echo $status > out/$n.status
    for piece in $pieces; do
        if [ -f "out/$piece" ]; then
            mkdir -p out/pieces
            mv "out/$piece" "out/pieces/$n.$piece"
        fi
    done
    echo "$n $start $(now)" >> out/seconds
}

# Waits for the lines running alongside (only those: Xvfb runs on).
pids=
wait_alongside() {
    [ -n "$pids" ] && wait $pids
    pids=
}
warm_start
n=0 pieces=
while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in ''|'#'*) continue ;; esac
    case "$line" in
        '@limit '*)
            limit=${line#@limit }
            continue
            ;;
        '@pieces '*)
            pieces=${line#@pieces }
            continue
            ;;
        @skip)
            n=$((n + 1))
            continue
            ;;
    esac
    if [ "$line" = "@display" ]; then
        wait_alongside
        # A desktop started without a display keeps Wine's null driver, so
        # the windows after here need a desktop of their own.
        warm_stop
        Xvfb :1 -screen 0 1024x768x24 -nolisten tcp > out/xvfb.log 2>&1 &
        sleep 3
        export DISPLAY=:1
        warm_start
        continue
    fi
    n=$((n + 1))
    case "$line" in
        '& '*)
            # Two such lines run at a time, one on each processor of the PC.
            run_line $n "${line#& }" alongside &
            pids="$pids $!"
            set -- $pids
            [ $# -ge 2 ] && wait_alongside
            ;;
        *)
            wait_alongside
            run_line $n "$line"
            ;;
    esac
done < commands.txt
wait_alongside
warm_stop
/usr/lib/wine/wineserver -k 2> /dev/null
echo "job-end $(now)" >> out/pc-times
exit 0
JOB
run_pc "$pc" "$job" "$out" "${GAUGE_WINVM_LIMIT:-900}"
[ -f "$out/job-status" ] || fail "the PC did not finish the batch (see $out/console.log)"
