#!/bin/sh
# What a user waits for: `gildwerk-cli export --mode all` and `gildwerk-cli items`, each run as a
# whole fresh process, side by side with their baselines, which take turns with them run by run:
#  - export: the same decoded pixels written by libpng at its defaults into as many files
#    (bench_files libpng), both into a fresh folder; pinned to one core, then on all cores;
#    and the least any export of those pictures must do: the export's own files made again
#    from memory as the export makes a file (bench_files unpack), on one thread and on two,
#    and on one thread plainly, as libpng's files are made (plain: not atomic);
#  - items: mapping the file and counting "ENTRY" with memchr (bench_files scan); on all cores,
#    where the open reads items ahead on the further ones, and pinned to one core (items1).
# Also the peak memory of `items` over the file's size, and perf stat's page faults of an
# export when perf can count them. At the start and at the end, the same integer work on one
# thread and on two at once (bench_files cpu) shows what two cores gave over one at the time: on
# a virtual machine two cores can share one, and the host's load changes the speed of one.
#
#   bench/whole_process.sh BUILD_DIR [OTHER_CLI]
#
# BUILD_DIR is a benchmark build (GILDWERK_BENCH=ON). OTHER_CLI, when given, is a second
# gildwerk-cli (an older build) measured in the same runs. Sizes and counts come from the
# environment: SPRITES (sprite items per export container, default "250 1000": about 25 and
# 100 MB; "4000" makes one of about 400 MB, whose libpng baseline should take 1.5 min a run),
# SMALL (items of containers of small sprites, sizes divided by 8, exported the same way, default
# "18000": about 279 000 files; SMALL_RUNS rounds, default 3), LARGE ("MB:items" pairs for items,
# default "25:1000 100:4000 100:16000 400:16000 400:64000"), TINY (items of small-sprite
# containers whose export cost per item shows whether it grows with the item count, default
# "1000 4000"), RUNS (default 5); an empty SPRITES, SMALL, LARGE or TINY skips that part.
# INSTRUCTIONS=1 also counts the instructions of each `items` run and of the scan with valgrind's
# callgrind: on a machine whose speed wanders they show a change of a few per cent that the times
# hide. The sprite containers number their items from 100, so the few IDs whose block counts
# AutoCheck corrects are among them: the exports run with --no-auto-check.
set -eu

build=${1:?usage: bench/whole_process.sh BUILD_DIR [OTHER_CLI]}
other=${2:-}
sprites=${SPRITES-250 1000}
small=${SMALL-18000}
small_runs=${SMALL_RUNS:-3}
large=${LARGE-25:1000 100:4000 100:16000 400:16000 400:64000}
tiny=${TINY-1000 4000}
runs=${RUNS:-5}
cli=$build/gildwerk-cli
files=$build/bench_files
tools="hyperfine taskset python3"
[ "${INSTRUCTIONS:-0}" = 1 ] && tools="$tools valgrind"
for tool in $tools; do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done
[ -x "$cli" ] && [ -x "$files" ] || {
    echo "$build has no gildwerk-cli or bench_files: configure it with -DGILDWERK_BENCH=ON" >&2
    exit 2
}

work=${WORK:-$(mktemp -d)}
trap 'rm -rf "$work"' EXIT
results=$work/results.txt
: >"$results"

