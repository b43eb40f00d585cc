#!/usr/bin/env bash
# Configures and builds one configuration: scripts/build.sh [--sanitize]
# The normal build goes to build/, the AddressSanitizer/UBSan build to build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-asan
    flags=(-DCMAKE_BUILD_TYPE=Debug -DTRELVISTANO_SANITIZE=ON -DTRELVISTANO_BENCH=OFF)
fi

cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
