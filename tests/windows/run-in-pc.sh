#!/usr/bin/env bash
# Test step: stages gaugehost.exe, the gauge libraries, the fixtures and the
# cases, and runs them under Wine in the emulated PC (built on first use).
#   run-in-pc.sh WIN32_OUT FIXTURES RESULTS
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
win32_out=$1 fixtures=$2 results=$3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$win32_out/gaugehost.exe" "$win32_out"/*.gau "$stage/"
cp "$fixtures/misbehaving.gau" "$fixtures/no_linkage.gau" "$fixtures/window_driver.exe" "$stage/"
cp "$here/cases.txt" "$stage/"
echo "this is a text file, not a library" > "$stage/not_a_library.gau"
# Headers intact, sections cut off: only the loader itself can refuse it.
head -c 2048 "$win32_out/Varnel_T8_MIX.gau" > "$stage/truncated.gau"
start=$(date +%s)
rm -rf "$results"
"$here/../../tools/winvm/run-batch.sh" "$results" "$here/commands.txt" "$stage"/*.exe "$stage"/cases.txt \
    "$stage"/*.gau
echo "the Windows run took $(( $(date +%s) - start )) s (the PC's build included when it was new)"
