#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Release build with the
# GUI tests (offscreen), then, from one clang build with AddressSanitizer and UBSan, the tests of
# the toolkit-free rooms and every fuzz target for 20 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

scripts/build.sh
ctest --test-dir build --output-on-failure -j "$jobs"

# build-fuzz/ holds the rooms, their tests and the fuzz targets, all under ASan and UBSan.
scripts/fuzz.sh build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs"

# Every fuzz target for a short while (at most 512 MB): a crash, a broken property, a leak or a
# memory amplification fails the run.
FUZZ_BUILD=0 scripts/fuzz.sh 20
