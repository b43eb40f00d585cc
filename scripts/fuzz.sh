#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed time:
#   scripts/fuzz.sh [SECONDS]      (default 30 per target)
# A crash, leak or sanitizer report fails the run; the input that caused it is kept in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRELVISTANO_FUZZ=ON -DTRELVISTANO_TESTS=OFF -DTRELVISTANO_BENCH=OFF >/dev/null
fuzzers=(BitmapFuzzer JpegFuzzer WaveFuzzer SettingsFuzzer SocketRequestFuzzer)
cmake --build build-fuzz --parallel "$(nproc)" --target "${fuzzers[@]}"

status=0
for fuzzer in "${fuzzers[@]}"; do
    corpus=build-fuzz/corpus/$fuzzer
    mkdir -p "$corpus"
    echo "fuzz: $fuzzer for ${seconds}s"
    if ! (cd build-fuzz && "./tests/fuzz/$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
            -rss_limit_mb=2048 "corpus/$fuzzer" 2>"$fuzzer.log"); then
        tail -n 40 "build-fuzz/$fuzzer.log"
        status=1
    else
        grep -E 'stat::number_of_executed_units' "build-fuzz/$fuzzer.log" || true
    fi
done
exit $status
