#!/usr/bin/env bash
# The real program on a virtual X server, measured from outside:
#   bench/desktop/run.sh DISPLAY_NUMBER [GAME_BINARY]
#
#   wait    CPU of the whole process (and its busiest threads) for 10 s while a game waits
#           for the child, nothing moving (pidstat -t)
#   drive   the same while the vehicle drives up and down for 10 s, the time of each
#           SDL_UpdateWindowSurfaceRects (a preloaded timing library) and the intervals between
#           them while it drives straight on (the turns at each end are left out)
#   memory  resident memory after each of 105 exercises: seven games of 15 places played one
#           after another through the menu ("dalej" on every place, then "stop" and the
#           results' "wyjście")
#
# Environment: MEMORY=0 skips the memory part; anything else set (SDL_FRAMEBUFFER_ACCELERATION
# for one) reaches the game. Needs Xvfb, xdotool and pidstat (sysstat), which
# scripts/install-deps.sh installs, and a build of the game, its data and
# bench/libpresent_timing_shim.so (scripts/build.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
number=${1:?usage: $0 DISPLAY_NUMBER [GAME_BINARY]}
game=${2:-$root/build/app/trelvistano}
shim=$root/build/bench/libpresent_timing_shim.so
work=$(mktemp -d)

# The server writes its display number to descriptor 3 once it accepts connections.
Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp -displayfd 3 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xserver=$!
pid=
cleanup() {
    # The game saves its settings into $work as it ends: let it finish before the folder goes.
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    # The display number is free for the next run only once the server has gone.
    kill "$xserver" 2>/dev/null || true
    wait "$xserver" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    if ! kill -0 "$xserver" 2>/dev/null; then
        echo "Xvfb :$number did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb :$number was not ready after 10 s" >&2
    exit 1
fi

export DISPLAY=":$number" SDL_AUDIODRIVER=dummy
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"

# Screen points of the 1280×1024 layout.
click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; }
amount15() { click 778 541; }
start() { click 1210 455; }
dalej() { click 1220 157; }
stop() { click 1219 475; }
# The results' "wyjście" often lets its first click pass (seen on this build); a second click
# lands on an empty part of the menu when the first one worked.
resultsExit() { click 510 650; sleep 1; click 510 650; }

rss() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status"; }

# pidstat's averages: the process, then its three busiest threads (the main thread's id is the
# process id).
cpu() {
    pidstat -t -p "$pid" 1 "$1" >"$work/pidstat"
    awk -v pid="$pid" '$1 == "Average:" && $3 == pid && $4 == "-" { printf "process %.1f %%", $9 }' "$work/pidstat"
    awk -v pid="$pid" '$1 == "Average:" && $3 == "-" { print $9, $4 }' "$work/pidstat" |
        sort -rn | head -3 | awk -v pid="$pid" '{ printf ", thread %s%s %.1f %%", $2, ($2 == pid ? " (main)" : ""), $1 }'
    echo
}

# Median, 90th and 99th percentile of a column of numbers.
quantiles() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) { print "none"; exit }
        printf "n %d, median %.3f, p90 %.3f, p99 %.3f", NR, v[int(NR * 0.5) + 1], v[int(NR * 0.9) + 1], v[int(NR * 0.99) + 1] }'
}

(cd "$root/build/game" && PRESENT_TIMING_FILE=$work/presents LD_PRELOAD=$shim exec "$game") &
pid=$!
sleep 4
echo "menu: rss $(rss) MiB, $(grep Threads "/proc/$pid/status")"
amount15
sleep 0.5
start
sleep 4

echo "wait: $(cpu 10)"

: >"$work/presents"
: >"$work/straight"
now() { echo "${EPOCHREALTIME/./}"; }
cpu 10 >"$work/drive-cpu" &
for _ in 1 2 3 4; do
    for key in Up Down; do
        xdotool keydown $key
        from=$(now)
        sleep 1.25
        echo "$((from + 500000)) $(now)" >>"$work/straight"
        xdotool keyup $key
    done
done
wait $!
cp "$work/presents" "$work/drive"
echo "drive: $(cat "$work/drive-cpu")"
echo "drive: present ms: $(awk '{ print $2 / 1000 }' "$work/drive" | quantiles)"
# Intervals between presents while the vehicle drives straight on: from half a second after a
# key went down (the turn is over) until it goes up.
echo "drive: frame interval ms: $(awk 'NR == FNR { from[NR] = $1; to[NR] = $2; n = NR; next }
    { for (i = 1; i <= n; ++i) if ($1 >= from[i] && $1 <= to[i]) { if (last >= from[i]) print ($1 - last) / 1000; break }
      last = $1 }' "$work/straight" "$work/drive" | quantiles)"
echo "drive: $(grep Threads "/proc/$pid/status")"

if [ "${MEMORY:-1}" != 0 ]; then
    stop
    sleep 1.5
    resultsExit
    sleep 3
    exercises=0
    first=
    peak=0
    for game in 1 2 3 4 5 6 7; do
        start
        sleep 2.5
        for place in $(seq 1 15); do
            [ "$place" -gt 1 ] && { dalej; sleep 0.6; }
            exercises=$((exercises + 1))
            now=$(rss)
            [ -z "$first" ] && first=$now
            peak=$(awk -v a="$peak" -v b="$now" 'BEGIN { print (b > a ? b : a) }')
            printf '%s ' "$now" >>"$work/memory"
        done
        echo "memory: game $game: $(cat "$work/memory")"
        : >"$work/memory"
        stop
        sleep 1.5
        resultsExit
        sleep 3
        echo "memory: menu after game $game: rss $(rss) MiB"
    done
    echo "memory: $exercises exercises, first $first MiB, end $(rss) MiB, peak $peak MiB," \
        "growth $(awk -v a="$first" -v b="$(rss)" 'BEGIN { printf "%.1f", b - a }') MiB"
fi
