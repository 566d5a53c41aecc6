#!/usr/bin/env bash
# The whole Windows test again and again on a loaded machine, outside the
# default test run: every processor of this machine kept busy beside it, each
# round's answers through every WindowsHost comparison, the watchdog's among
# them (only the planted runaways stopped, each after its 5 s). Prints each
# round's time and result and every call the watchdog stopped, and exits 1 if
# any round failed.
#
#   tools/winvm/soak-test.sh [ROUNDS]     default 10
#   GAUGE_SOAK_LOAD=0                     without the load
#
# Needs ./build.sh to have run (build/).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
rounds=${1:-10}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "soak-test: usage: soak-test.sh [ROUNDS]" >&2; exit 1; }
[ -d "$top/build" ] || { echo "soak-test: $top/build is missing; run ./build.sh first" >&2; exit 1; }
load=()
if [ "${GAUGE_SOAK_LOAD:-1}" = 1 ]; then
    for ((c = 0; c < $(nproc); ++c)); do
        (while :; do :; done) &
        load+=($!)
    done
fi
trap '[ ${#load[@]} -eq 0 ] || kill "${load[@]}" 2> /dev/null' EXIT
failed=0
for ((r = 1; r <= rounds; ++r)); do
    start=$(date +%s)
    status=0
    ctest --test-dir "$top/build" -R 'windows_pc_run|WindowsHost' --output-on-failure > "$top/build/soak-round.log" 2>&1 ||
        status=$?
    verdict=passed
    if [ $status -ne 0 ]; then
        # The round's answers are kept with its log: the next round starts afresh.
        verdict="FAILED (build/soak-round-$r.log, its answers in build/soak-round-$r-results)"
        cp "$top/build/soak-round.log" "$top/build/soak-round-$r.log"
        rm -rf "$top/build/soak-round-$r-results"
        cp -r "$top/build/windows-results" "$top/build/soak-round-$r-results" 2> /dev/null || true
        failed=1
    fi
    echo "soak-test: round $r of $rounds, $(( $(date +%s) - start )) s: $verdict"
    for w in "$top"/build/windows-results/*.watchdog; do
        [ -f "$w" ] && sed "s|^|soak-test:   line $(basename "$w" .watchdog): |" "$w"
    done
done
exit $failed
