#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Release build with the
# GUI tests (offscreen); from one clang build with AddressSanitizer and UBSan, the tests of the
# toolkit-free rooms; the tests of the rooms with threads under ThreadSanitizer; every fuzz
# target for 20 seconds.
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

# build-tsan/ holds the tests of the rooms that run threads (the export's workers, the read-ahead
# of an open, the settings written ahead) under ThreadSanitizer. Left out are the file snapshot's
# lease tests: the lease's signal waits there until the blocked write it should answer returns.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGILDWERK_GUI=OFF \
  -DGILDWERK_UNITY=ON -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan --target core_tests session_tests graphics_tests
for t in core_tests session_tests graphics_tests; do
  TSAN_OPTIONS=halt_on_error=1 build-tsan/$t --gtest_brief=1 --gtest_filter='-FileSnapshot.*'
done

# Every fuzz target for a short while (at most 512 MB): a crash, a broken property, a leak or a
# memory amplification fails the run.
FUZZ_BUILD=0 scripts/fuzz.sh 20
