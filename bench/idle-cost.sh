#!/bin/sh
# What Nulva costs while it sits in the tray, case by case, beside a bare Qt tray program.
#
#   bench/idle-cost.sh [--routine|--callgrind] [BUILD_DIR] [CASE...]   (default: build; a Release build gives the real figures)
#
# Each case runs alone in a fresh Xvfb display, private session bus and PulseAudio server with a
# null sink as the default output (the test launcher's `desktop+pulseaudio` mode, so runs beside
# ctest never race for a display), in the tray of the tests' host (app_tray_host, a
# StatusNotifierWatcher that never reads a picture), or with TRAY=panel in xfce4-panel's status
# tray as an Xfce session has it (the launcher's `panel` step), which reads every new picture.
# Nulva runs as started at login (--launched-at-login): the popover
# closed, onboarding done, calibrated to the recordings' upright pose. After SETTLE seconds it
# measures MEASURE seconds of the whole process tree:
#   CPU      the threads' time on a CPU from /proc/PID/task/*/schedstat (nanoseconds), as a share
#            of one core
#   wake/s   voluntary + involuntary context switches of all threads (/proc/PID/task/*/status)
#   PSS, RSS from /proc/PID/smaps_rollup at the end;  threads from /proc/PID/status
#   host CPU  with TRAY=panel: what the desktop pays meanwhile, the CPU of the panel (with its
#            plugins), the session bus and the X server, as a share of one core
# and prints the median of ROUNDS rounds (each round a fresh display, bus and program).
# SETTLE (20), MEASURE (60) and ROUNDS (3) may be set in the environment. Reports; never fails
# on the figures.
#
# Cases (all by default, in this order):
#   floor     a bare Qt tray program (QApplication + QSystemTrayIcon), built by this script
#   idle      --motion=udp, nothing sending
#   udp60     --motion=udp, a still head 60 times a second (48-byte datagrams on 127.0.0.1)
#   udp60noise  the same still head as a real tracker reports it: each angle a few tenths of a
#             degree off from one sample to the next (Gaussian, sigma 0.2 degrees, seeded)
#   replay25  --motion=replay: a still head at 25 Hz
#   udp250    --motion=udp, a head moving +-5 degrees 250 times a second
#   demo      --motion=demo
#   veil      --motion=replay: slouched 30 degrees past upright, the veil standing (measured
#             from 50 s after the slouch)
#   home, home2x  --motion=demo, started as by hand so that the popover opens on its home page
#             (the head moving), at device pixel ratio 1 and 2
#   voice     (not in the default list) --motion=demo, a neck break started once settled with
#             `nulva intent start-neck-break`: the voice speaks its cues while it is measured
#
# THREAD_NAMES=1 also prints, for each case, the program's threads by name at the end.
#
# PSS_BY_LIBRARY=1 also prints, for each case, what each mapped file (and all anonymous memory)
# adds to PSS; run one case alone so that nothing else shares the libraries.
#
# MONITORS=1 adds the veil's rise and lift on two 1920 x 1080 monitors with a compositor: the CPU
# share at rest, while the veil rises and while it stands, and PSS before, up and after.
#
# With --callgrind each case runs under valgrind's callgrind instead, which counts the instructions
# the program runs (in user space: not the kernel's share), steady on a busy machine: it prints the
# instructions a second, the turns of the main loop a second (calls of g_main_context_iteration)
# and the instructions per turn, that is what one wake costs. SETTLE defaults to 40 s there.
#
# With --routine it measures a neck break instead of all that: the demo wearer, `nulva intent
# start-neck-break` once settled, the popover left open on the player (its window is checked
# before and after the minute), at QT_SCALE_FACTOR 1 and 2.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
settle=${SETTLE:-20}
measure=${MEASURE:-60}
rounds=${ROUNDS:-3}
all_cases="floor idle udp60 udp60noise replay25 udp250 demo veil home home2x"

