#!/bin/sh
# gildwerk-cli find and hexdump beside GNU grep -boa and xxd on the benchmark's 100 MB container,
# each run as a whole fresh process, side by side in one hyperfine run per pair.
#
#   bench/hex_tools.sh BUILD_DIR [TEXT]
#
# BUILD_DIR is a benchmark build (GILDWERK_BENCH=ON), which has gildwerk-cli and bench_open.
# Needs hyperfine, grep and xxd. Both sides of a pair write all their output into a pipe that
# hyperfine drains (grep stops at its first match when its output is /dev/null).
set -eu

build=${1:?usage: bench/hex_tools.sh BUILD_DIR [TEXT]}
text=${2:-ENTRY}
for tool in hyperfine grep xxd; do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done
cli=$build/gildwerk-cli
[ -x "$cli" ] && [ -x "$build/bench_open" ] || {
    echo "$build has no gildwerk-cli or bench_open: configure it with -DGILDWERK_BENCH=ON" >&2
    exit 2
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/Anlagen.dat
"$build/bench_open" --write "$file"
echo "$(wc -c <"$file") bytes; $(grep -c -a -o "$text" "$file" || true) lines holding \"$text\""

hyperfine -N --output=pipe --warmup 3 --runs 30 --export-json "$work/find.json" \
    -n find "$cli find $file $text" -n grep "grep -boa $text $file"
hyperfine -N --output=pipe --warmup 1 --runs 5 --export-json "$work/hexdump.json" \
    -n hexdump "$cli hexdump $file --lines 100000000" -n xxd "xxd $file"

# The ratios of the mean times, with the targets.
ratio() {
    tr ',{' '\n\n' <"$1" | awk -F: -v target="$2" -v what="$3" '
        /"mean"/ { mean[n++] = $2 }
        END { printf "%s: %.1f x faster (target %s x)\n", what, mean[1] / mean[0], target }'
}
ratio "$work/find.json" 3 "find beside grep -boa"
ratio "$work/hexdump.json" 5 "hexdump beside xxd"
