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
# cannot hold still). Two more keep the popover open on its home page with the demo wearer
# moving, at device pixel ratio 1 and 2. SETTLE and MEASURE (seconds) may be set in the
# environment.
#
# A third run holds the screen veil up, on two 1920 x 1080 monitors with a compositor (the
# launcher's `monitors` mode): a replayed head, upright, then slouched 30 degrees past its
# upright pose (the veil rises to full), then upright again. It reports the CPU share at rest
# before the slouch, while the veil rises and while it stands, and PSS before, while up and 5 s
# after it lifted.
#
# With --routine it measures a neck break instead of all that: the demo wearer, `nulva intent
# start-neck-break` once settled, the popover left open on the player (its window is checked
# before and after the minute), at QT_SCALE_FACTOR 1 and 2.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
settle=${SETTLE:-20}
measure=${MEASURE:-60}

if [ "${1:-}" != "--inner" ] && [ "${1:-}" != "--veil" ] && [ "${1:-}" != "--player" ]; then
    routine=
    if [ "${1:-}" = "--routine" ]; then
        routine=yes
        shift
    fi
    build=$(cd "${1:-$here/../build}" && pwd)
    for file in "$build/app/nulva" "$build/tests/app/tray/app_tray_host"; do
        [ -x "$file" ] || { echo "idle-cost: $file is missing: build nulva and app_tray_host" >&2; exit 2; }
    done
    # The test launcher's display (numbered by Xvfb itself, so runs beside ctest never race for
    # one) and a session bus inside it, so that what the bus starts on demand finds the display.
    if [ -n "$routine" ]; then
        exec /usr/bin/python3 "$here/../tests/platform/backends/backend_env.py" desktop -- "$0" --player "$build"
    fi
    /usr/bin/python3 "$here/../tests/platform/backends/backend_env.py" desktop -- "$0" --inner "$build"
    exec /usr/bin/python3 "$here/../tests/platform/backends/backend_env.py" monitors -- "$0" --veil "$build"
fi

mode=$1
build=$2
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

# prepare LABEL: fresh folders for one run, onboarding done and calibrated to the recordings'
# upright pose; sets home.
prepare() {
    home="$work/$1"
    mkdir -p "$home/config/studio.quorvale.Nulva" "$home/data" "$home/home" "$home/run"
    chmod 700 "$home/run"
    # Onboarding done, and the demo wearer's upright (4.4 degrees down) as the calibration.
    table=$(printf '%s' '{"-":{"pitch":-4.4,"roll":0.0,"date":800000000.0}}' | base64 -w0)
    cat >"$home/config/studio.quorvale.Nulva/defaults.json" <<JSON
{"nulva.onboardingCompleted": true,
 "nulva.calibration.devices": {"\$data": "$table"},
 "nulva.calibration.lastDevice": "-"}
JSON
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
    prepare "$label"
    before=$(grep -c '^registered' "$work/host.log" || true)
    if [ -n "$scale" ] && [ "$mode" != --player ]; then launch=; else launch=--launched-at-login; fi
    set -- XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
        HOME="$home/home" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="${scale:-1}" ${scale:+NULVA_LOG_STDERR=1}
    env "$@" "$build/app/nulva" $launch "--motion=$motion" >"$home/nulva.log" 2>&1 &
    nulva=$!
    sleep "$settle"
    if ! kill -0 "$nulva" 2>/dev/null; then
        echo "idle-cost: nulva ended early" >&2
        cat "$home/nulva.log" >&2
        exit 1
    fi
    if [ -n "$scale" ] && [ "$mode" != --player ] && ! grep -q 'popover shows popover.page.home' "$home/nulva.log"; then
        echo "idle-cost: the popover did not show its home page" >&2
    fi
    after=$(grep -c '^registered' "$work/host.log" || true)
    if [ -n "$scale" ] && [ "$mode" = --player ]; then
        env "$@" "$build/app/nulva" intent start-neck-break >>"$home/nulva.log" 2>&1
        sleep 5
        player_shown "$scale" || { echo "idle-cost: the player did not open" >&2; exit 1; }
    fi
    start=$(cpu_ticks "$nulva")
    sleep "$measure"
    end=$(cpu_ticks "$nulva")
    if [ -n "$scale" ] && [ "$mode" = --player ] && ! player_shown "$scale"; then
        echo "idle-cost: the player closed during the measurement" >&2
        exit 1
    fi
    pss=$(awk '/^Pss:/ { print $2 }' "/proc/$nulva/smaps_rollup")
    kill -TERM "$nulva"
    wait "$nulva" || true
    nulva=
    if [ "$mode" = --player ]; then where="player open at ratio $scale"; elif [ -n "$scale" ]; then
        where="home page open at ratio $scale"; elif [ $((after - before)) -gt 0 ]; then
        where="in the tray: yes"; else where="in the tray: NO"; fi
    awk -v label="$label" -v used=$((end - start)) -v ticks="$ticks" -v seconds="$measure" -v pss="$pss" \
        -v where="$where" 'BEGIN {
        printf "%-7s CPU %.3f %% of one core over %d s (%d ticks), PSS %.1f MB, %s\n",
            label, used / ticks / seconds * 100, seconds, used, pss / 1024, where
    }'
}

