#!/usr/bin/env bash
# Builds everything (as ./build.sh does: libraries, previews, release) and runs
# every test through CTest. The first run also builds the emulated 32-bit PC
# for the Windows test and keeps it in /var/cache/gauge-winvm.
set -euo pipefail
cd "$(dirname "$0")"
./build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
