#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Release build with the
# GUI tests (offscreen), then the core tests built with AddressSanitizer and UBSan, then every
# fuzz target for 20 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

scripts/build.sh
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGILDWERK_GUI=OFF \
  -DGILDWERK_SANITIZE=ON >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# Every fuzz target for a short while (clang, ASan and UBSan, at most 512 MB): a crash, a broken
# property, a leak or a memory amplification fails the run.
scripts/fuzz.sh 20
