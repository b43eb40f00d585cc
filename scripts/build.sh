#!/usr/bin/env bash
# Configures and builds one configuration: scripts/build.sh [--game | --sanitize | --tsan]
#   (none)      build/       the normal build: the game, its data, the tests and benchmarks
#   --game      build/       the normal build, but only the game and its data
#   --sanitize  build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer
#   --tsan      build-tsan/  ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
targets=()
case "${1:-}" in
    --game) targets=(--target trelvistano game_data) ;;
    --sanitize) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DTRELVISTANO_SANITIZE=ON -DTRELVISTANO_BENCH=OFF) ;;
    --tsan) dir=build-tsan; flags=(-DCMAKE_BUILD_TYPE=Debug -DTRELVISTANO_TSAN=ON -DTRELVISTANO_BENCH=OFF) ;;
    "") ;;
    *) echo "usage: $0 [--game | --sanitize | --tsan]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}" "${targets[@]}"
