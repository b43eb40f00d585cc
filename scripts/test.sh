#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: scripts/test.sh [--sanitize | --tsan]
# With --tsan only the tests of threaded code run (names matching Thread, Timing, SynchLoop,
# Application, Fade, Keys, and the game form's Navigation and GameForm).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh "$@"
case "${1:-}" in
    --sanitize) ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" ;;
    --tsan) TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --test-dir build-tsan --output-on-failure --parallel "$(nproc)" \
        -R 'Thread|Timing|SynchLoop|Application|Fade|Keys|Navigation|GameForm' ;;
    *) ctest --test-dir build --output-on-failure --parallel "$(nproc)" ;;
esac
