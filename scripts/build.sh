#!/usr/bin/env bash
# Configures and builds one configuration: scripts/build.sh [--sanitize | --tsan]
#   (none)      build/       the normal build
#   --sanitize  build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer
#   --tsan      build-tsan/  ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "${1:-}" in
    --sanitize) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DTRELVISTANO_SANITIZE=ON -DTRELVISTANO_BENCH=OFF) ;;
    --tsan) dir=build-tsan; flags=(-DCMAKE_BUILD_TYPE=Debug -DTRELVISTANO_TSAN=ON -DTRELVISTANO_BENCH=OFF) ;;
    "") ;;
    *) echo "usage: $0 [--sanitize | --tsan]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"
