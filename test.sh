#!/usr/bin/env bash
# Builds everything (as ./build.sh does: libraries, previews, release) and runs
# every test through CTest. The first run also builds the emulated 32-bit PC
# for the Windows test and keeps it in /var/cache/gauge-winvm: beside the
# compile, since most of its minutes are downloads and the PC's own work. One
# of the tests builds and runs the native tests again under the sanitizers,
# beside the Windows test (tests/sanitized/run.sh).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
mkdir -p build
# A PC that fails to build here is built again by the Windows test, which
# then says why; this log keeps the first try's words.
tools/winvm/build-pc.sh > build/winvm-build.log 2>&1 &
pc_build=$!
./build.sh
wait $pc_build || echo "the emulated PC did not build beside the compile (build/winvm-build.log); the Windows test tries again"
ctest --test-dir build --no-tests=error --output-on-failure -j"$(nproc)"
