#!/usr/bin/env bash
# Runs every fuzz harness of a build folder, all at once: first over its seed corpus in fuzz/corpus
# (each file once, so whatever crashed before fails again), then on new inputs for SECONDS seconds.
# New inputs go to BUILD/fuzz-corpus/<harness>, crashing inputs to BUILD/fuzz-findings, each
# harness's output to BUILD/fuzz-logs. Exits non-zero when any harness failed; prints the runs made
# and their rate.
# usage: fuzz/run-fuzzers.sh BUILD SECONDS [HARNESS...]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
seconds=${2:?seconds per harness}
shift 2
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    for dir in fuzz/corpus/*/; do harnesses+=("$(basename "$dir")"); done
fi

mkdir -p "$build/fuzz-logs" "$build/fuzz-findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

run_one() {
    local name=$1 exe="$build/fuzz/fuzz_$1" seeds="fuzz/corpus/$1" log="$build/fuzz-logs/$1.log"
    local corpus="$build/fuzz-corpus/$1"
    mkdir -p "$corpus"
    local options=(-rss_limit_mb=2048 -timeout=60 -max_len=16384
                   "-artifact_prefix=$build/fuzz-findings/$1-")
    {
        echo "== $name: seed corpus"
        "$exe" "${options[@]}" "$seeds"/* || exit 1
        echo "== $name: $seconds s of new inputs"
        "$exe" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "$seeds" || exit 1
    } >"$log" 2>&1
}

pids=()
for name in "${harnesses[@]}"; do
    run_one "$name" &
    pids+=($!)
done
failed=0
for i in "${!harnesses[@]}"; do
    name=${harnesses[$i]}
    if wait "${pids[$i]}"; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$name.log" | grep -o '[0-9]*$')
        rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$build/fuzz-logs/$name.log" | grep -o '[0-9]*$')
        echo "fuzz $name: ${runs:-0} runs (${rate:-0}/s), no finding"
    else
        failed=1
        echo "fuzz $name: FAILED (log $build/fuzz-logs/$name.log)"
        tail -n 40 "$build/fuzz-logs/$name.log"
    fi
done
exit $failed