# The bare Qt tray program: what every figure is read against.
build_floor() {
    out="$1/bench/bare-tray"
    [ -x "$out" ] && [ "$out" -nt "$0" ] && return 0
    mkdir -p "$1/bench"
    cat >"$1/bench/bare-tray.cpp" <<'CPP'
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkCyan);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.show();
    return app.exec();
}
CPP
    # shellcheck disable=SC2046
    c++ -std=c++20 -O2 -fPIC "$1/bench/bare-tray.cpp" -o "$out" $(pkg-config --cflags --libs Qt6Widgets)
}

if [ "${1:-}" != "--case" ] && [ "${1:-}" != "--veil" ] && [ "${1:-}" != "--player" ]; then
    routine=
    if [ "${1:-}" = "--routine" ]; then
        routine=yes
        shift
    elif [ "${1:-}" = "--callgrind" ]; then
        export IDLE_COST_CALLGRIND=1
        settle=${SETTLE:-40}
        export SETTLE="$settle"
        shift
    fi
    build=$(cd "${1:-$here/../build}" && pwd)
    [ $# -gt 0 ] && shift
    launcher=desktop+pulseaudio
    [ "${TRAY:-}" = panel ] && launcher=desktop+pulseaudio+panel
    cases=${*:-$all_cases}
    for file in "$build/app/nulva" "$build/tests/app/tray/app_tray_host"; do
        [ -x "$file" ] || { echo "idle-cost: $file is missing: build nulva and app_tray_host" >&2; exit 2; }
    done
    if [ -n "$routine" ]; then
        exec /usr/bin/python3 "$here/../tests/platform/backends/backend_env.py" desktop+pulseaudio -- "$0" --player "$build"
    fi
    build_floor "$build"
    results=$(mktemp)
    trap 'rm -f "$results"' EXIT
    echo "Nulva in the tray ($build; ${TRAY:-the tests' host}; settle ${settle} s, measure ${measure} s, median of ${rounds})"
    if [ -n "${IDLE_COST_CALLGRIND:-}" ]; then
        echo "Under callgrind: instructions in user space; a turn is one pass of the main loop"
    else
        echo "CPU is % of one core; wake-ups are context switches of all threads per second"
    fi
    round=1
    while [ "$round" -le "$rounds" ]; do
        for c in $cases; do
            /usr/bin/python3 "$here/../tests/platform/backends/backend_env.py" "$launcher" -- \
                "$0" --case "$build" "$c" "$results" || echo "idle-cost: case $c failed" >&2
        done
        round=$((round + 1))
    done
    if [ -n "${IDLE_COST_CALLGRIND:-}" ]; then
        printf '%-9s %12s %9s %12s\n' case "instr/s" "turns/s" "instr/turn"
        for c in $cases; do
            awk -v c="$c" '$1 == c' "$results" | sort -k4 -g | awk '
                { line[NR] = $0 }
                END { if (NR) { split(line[int((NR + 1) / 2)], f, " "); printf "%-9s %12.0f %9.2f %12.0f\n", f[1], f[2], f[3], f[4] } }'
        done
        exit 0
    fi
    printf '%-10s %8s %9s %8s %8s %8s %10s %s\n' case "CPU %" "wake/s" "PSS MB" "RSS MB" threads "host CPU %" "in tray"
    for c in $cases; do
        awk -v c="$c" '$1 == c' "$results" | sort -k2 -g | awk -v n="$rounds" '
            { cpu[NR] = $2; line[NR] = $0 }
            END {
                if (NR == 0) { exit }
                # The median round by CPU; the other figures from each column sorted on its own.
                m = int((NR + 1) / 2)
                split(line[m], f, " ")
                printf "%-10s %8.3f", f[1], f[2]
            }'
        for col in 3 4 5 6 8; do
            awk -v c="$c" '$1 == c' "$results" | awk -v k="$col" '{ print $k }' | sort -g | awk -v k="$col" '
                { v[NR] = $1 }
                END {
                    if (!NR) exit
                    m = v[int((NR + 1) / 2)]
                    if (k == 8) { if (m < 0) printf " %10s", "-"; else printf " %10.3f", m }
                    else printf " %8.1f", m
                }'
        done
        awk -v c="$c" '$1 == c { t = t $7 "," } END { if (t != "") printf "  %s\n", t }' "$results"
    done
    if [ "${MONITORS:-0}" = 1 ]; then
        exec /usr/bin/python3 "$here/../tests/platform/backends/backend_env.py" monitors+pulseaudio -- "$0" --veil "$build"
    fi
    exit 0
fi

mode=$1
build=$2
work=$(mktemp -d)
host=
nulva=
sender=
. "$here/cost-common.sh"
trap cleanup EXIT
if [ "${TRAY:-}" = panel ]; then
    : >"$work/host.log"
else
    start_tray_host "$build" "$work/host.log"
fi

# A desktop's sound server has an output: the launcher's has none until this.
if [ -n "${PULSE_SERVER:-}" ]; then
    pactl load-module module-null-sink sink_name=speakers >/dev/null
    pactl set-default-sink speakers
fi

# A still wearer: the demo's upright pose, unchanged, 25 times a second.
still_recording() {
    awk -v n="$1" 'BEGIN {
        print "# nulva-motion 1"
        print "t,pitch,roll,yaw"
        for (k = 0; k <= n * 25; k++) printf "%.2f,-4.4,0.0,0.0\n", k * 0.04
    }' >"$2"
}

