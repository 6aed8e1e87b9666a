#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang under ASan and UBSan into build-fuzz/ and runs
# each for SECONDS seconds (default 60), one after the other, on one core:
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#   scripts/fuzz.sh build      # builds everything of build-fuzz/, the tests too, and runs nothing
#
# With TARGETs, only those run. FUZZ_BUILD=0 skips the build. The same build folder holds the
# tests of the toolkit-free rooms under the same sanitizers (scripts/test.sh runs them), so that
# the rooms are compiled once for both.
#
# Every target starts from its generated seed set and from what earlier runs kept in
# build-fuzz/corpus/TARGET (new inputs are added there). A run that crashes, trips a sanitizer,
# breaks a property, leaks, grows beyond FUZZ_RSS_MB (default 512) MB or spends more than
# FUZZ_TIMEOUT (default 30) seconds on one input ends that target; its input is kept in
# build-fuzz/findings/TARGET/ and the script exits 1 after the other targets have run.
# Reproduce a finding with: build-fuzz/TARGET build-fuzz/findings/TARGET/FILE
set -euo pipefail
cd "$(dirname "$0")/.."

run_seconds=${1:-60}
build_only=0
[ "$run_seconds" = build ] && build_only=1
if [ "$build_only" = 0 ] && ! [[ $run_seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi
[ $# -gt 0 ] && shift
rss_mb=${FUZZ_RSS_MB:-512}
timeout_s=${FUZZ_TIMEOUT:-30}
max_len=1048576 # inputs up to 1 MB
build=build-fuzz

# FUZZ_BUILD=0 runs what is built, e.g. for several runs side by side.
if [ "${FUZZ_BUILD:-1}" != 0 ]; then
  if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is missing (scripts/setup.sh installs it)" >&2
    exit 1
  fi
  # A build folder configured once keeps its settings (e.g. a compiler launcher). -O1 with line
  # tables is quick to compile, runs the targets fast and keeps the assertions.
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DGILDWERK_FUZZ=ON -DGILDWERK_GUI=OFF -DGILDWERK_TESTS=ON -DGILDWERK_UNITY=ON >/dev/null
  if [ "$build_only" = 1 ]; then
    cmake --build "$build"
    exit 0
  fi
  cmake --build "$build" --target fuzzers
fi
[ "$build_only" = 1 ] && exit 0

mapfile -t targets < "$build/fuzz-targets.txt"
failed=()
ran=0
for line in "${targets[@]}"; do
  [ -n "$line" ] || continue
  read -r name seeds <<<"$line"
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then
    continue
  fi
  ran=$((ran + 1))
  corpus=$build/corpus/$name
  findings=$build/findings/$name
  mkdir -p "$corpus" "$findings"
  options=(-max_total_time="$run_seconds" -rss_limit_mb="$rss_mb" -max_len="$max_len"
           -timeout="$timeout_s" -artifact_prefix="$findings/" -print_final_stats=1)
  dict=$build/fuzz-seeds/$seeds.dict
  [ -s "$dict" ] && options+=(-dict="$dict")
  echo "== $name: $run_seconds s, seeds $seeds"
  log=$build/findings/$name.log
  started=$build/findings/$name.started
  touch "$started"
  # Freed memory that ASan holds back to catch late uses counts against the limit: 64 MB of it.
  if ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64 UBSAN_OPTIONS=print_stacktrace=1 \
     "$build/$name" "${options[@]}" "$corpus" "$build/fuzz-seeds/$seeds" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | sed 's/^/   /'
  else
    failed+=("$name")
    echo "   FAILED, from $log:"
    { grep -m1 -A24 -E 'ERROR|runtime error|==== property broken|deadly signal' "$log" || tail -n 25 "$log"; } |
      sed 's/^/   | /'
    grep -E '^SUMMARY' "$log" | sed 's/^/   | /' || true
    find "$findings" -type f -newer "$started" -printf '   kept: %p\n'
  fi
done

if [ "$ran" = 0 ]; then
  echo "fuzz.sh: no target named $*; the targets are:" >&2
  cut -d' ' -f1 "$build/fuzz-targets.txt" >&2
  exit 2
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: no findings"
