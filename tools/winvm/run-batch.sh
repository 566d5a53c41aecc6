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
# commands wrote into out/ (pictures). The PC is built first if needed.
# Each command has a time limit of its own: one that has not ended by then is
# stopped, its status is 124 and its stderr ends with a sentence saying so, and
# the commands after it still run. The PC's limit is only the last guard.
# A line that starts with "& " may run alongside the next such line (two at a
# time); any other line waits until those have ended.
#   GAUGE_WINVM_LIMIT=SECONDS          time limit of the PC's run (default 900)
#   GAUGE_WINVM_COMMAND_LIMIT=SECONDS  time limit of one command (default 180)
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

# run_line N LINE [alongside]: one command under its own time limit; its
# answers, status and seconds land in out/.
run_line() {
    n=$1 line=$2 alongside=${3:-}
    start=$(date +%s)
    eval "set -- $line"
    program=$1
    shift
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
        [ -z "$alongside" ] && /usr/lib/wine/wineserver -k 2> /dev/null
    fi
    echo $status > out/$n.status
    echo "$n $(( $(date +%s) - start ))" >> out/seconds
}

# Waits for the lines running alongside (only those: Xvfb runs on).
pids=
wait_alongside() {
    [ -n "$pids" ] && wait $pids
    pids=
}
n=0
while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in ''|'#'*) continue ;; esac
    if [ "$line" = "@display" ]; then
        wait_alongside
        Xvfb :1 -screen 0 1024x768x24 -nolisten tcp > out/xvfb.log 2>&1 &
        sleep 3
        export DISPLAY=:1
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
/usr/lib/wine/wineserver -k 2> /dev/null
exit 0
JOB
run_pc "$pc" "$job" "$out" "${GAUGE_WINVM_LIMIT:-900}"
[ -f "$out/job-status" ] || fail "the PC did not finish the batch (see $out/console.log)"