# Proportional memory in MB, and its anonymous, file-backed and shared-memory parts.
pss_mb() {
    awk '/^Pss:/ { p = $2 } /^Pss_Anon:/ { a = $2 } /^Pss_File:/ { f = $2 } /^Pss_Shmem:/ { s = $2 }
        END { printf "%.1f (anon %.1f, file %.1f, shm %.1f)", p / 1024, a / 1024, f / 1024, s / 1024 }' \
        "/proc/$1/smaps_rollup"
}

# Waits until SECONDS after the start of the run.
sleep_until() {
    left=$(awk -v start="$started" -v at="$1" -v now="$(date +%s.%N)" 'BEGIN { printf "%.2f", start + at - now }')
    if awk -v left="$left" 'BEGIN { exit !(left > 0) }'; then sleep "$left"; fi
}

# The CPU share of one core between two tick counts over seconds.
share() {
    awk -v used=$(($2 - $1)) -v ticks="$ticks" -v seconds="$3" 'BEGIN { printf "%.3f", used / ticks / seconds * 100 }'
}

veil_run() {
    m=$measure
    idle_to=$((settle + m))
    slouch_at=$((idle_to + 2))
    # The veil waits 5 s past the threshold (a third of the default 15 s hold), then rises
    # 0.0375 to 0.075 a second: still rising 6 to 21 s in, standing from 40 s on.
    rise_from=$((slouch_at + 6))
    rise_to=$((rise_from + 15))
    still_from=$((slouch_at + 40))
    still_to=$((still_from + m))
    sit_at=$((still_to + 2))
    # Recedes in 1.5 s, windows gone 0.4 s later; then 5 s.
    after_at=$((sit_at + 2 + 5))
    awk -v slouch="$slouch_at" -v sit="$sit_at" -v end=$((after_at + 20)) 'BEGIN {
        print "# nulva-motion 1"
        print "t,pitch,roll,yaw"
        for (k = 0; k <= end * 25; k++) {
            t = k * 0.04
            printf "%.2f,%.1f,0.0,0.0\n", t, (t >= slouch && t < sit) ? -34.4 : -4.4
        }
    }' >"$work/slouch.motion"

    prepare veil
    started=$(date +%s.%N)
    env XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
        HOME="$home/home" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb NULVA_LOG_STDERR=1 \
        "$build/app/nulva" --launched-at-login "--motion=replay:$work/slouch.motion" >"$home/nulva.log" 2>&1 &
    nulva=$!
    sleep_until "$settle"
    idle_start=$(cpu_ticks "$nulva")
    sleep_until "$idle_to"
    idle_end=$(cpu_ticks "$nulva")
    pss_before=$(pss_mb "$nulva")
    sleep_until "$rise_from"
    rise_start=$(cpu_ticks "$nulva")
    sleep_until "$rise_to"
    rise_end=$(cpu_ticks "$nulva")
    sleep_until "$still_from"
    still_start=$(cpu_ticks "$nulva")
    sleep_until "$still_to"
    still_end=$(cpu_ticks "$nulva")
    pss_up=$(pss_mb "$nulva")
    sleep_until "$after_at"
    pss_after=$(pss_mb "$nulva")
    kill -TERM "$nulva"
    wait "$nulva" || true
    nulva=

    downs=$(grep -c 'veil down' "$home/nulva.log" || true)
    ups=$(grep -c 'veil up' "$home/nulva.log" || true)
    echo "Nulva holding the screen veil up on two 1920 x 1080 monitors with a compositor ($build)"
    echo "veil    CPU at rest $(share "$idle_start" "$idle_end" "$m") %, rising $(share "$rise_start" "$rise_end" 15) %," \
        "standing $(share "$still_start" "$still_end" "$m") % of one core"
    echo "veil    PSS before ${pss_before} MB, up ${pss_up} MB, 5 s after the lift ${pss_after} MB" \
        "(veil down ${downs}x, up ${ups}x)"
    if [ "$downs" != 1 ] || [ "$ups" != 1 ]; then
        echo "idle-cost: the veil did not go down and up once each:" >&2
        grep -i 'veil\|posture' "$home/nulva.log" | tail -20 >&2
    fi
}

if [ "$mode" = --veil ]; then
    veil_run
    exit 0
fi

if [ "$mode" = --player ]; then
    echo "Nulva during a neck break, the popover open on the player ($build; settle ${settle} s, measure ${measure} s)"
    run ratio-1 demo 1
    run ratio-2 demo 2
    exit 0
fi

still_recording $((settle + measure + 30)) "$work/still.motion"
echo "Nulva at rest ($build; settle ${settle} s, measure ${measure} s)"
run moving demo
run still "replay:$work/still.motion"
run open demo 1
run open2x demo 2
