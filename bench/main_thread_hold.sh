#!/bin/sh
# Runs the three main-thread hold measurements of main_thread_hold; a run that does not end
# within the limit is reported as such.
# Usage: bench/main_thread_hold.sh [build folder] [limit seconds]
build=${1:-build}
limit=${2:-60}
program="$build/bench/main_thread_hold"
for mode in drive setup factory; do
    echo "== $mode"
    SDL_AUDIODRIVER=dummy timeout "$((limit + 30))" "$program" "$mode" "$limit"
    status=$?
    [ "$status" -eq 124 ] && echo "   (still running after $((limit + 30)) s: ended from outside)"
done
exit 0