# Upright for a second, then slouched 30 degrees past it for good.
slouched_recording() {
    awk -v n="$1" 'BEGIN {
        print "# nulva-motion 1"
        print "t,pitch,roll,yaw"
        for (k = 0; k <= n * 25; k++) printf "%.2f,%.1f,0.0,0.0\n", k * 0.04, (k < 25 ? -4.4 : -34.4)
    }' >"$2"
}

# A free UDP port on 127.0.0.1.
free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# send PORT RATE SECONDS MOTION: opentrack's 48-byte datagrams to 127.0.0.1 only, bounded in
# time; the recordings' upright pose (opentrack's pitch is positive down), still (0), moving +-5
# degrees (1) or still with a tracker's noise (noise: sigma 0.2 degrees on each angle, seeded).
send() {
    /usr/bin/python3 - "$@" <<'PY' &
import math, random, socket, struct, sys, time
port, rate, seconds, motion = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
moving, noise = motion == "1", motion == "noise"
jitter = random.Random(41)
out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
start = time.monotonic()
k = 0
while True:
    at = start + k / rate
    if at - start > seconds:
        break
    delay = at - time.monotonic()
    if delay > 0:
        time.sleep(delay)
    t = k / rate
    pitch, yaw = 4.4, 0.0
    if moving:
        pitch += 5 * math.sin(2 * math.pi * 0.25 * t)
        yaw = 5 * math.sin(2 * math.pi * 0.2 * t)
    roll = 0.0
    if noise:
        pitch += jitter.gauss(0, 0.2)
        yaw += jitter.gauss(0, 0.2)
        roll += jitter.gauss(0, 0.2)
    out.sendto(struct.pack("<6d", 0, 0, 0, yaw, pitch, roll), ("127.0.0.1", port))
    k += 1
PY
    sender=$!
}

# prepare LABEL: fresh folders for one run, onboarding done and calibrated to the recordings'
# upright pose; sets home.
prepare() {
    home="$work/$1"
    seed_onboarded "$home"
}

