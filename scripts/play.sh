#!/usr/bin/env bash
# Installs what is needed, builds the game and its data (not the tests and benchmarks, which
# scripts/test.sh builds), and starts it full screen.
# The game reads its pictures, sounds and picture libraries relative to its working folder,
# which is the generated build/game folder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh --game
cd build/game
exec ../app/trelvistano
