#!/usr/bin/env bash
# Builds everything (as ./build.sh does: libraries, previews, release) and runs
# every test through CTest. The first run also builds the emulated 32-bit PC
# for the Windows test and keeps it in /var/cache/gauge-winvm. One of the tests
# builds and runs the native tests again under the sanitizers, beside the
# Windows test (tests/sanitized/run.sh).
set -euo pipefail
cd "$(dirname "$0")"
./build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