# One measured case; appends "case cpu wake/s pss rss threads tray" to the results.
measure_case() {
    label=$1
    results=$2
    wait_settle=$settle
    prepare "$label"
    before=$(grep -c '^registered' "$work/host.log" || true)
    program="$build/app/nulva"
    scale=1
    set -- --launched-at-login
    case "$label" in
    floor) program="$build/bench/bare-tray"; set -- ;;
    idle) set -- "$@" "--motion=udp:$(free_port)" ;;
    udp60 | udp60noise | udp250) port=$(free_port); set -- "$@" "--motion=udp:$port" ;;
    replay25) still_recording $((settle + measure + 30)) "$work/still.motion"; set -- "$@" "--motion=replay:$work/still.motion" ;;
    demo) set -- "$@" --motion=demo ;;
    home) set -- --motion=demo ;;
    home2x) scale=2; set -- --motion=demo ;;
    voice) set -- "$@" --motion=demo ;;
    veil)
        [ "$wait_settle" -lt 50 ] && wait_settle=50
        slouched_recording $((wait_settle + measure + 30)) "$work/slouch.motion"
        set -- "$@" "--motion=replay:$work/slouch.motion"
        ;;
    *) echo "idle-cost: unknown case $label" >&2; exit 2 ;;
    esac
    grind=
    if [ -n "${IDLE_COST_CALLGRIND:-}" ]; then
        grind="$work/$label.callgrind"
        set -- "$program" "$@"
        program=valgrind
        set -- --tool=callgrind --instr-atstart=no "--callgrind-out-file=$grind" "$@"
    fi
    env XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
        HOME="$home/home" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" NULVA_LOG_STDERR=1 \
        "$program" "$@" >"$home/nulva.log" 2>&1 &
    nulva=$!
    case "$label" in
    udp60) send "$port" 60 $((wait_settle + measure + 10)) 0 ;;
    udp60noise) send "$port" 60 $((wait_settle + measure + 10)) noise ;;
    udp250) send "$port" 250 $((wait_settle + measure + 10)) 1 ;;
    esac
    sleep "$wait_settle"
    if [ "$label" = voice ]; then
        env XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
            HOME="$home/home" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb "$build/app/nulva" intent start-neck-break \
            >>"$home/nulva.log" 2>&1 || echo "idle-cost: the neck break did not start" >&2
        sleep 2
    fi
    if ! kill -0 "$nulva" 2>/dev/null; then
        echo "idle-cost: $label ended early" >&2
        cat "$home/nulva.log" >&2
        exit 1
    fi
    after=$(grep -c '^registered' "$work/host.log" || true)
    [ "${TRAY:-}" = panel ] && after=$((before + $(panel_items)))
    if [ -n "$grind" ]; then
        callgrind_control -i on "$nulva" >/dev/null 2>&1
        sleep "$measure"
        callgrind_control -d "$nulva" >/dev/null 2>&1
        kill -TERM "$nulva"
        wait "$nulva" || true
        nulva=
        # The dump's total, and the calls of the loop's one pass (names are compressed: "(id) name"
        # the first time, "(id)" after).
        awk -v label="$label" -v seconds="$measure" '
            /^summary:/ { total = $2 }
            /^c?fn=/ {
                id = $1; sub(/^c?fn=/, "", id)
                if (NF > 1) { name[id] = $2 }
                if ($0 ~ /^cfn=/) { callee = name[id] }
            }
            /^calls=/ { if (callee == "g_main_context_iteration") { split($1, c, "="); turns += c[2] } }
            END { printf "%s %.0f %.2f %.0f\n", label, total / seconds, turns / seconds, (turns ? total / turns : 0) }
        ' "$grind.1" >>"$results"
        return 0
    fi
    cpu0=$(cpu_ns "$nulva")
    sw0=$(switches "$nulva")
    desk0=$(host_ns)
    sleep "$measure"
    cpu1=$(cpu_ns "$nulva")
    sw1=$(switches "$nulva")
    desk1=$(host_ns)
    pss=$(pss_kb "$nulva")
    if [ -n "${PSS_BY_LIBRARY:-}" ]; then
        echo "PSS by mapping, $label (MB, from 0.1):" >&2
        pss_by_mapping "$nulva" >&2
    fi
    rss=$(awk '/^Rss:/ { print $2 }' "/proc/$nulva/smaps_rollup")
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$nulva/status")
    if [ -n "${THREAD_NAMES:-}" ]; then
        # A name may hold spaces ("Thread (pooled)"): joined by '_' to stay one word.
        echo "threads by name, $label:" $(for t in /proc/"$nulva"/task/*/comm; do tr ' ' '_' <"$t"; done | sort | uniq -c | awk '{ printf "%s%s ", $2, ($1 > 1 ? "x" $1 : "") }') >&2
    fi
    if [ "$label" = veil ] && ! grep -q 'veil down' "$home/nulva.log"; then
        echo "idle-cost: the veil did not come down" >&2
    fi
    case "$label" in
    home*) grep -q 'popover shows popover.page.home' "$home/nulva.log" ||
        echo "idle-cost: the popover did not show its home page" >&2 ;;
    esac
    kill -TERM "$nulva"
    wait "$nulva" || true
    nulva=
    awk -v label="$label" -v used=$((cpu1 - cpu0)) -v sw=$((sw1 - sw0)) -v seconds="$measure" \
        -v pss="$pss" -v rss="$rss" -v threads="$threads" -v tray=$((after - before)) \
        -v desk=$((desk1 - desk0)) -v panel="${TRAY:-}" 'BEGIN {
        printf "%s %.4f %.2f %.2f %.2f %d %s %.4f\n", label, used / 1e9 / seconds * 100, sw / seconds, pss / 1024,
            rss / 1024, threads, (tray > 0 ? "yes" : "no"), (panel == "panel" ? desk / 1e9 / seconds * 100 : -1)
    }' >>"$results"
}

# The launcher's services that show the tray (started by it, so our siblings): the X server, the
# session bus and the panel with its plugins.
host_pids() {
    ps -e -o pid=,ppid=,comm= | awk -v launcher="$PPID" '$2 == launcher && ($3 == "Xvfb" || $3 == "dbus-daemon" || $3 == "xfce4-panel") { print $1 }'
}

# Their CPU time in nanoseconds; 0 without the panel.
host_ns() {
    [ "${TRAY:-}" = panel ] || { echo 0; return; }
    total=0
    for p in $(host_pids); do total=$((total + $(cpu_ns "$p"))); done
    echo "$total"
}

# How many items the panel's watcher has registered.
panel_items() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems \
        2>/dev/null | grep -c 'string "' || true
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
    start=$(cpu_ns "$nulva")
    sleep "$measure"
    end=$(cpu_ns "$nulva")
    if [ -n "$scale" ] && [ "$mode" = --player ] && ! player_shown "$scale"; then
        echo "idle-cost: the player closed during the measurement" >&2
        exit 1
    fi
    pss=$(pss_kb "$nulva")
    kill -TERM "$nulva"
    wait "$nulva" || true
    nulva=
    if [ "$mode" = --player ]; then where="player open at ratio $scale"; elif [ -n "$scale" ]; then
        where="home page open at ratio $scale"; elif [ $((after - before)) -gt 0 ]; then
        where="in the tray: yes"; else where="in the tray: NO"; fi
    awk -v label="$label" -v used=$((end - start)) -v seconds="$measure" -v pss="$pss" \
        -v where="$where" 'BEGIN {
        printf "%-7s CPU %.3f %% of one core over %d s, PSS %.1f MB, %s\n",
            label, used / 1e9 / seconds * 100, seconds, pss / 1024, where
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
    awk -v used=$(($2 - $1)) -v seconds="$3" 'BEGIN { printf "%.3f", used / 1e9 / seconds * 100 }'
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
    idle_start=$(cpu_ns "$nulva")
    sleep_until "$idle_to"
    idle_end=$(cpu_ns "$nulva")
    pss_before=$(pss_mb "$nulva")
    sleep_until "$rise_from"
    rise_start=$(cpu_ns "$nulva")
    sleep_until "$rise_to"
    rise_end=$(cpu_ns "$nulva")
    sleep_until "$still_from"
    still_start=$(cpu_ns "$nulva")
    sleep_until "$still_to"
    still_end=$(cpu_ns "$nulva")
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

measure_case "$3" "$4"
