#!/usr/bin/env bash
# Configures, builds and runs the sanitized native tests in their own tree,
# against the normal build's cross-built libraries (cmake/Sanitized.cmake).
#   run.sh SOURCE NORMAL_BUILD SANITIZED_BUILD
# SANITIZED_JOBS sets how many compilers and tests run at once (all the
# processors unless told: under `ctest -j` the other long test beside it is the
# emulated PC, which uses few of them).
set -euo pipefail
if [ $# -ne 3 ]; then
    echo "usage: $0 SOURCE NORMAL_BUILD SANITIZED_BUILD" >&2
    exit 2
fi
source=$(cd "$1" && pwd) normal=$(cd "$2" && pwd) tree=$3
jobs=${SANITIZED_JOBS:-$(nproc)}
mkdir -p "$tree"
log=$tree/build.log

start=$SECONDS
# The compiler's output only when it fails: a whole build's lines would bury
# the tests' reports.
if ! { cmake -S "$source" -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE_AGAINST="$normal" &&
       cmake --build "$tree" -j"$jobs"; } > "$log" 2>&1; then
    tail -n 100 "$log"
    echo "The sanitized build in $tree failed; its whole log is $log." >&2
    exit 1
fi
built=$SECONDS
echo "Sanitized build: $((built - start)) s."

status=0
# An empty list of tests fails: a tree whose tests were never listed has tested nothing.
ctest --test-dir "$tree" --no-tests=error --output-on-failure -j"$jobs" || status=$?
echo "Sanitized build: $((built - start)) s; its tests: $((SECONDS - built)) s."
exit $status
