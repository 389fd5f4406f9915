#!/bin/sh
# What Nulva costs while it sits in the tray: starts the built program with the demo wearer on
# a private session bus and an Xvfb display, in the tray of the test's host (app_tray_host),
# lets it settle, then reports its CPU time over a minute as a share of one core (utime +
# stime from /proc/PID/stat) and its proportional memory (Pss of /proc/PID/smaps_rollup).
# Reports; never fails on the figures.
#
#   bench/idle-cost.sh [--routine] [BUILD_DIR]   (default: build; a Release build gives the real figures)
#
# Nulva runs as started at login (--launched-at-login): in the tray, the popover closed. Two
# runs: the demo wearer moving its head (--motion=demo), and a still head, a recording of one
# upright pose at the demo's 25 samples a second played with --motion=replay (the demo wearer
# cannot hold still). SETTLE and MEASURE (seconds) may be set in the environment.
#
# With --routine it measures a neck break instead: the demo wearer, `nulva intent
# start-neck-break` once settled, the popover left open on the player (its window is checked
# before and after the minute), at QT_SCALE_FACTOR 1 and 2.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
settle=${SETTLE:-20}
measure=${MEASURE:-60}

if [ "${1:-}" != "--inner" ]; then
    mode=idle
    if [ "${1:-}" = "--routine" ]; then
        mode=routine
        shift
    fi
    build=$(cd "${1:-$here/../build}" && pwd)
    for file in "$build/app/nulva" "$build/tests/app/tray/app_tray_host"; do
        [ -x "$file" ] || { echo "idle-cost: $file is missing: build nulva and app_tray_host" >&2; exit 2; }
    done
    # The test launcher's display (numbered by Xvfb itself, so runs beside ctest never race for
    # one) and a session bus inside it, so that what the bus starts on demand finds the display.
    exec /usr/bin/python3 "$here/../tests/platform/backends/backend_env.py" desktop -- "$0" --inner "$build" "$mode"
fi

build=$2
mode=$3
work=$(mktemp -d)
host=
nulva=
cleanup() {
    [ -n "$nulva" ] && kill "$nulva" 2>/dev/null || true
    [ -n "$host" ] && kill "$host" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$build/tests/app/tray/app_tray_host" >"$work/host.log" 2>&1 &
host=$!
tries=0
until grep -q '^ready' "$work/host.log" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || { echo "idle-cost: the tray host did not start" >&2; cat "$work/host.log" >&2; exit 1; }
    sleep 0.05
done

ticks=$(getconf CLK_TCK)

# utime + stime of a process, in clock ticks (fields 14 and 15; the name field may hold spaces).
cpu_ticks() {
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# A still wearer: the demo's upright pose, unchanged, 25 times a second.
still_recording() {
    awk -v n="$1" 'BEGIN {
        print "# nulva-motion 1"
        print "t,pitch,roll,yaw"
        for (k = 0; k <= n * 25; k++) printf "%.2f,-4.4,0.0,0.0\n", k * 0.04
    }' >"$2"
}

# Whether the player's popover is on the screen at scale factor $1 (360 by 572 points).
player_shown() {
    xwininfo -root -tree | grep -q " $((360 * $1))x$((572 * $1))+"
}

# run LABEL MOTION [SCALE]: one measured run in fresh folders; with a scale factor, a neck break
# in the popover.
run() {
    label=$1
    motion=$2
    scale=${3:-}
    home="$work/$label"
    mkdir -p "$home/config/studio.quorvale.Nulva" "$home/data" "$home/home" "$home/run"
    chmod 700 "$home/run"
    # Onboarding done, and the demo wearer's upright (4.4 degrees down) as the calibration.
    table=$(printf '%s' '{"-":{"pitch":-4.4,"roll":0.0,"date":800000000.0}}' | base64 -w0)
    cat >"$home/config/studio.quorvale.Nulva/defaults.json" <<JSON
{"nulva.onboardingCompleted": true,
 "nulva.calibration.devices": {"\$data": "$table"},
 "nulva.calibration.lastDevice": "-"}
JSON
    before=$(grep -c '^registered' "$work/host.log" || true)
    set -- XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
        HOME="$home/home" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="${scale:-1}"
    env "$@" "$build/app/nulva" --launched-at-login "--motion=$motion" >"$home/nulva.log" 2>&1 &
    nulva=$!
    sleep "$settle"
    if ! kill -0 "$nulva" 2>/dev/null; then
        echo "idle-cost: nulva ended early" >&2
        cat "$home/nulva.log" >&2
        exit 1
    fi
    after=$(grep -c '^registered' "$work/host.log" || true)
    if [ -n "$scale" ]; then
        env "$@" "$build/app/nulva" intent start-neck-break >>"$home/nulva.log" 2>&1
        sleep 5
        player_shown "$scale" || { echo "idle-cost: the player did not open" >&2; exit 1; }
    fi
    start=$(cpu_ticks "$nulva")
    sleep "$measure"
    end=$(cpu_ticks "$nulva")
    if [ -n "$scale" ] && ! player_shown "$scale"; then
        echo "idle-cost: the player closed during the measurement" >&2
        exit 1
    fi
    pss=$(awk '/^Pss:/ { print $2 }' "/proc/$nulva/smaps_rollup")
    kill -TERM "$nulva"
    wait "$nulva" || true
    nulva=
    awk -v label="$label" -v used=$((end - start)) -v ticks="$ticks" -v seconds="$measure" -v pss="$pss" \
        -v tray=$((after - before)) 'BEGIN {
        printf "%-7s CPU %.3f %% of one core over %d s (%d ticks), PSS %.1f MB, in the tray: %s\n",
            label, used / ticks / seconds * 100, seconds, used, pss / 1024, (tray > 0 ? "yes" : "NO")
    }'
}

if [ "$mode" = routine ]; then
    echo "Nulva during a neck break, the popover open on the player ($build; settle ${settle} s, measure ${measure} s)"
    run ratio-1 demo 1
    run ratio-2 demo 2
    exit 0
fi

still_recording $((settle + measure + 30)) "$work/still.motion"
echo "Nulva at rest ($build; settle ${settle} s, measure ${measure} s)"
run moving demo
run still "replay:$work/still.motion"
