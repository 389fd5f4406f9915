#!/bin/sh
# What the desktop widget costs while it stands on the desktop all day: starts the built
# nulva-widget (medium) on the test launcher's Xvfb display and private session bus, with a
# ready snapshot in its container, lets it settle, then reports its CPU time over a minute as a
# share of one core (utime + stime from /proc/PID/stat) and its proportional memory (Pss of
# /proc/PID/smaps_rollup). Goals: at most 0.05 % of one core and 20 MB. Reports; never fails
# on the figures.
#
#   bench/widget-idle-cost.sh [BUILD_DIR]     (default: build; a Release build gives the real figures)
#
# SETTLE and MEASURE (seconds) may be set in the environment.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
settle=${SETTLE:-10}
measure=${MEASURE:-60}

if [ "${1:-}" != "--inner" ]; then
    build=$(cd "${1:-$here/../build}" && pwd)
    [ -x "$build/widget/nulva-widget" ] || { echo "widget-idle-cost: build nulva-widget in $build first" >&2; exit 2; }
    exec /usr/bin/python3 "$here/../tests/platform/backends/backend_env.py" desktop -- "$0" --inner "$build"
fi

build=$2
work=$(mktemp -d)
widget=
. "$here/cost-common.sh"
trap cleanup EXIT

mkdir -p "$work/config" "$work/home" "$work/run" "$work/data/QZ7WM4RT2N.studio.quorvale.Nulva"
chmod 700 "$work/run"
# Valid until the end of the run's day (UTC), so that the widget stays ready.
until=$(date -u -d 'tomorrow 00:00' +%Y-%m-%dT%H:%M:%SZ)
printf '%s' "{\"validUntil\":\"$until\",\"score\":0.86,\"scoreText\":\"86%\",\"headline\":\"Great posture\",\
\"load\":0.34,\"loadText\":\"34%\",\"loadBand\":1,\"loadBandTitle\":\"Building\",\
\"strip\":[1,1,1,2,1,1,0,0,1,1,1,1,2,3,1,1,1,1,1,2,1,1,0,1,1,1,2,2,1,1,1,1],\
\"todayLabel\":\"Today\",\"loadLabel\":\"Neck load\"}" \
    >"$work/data/QZ7WM4RT2N.studio.quorvale.Nulva/widget-snapshot.json"

env XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" HOME="$work/home" \
    LANG=C.UTF-8 QT_QPA_PLATFORM=xcb "$build/widget/nulva-widget" --family medium --log-stderr >"$work/widget.log" 2>&1 &
widget=$!
sleep "$settle"
if ! kill -0 "$widget" 2>/dev/null; then
    echo "widget-idle-cost: nulva-widget ended early" >&2
    cat "$work/widget.log" >&2
    exit 1
fi

start=$(cpu_ticks "$widget")
sleep "$measure"
end=$(cpu_ticks "$widget")
pss=$(pss_kb "$widget")
ready=$(grep -c 'entry ready' "$work/widget.log" || true)
echo "nulva-widget at rest ($build; settle ${settle} s, measure ${measure} s)"
awk -v used=$((end - start)) -v ticks="$ticks" -v seconds="$measure" -v pss="$pss" -v ready="$ready" 'BEGIN {
    printf "medium  CPU %.3f %% of one core over %d s (%d ticks), PSS %.1f MB, showing the snapshot: %s\n",
        used / ticks / seconds * 100, seconds, used, pss / 1024, (ready > 0 ? "yes" : "NO")
}'
