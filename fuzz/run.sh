#!/bin/bash
# Builds the fuzz targets with clang and runs each for SECONDS seconds (default 10),
# seeded from the shared BMP suite and from small well-formed files made here.
# Usage: fuzz/run.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
seconds="${1:-10}"
build="${2:-$here/../build-fuzz}"
jobs="${JOBS:-4}"

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ not found, fuzz targets skipped"
    exit 0
fi
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$jobs"

seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/bmp" "$seeds/zq" "$seeds/lp"
suite="$here/../../shared/bmpsuite"
if [ -d "$suite" ]; then find "$suite" -name '*.bmp' -exec cp {} "$seeds/bmp/" \; ; fi

# One 80-byte record: the line, then NULs.
record() { printf '%s\n' "$1"; head -c $((79 - ${#1})) /dev/zero; }
{
    record "ca = +0.000000000000000e+00"; record "cb = +0.000000000000000e+00"
    record "cx = -7.500000000000000e-01"; record "cy = +0.000000000000000e+00"
    record "w  = +4.000000000000000e+00"; record "max_count =    50"
    record "zq_flag = 0"; record "comp_x =   400"; record "comp_y =   300"
} >"$seeds/zq/start.zq"
{ printf '\x00\x03\x10\x00'; head -c 64 /dev/urandom; } >"$seeds/lp/sixteen.lp"
{ printf '\x00\x03\x00\x01'; head -c 1024 /dev/urandom; } >"$seeds/lp/full.lp"

status=0
for target in bmp zqfile lpfile; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    case $target in bmp) seed="$seeds/bmp" ;; zqfile) seed="$seeds/zq" ;; lpfile) seed="$seeds/lp" ;; esac
    echo "fuzz: fuzz_$target for ${seconds}s"
    if ! "$build/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/crash-$target-" "$corpus" "$seed" >"$build/fuzz_$target.log" 2>&1; then
        echo "fuzz: fuzz_$target FAILED, see $build/fuzz_$target.log"
        tail -n 30 "$build/fuzz_$target.log"
        status=1
    else
        grep -E 'stat::number_of_executed_runs|cov:' "$build/fuzz_$target.log" | tail -n 2
    fi
done
exit $status