# Runs each command once, in turn, for WARMUP rounds that are not kept and then RUNS rounds,
# each run timed by hyperfine, and merges the runs into one json (OUT) of hyperfine's form with
# the median wall and cpu (user + system) times added. The speed of the machine the project is
# measured on wanders by a factor of two and more within minutes: commands timed in one block
# each would meet different speeds, commands taking turns meet the same.
#   rounds OUT RUNS WARMUP PREPARE OUTPUT -n NAME COMMAND [-n NAME COMMAND ...]
# PREPARE (may be empty) runs before every run, untimed; OUTPUT is hyperfine's --output.
rounds() {
    out=$1 nruns=$2 warmup=$3 prepare=$4 output=$5
    shift 5
    parts=$work/rounds
    rm -rf "$parts"
    mkdir "$parts"
    k=0
    while [ $# -ge 3 ]; do
        eval "name_$k=\$2 command_$k=\$3"
        k=$((k + 1))
        shift 3
    done
    r=0
    while [ "$r" -lt $((warmup + nruns)) ]; do
        i=0
        while [ "$i" -lt "$k" ]; do
            eval "name=\$name_$i command=\$command_$i"
            hyperfine -N --runs 1 --output="$output" ${prepare:+--prepare "$prepare"} \
                --export-json "$parts/$r.$i.json" -n "$name" "$command" >/dev/null
            i=$((i + 1))
        done
        r=$((r + 1))
    done
    python3 - "$out" "$parts" "$warmup" "$nruns" "$k" <<'EOF'
import json, statistics, sys
out, parts = sys.argv[1], sys.argv[2]
warmup, runs, k = map(int, sys.argv[3:])
results = []
for i in range(k):
    rs = [json.load(open(f"{parts}/{r}.{i}.json"))["results"][0]
          for r in range(warmup, warmup + runs)]
    times = [x["times"][0] for x in rs]
    x = {"command": rs[0]["command"], "times": times, "mean": statistics.mean(times),
         "median": statistics.median(times), "user": statistics.mean(x["user"] for x in rs),
         "system": statistics.mean(x["system"] for x in rs),
         "cpu_median": statistics.median(x["user"] + x["system"] for x in rs)}
    results.append(x)
    print(f'{x["command"]:>8}: median {x["median"] * 1e3:8.1f} ms, range {min(times) * 1e3:.1f}'
          f' .. {max(times) * 1e3:.1f} ms, user {x["user"] * 1e3:.1f} ms,'
          f' system {x["system"] * 1e3:.1f} ms')
json.dump({"results": results}, open(out, "w"))
EOF
}

# median of command $2 / median of command $3 in the json $1 of rounds: wall time, and cpu time
# (user + system), which a machine busy with other work disturbs less
ratio() {
    python3 - "$1" "$2" "$3" <<'EOF'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
a, b = r[sys.argv[2]], r[sys.argv[3]]
ca, cb = a["cpu_median"], b["cpu_median"]
print(f'{sys.argv[2]} {a["median"]:.3f} s / {sys.argv[3]} {b["median"]:.3f} s'
      f' = {a["median"] / b["median"]:.3f}; cpu {ca:.3f} s / {cb:.3f} s = {ca / cb:.3f}')
EOF
}

bytes_below() { du -sb "$1" | cut -f1; }

# the instructions callgrind counts for command $2... of the items part, printed under label $1
instructions() {
    label=$1
    shift
    ir=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p')
    echo "  items $mb MB / $n items: $label $ir instructions" | tee -a "$results"
}

# The medians of three turns of bench_files cpu on one thread and on two, and the throughput of
# two cores over one's; printed under label $1
cpu_probe() {
    ones= twos=
    for _ in 1 2 3; do
        ones="$ones $("$files" cpu 1)"
        twos="$twos $("$files" cpu 2)"
    done
    python3 - "$1" "$ones" "$twos" <<'EOF' | tee -a "$results"
import statistics, sys
one = statistics.median(map(float, sys.argv[2].split()))
two = statistics.median(map(float, sys.argv[3].split()))
print(f"cpu {sys.argv[1]}: the same work took {one:.3f} s on one thread, {two:.3f} s on each of"
      f" two at once: two cores gave {2 * one / two:.2f} times one core's throughput")
EOF
}

cpu_probe "at the start"

# The export part for a container of $1 sprite items, their sizes divided by 2^$2, over $3
# rounds. Its lines start with $4.
export_part() {
    n=$1 shrink=$2 nruns=$3 label=$4
    file=$work/sprites$n.dat
    "$files" sprites "$n" "$file" "$shrink"
    mb=$(( $(wc -c <"$file") / 1000000 ))
    "$cli" export "$file" --out "$work/ref" --mode all --no-auto-check >/dev/null
    "$files" dump "$work/ref" "$work/raw" >/dev/null
    "$files" pack "$work/ref" "$work/pack" >/dev/null
    "$files" libpng "$work/raw" "$work/plain"
    echo "$label $n items, $mb MB: export $(bytes_below "$work/ref") bytes in" \
        "$(find "$work/ref" -type f | wc -l) files, libpng defaults $(bytes_below "$work/plain")" \
        "bytes" | tee -a "$results"
    set -- -n export "taskset -c 0 $cli export $file --out $work/out --mode all --no-auto-check" \
        -n export2 "$cli export $file --out $work/out --mode all --no-auto-check" \
        -n libpng "taskset -c 0 $files libpng $work/raw $work/out" \
        -n files "taskset -c 0 $files unpack $work/pack $work/out 1" \
        -n files2 "$files unpack $work/pack $work/out 2" \
        -n plain "taskset -c 0 $files unpack $work/pack $work/out 1 plain"
    [ -n "$other" ] && set -- "$@" \
        -n other "taskset -c 0 $other export $file --out $work/out --mode all --no-auto-check" \
        -n other2 "$other export $file --out $work/out --mode all --no-auto-check"
    rounds "$work/e.json" "$nruns" 0 "rm -rf $work/out" null "$@"
    { ratio "$work/e.json" export libpng
      ratio "$work/e.json" export2 libpng
      ratio "$work/e.json" export2 export
      ratio "$work/e.json" files2 libpng
      ratio "$work/e.json" plain libpng
      ratio "$work/e.json" files plain
      ratio "$work/e.json" export files
      ratio "$work/e.json" export2 files2
      if [ -n "$other" ]; then
          ratio "$work/e.json" other libpng
          ratio "$work/e.json" other2 other
          ratio "$work/e.json" export other
      fi; } | sed "s/^/  $mb MB: /" | tee -a "$results"
    if command -v perf >/dev/null && perf stat -e page-faults true >/dev/null 2>&1; then
        for c in "$cli" $other; do
            rm -rf "$work/out"
            faults=$(perf stat -x, -e page-faults "$c" export "$file" --out "$work/out" \
                --mode all --no-auto-check 2>&1 >/dev/null | grep page-faults | cut -d, -f1)
            echo "  $mb MB: $c export: $faults page faults" | tee -a "$results"
        done
    fi
    rm -rf "$work/ref" "$work/plain" "$work/out" "$work/raw" "$work/pack" "$file"
}

for n in $sprites; do
    export_part "$n" 0 "$runs" sprites
done
for n in $small; do
    export_part "$n" 3 "$small_runs" "small sprites"
done

for n in $tiny; do
    file=$work/tiny$n.dat
    "$files" sprites "$n" "$file" 2
    set -- -n export "taskset -c 0 $cli export $file --out $work/out --mode all --no-auto-check"
    [ -n "$other" ] && set -- "$@" \
        -n other "taskset -c 0 $other export $file --out $work/out --mode all --no-auto-check"
    rounds "$work/t.json" "$runs" 0 "rm -rf $work/out" null "$@"
    python3 - "$work/t.json" "$n" <<'EOF' | tee -a "$results"
import json, sys
n = int(sys.argv[2])
for x in json.load(open(sys.argv[1]))["results"]:
    cpu = x["cpu_median"]
    print(f'  small sprites, {n} items: {x["command"]} cpu {cpu:.3f} s, {cpu / n * 1e6:.0f} us per item')
EOF
    rm -rf "$work/out" "$file"
done

for pair in $large; do
    mb=${pair%%:*}
    n=${pair#*:}
    file=$work/large.dat
    "$files" large "$n" "$(( mb * 1000000 ))" "$file"
    set -- -n items "$cli items $file" -n items1 "taskset -c 0 $cli items $file" \
        -n scan "$files scan $file"
    [ -n "$other" ] && set -- "$@" -n other "$other items $file" \
        -n other1 "taskset -c 0 $other items $file"
    rounds "$work/i.json" "$((runs * 2))" 2 "" pipe "$@"
    { ratio "$work/i.json" items scan
      ratio "$work/i.json" items1 scan
      [ -n "$other" ] && ratio "$work/i.json" other scan &&
          ratio "$work/i.json" other1 scan || true; } |
        sed "s/^/  items $mb MB \/ $n items: /" | tee -a "$results"
    if [ "${INSTRUCTIONS:-0}" = 1 ]; then
        instructions items "$cli" items "$file"
        [ -n "$other" ] && instructions other "$other" items "$file"
        instructions scan "$files" scan "$file"
    fi
    size_kb=$(( $(wc -c <"$file") / 1024 ))
    for c in "$cli" $other; do
        peak=$(/usr/bin/time -f %M "$c" items "$file" 2>&1 >/dev/null | tail -1)
        echo "  items $mb MB / $n items: $c peak $peak KB, file $size_kb KB," \
            "$(( (peak - size_kb) * 1024 / n )) bytes per item over the file" | tee -a "$results"
    done
    rm -f "$file"
done

cpu_probe "at the end"

echo
cat "$results"
