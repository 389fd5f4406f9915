#!/bin/sh
# What Nulva costs while its first-run window waits on the welcome step, the demo head nodding
# every 1.6 s: starts the built program with an empty configuration and the demo wearer on a
# private session bus and an Xvfb display, lets it settle, then reports its CPU time over a
# minute as a share of one core (utime + stime from /proc/PID/stat) and its proportional
# memory (Pss of /proc/PID/smaps_rollup), at device-pixel ratio 1 and 2 (QT_SCALE_FACTOR).
# Reports; never fails on the figures.
#
#   bench/onboarding-cost.sh [BUILD_DIR]     (default: build; a Release build gives the real figures)
#
# SETTLE and MEASURE (seconds) may be set in the environment.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
settle=${SETTLE:-20}
measure=${MEASURE:-60}

if [ "${1:-}" != "--inner" ]; then
    build=$(cd "${1:-$here/../build}" && pwd)
    [ -x "$build/app/nulva" ] || { echo "onboarding-cost: $build/app/nulva is missing" >&2; exit 2; }
    # The test launcher's display and a session bus inside it.
    exec /usr/bin/python3 "$here/../tests/platform/backends/backend_env.py" desktop -- "$0" --inner "$build"
fi

build=$2
work=$(mktemp -d)
nulva=
. "$here/cost-common.sh"
trap cleanup EXIT

# run SCALE: one measured run in fresh, empty folders: a first launch.
run() {
    scale=$1
    home="$work/ratio$scale"
    mkdir -p "$home/config" "$home/data" "$home/home" "$home/run"
    chmod 700 "$home/run"
    env XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
        HOME="$home/home" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" \
        "$build/app/nulva" --motion=demo --log-stderr >"$home/nulva.log" 2>&1 &
    nulva=$!
    sleep "$settle"
    if ! kill -0 "$nulva" 2>/dev/null; then
        echo "onboarding-cost: nulva ended early" >&2
        cat "$home/nulva.log" >&2
        exit 1
    fi
    grep -q 'onboarding window shown' "$home/nulva.log" || { echo "onboarding-cost: no onboarding window" >&2; exit 1; }
    start=$(cpu_ticks "$nulva")
    sleep "$measure"
    end=$(cpu_ticks "$nulva")
    pss=$(pss_kb "$nulva")
    kill -TERM "$nulva"
    wait "$nulva" || true
    nulva=
    awk -v scale="$scale" -v used=$((end - start)) -v ticks="$ticks" -v seconds="$measure" -v pss="$pss" 'BEGIN {
        printf "ratio %s  CPU %.3f %% of one core over %d s (%d ticks), PSS %.1f MB, onboarding on the welcome step\n",
            scale, used / ticks / seconds * 100, seconds, used, pss / 1024
    }'
}

run 1
run 2
