#!/bin/sh
# A storm of Pause and Resume calls over the session bus: what it costs Nulva while it lasts and
# what it leaves behind.
#
#   bench/pause-storm.sh [BUILD_DIR]   (default: build; a Release build gives the real figures)
#
# Nulva runs in a fresh Xvfb display and private session bus (the test launcher's `desktop` mode,
# so runs beside ctest never race for either), in the tray of the tests' host (app_tray_host, a
# StatusNotifierWatcher), started as at login with the demo wearer, onboarding done and calibrated. After SETTLE seconds a client sends CALLS calls, Pause
# ("thirtyMinutes") and Resume in turn, keeping IN_FLIGHT of them unanswered at any time; beside it
# another connection sends org.freedesktop.DBus.Peer.Ping and the TodayPosture intent (answered on
# the main loop) in turn, every 100 ms, from before the storm to its end. Then CALM seconds of
# nothing. It prints:
#   calls    how long the storm took, and the calls that failed
#   RSS      from /proc/PID/status: before the storm, its peak (sampled every 50 ms) and after the calm
#   ping, today   the answer's latency in ms before and during the storm: median, 99th percentile, max
#   writes   defaults.json replaced (renamed into place, seen by inotify) during the storm and the calm
#   log      the "paused" and "resumed" lines, one per call
# CALLS (50000), IN_FLIGHT (256), SETTLE (20), CALM (60) and LIMIT (600: the storm stops sending
# after so many seconds, and the calls answered by then are told) may be set in the environment.
# Reports; never fails on the figures.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
calls=${CALLS:-50000}
in_flight=${IN_FLIGHT:-256}
settle=${SETTLE:-20}
calm=${CALM:-60}
limit=${LIMIT:-600}

if [ "${1:-}" != "--run" ]; then
    build=$(cd "${1:-$here/../build}" && pwd)
    for file in "$build/app/nulva" "$build/tests/app/tray/app_tray_host"; do
        [ -x "$file" ] || { echo "pause-storm: $file is missing: build nulva and app_tray_host" >&2; exit 2; }
    done
    exec /usr/bin/python3 "$here/../tests/platform/backends/backend_env.py" desktop -- "$0" --run "$build"
fi

build=$2
work=$(mktemp -d)
nulva=
host=
. "$here/cost-common.sh"
trap cleanup EXIT
start_tray_host "$build" "$work/host.log"
seed_onboarded "$work"

env XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" \
    HOME="$work/home" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
    "$build/app/nulva" --launched-at-login --motion=demo --log-stderr >"$work/nulva.log" 2>&1 &
nulva=$!
tries=0
until grep -q 'App UI installed' "$work/nulva.log" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || { echo "pause-storm: Nulva did not start" >&2; cat "$work/nulva.log" >&2; exit 1; }
    kill -0 "$nulva" 2>/dev/null || { echo "pause-storm: Nulva ended" >&2; cat "$work/nulva.log" >&2; exit 1; }
    sleep 0.1
done
sleep "$settle"

echo "Pause/Resume storm ($build; $calls calls, $in_flight in flight, calm $calm s)"
/usr/bin/python3 - "$nulva" "$calls" "$in_flight" "$calm" "$limit" "$work/config/studio.quorvale.Nulva" <<'PY'
import ctypes, os, statistics, struct, sys, threading, time
import gi
gi.require_version('Gio', '2.0')
from gi.repository import Gio, GLib

pid, calls, in_flight, calm, limit, folder = (int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]),
                                              float(sys.argv[5]), sys.argv[6])
NAME, PATH = 'studio.quorvale.Nulva', '/studio/quorvale/Nulva'
INTENTS = 'studio.quorvale.Nulva.Intents'


def rss_mb():
    with open(f'/proc/{pid}/status') as status:
        for line in status:
            if line.startswith('VmRSS:'):
                return int(line.split()[1]) / 1024
    return float('nan')


# defaults.json replaced: the atomic write renames its temporary file into place.
IN_MOVED_TO = 0x80
libc = ctypes.CDLL(None, use_errno=True)
notify = libc.inotify_init1(os.O_NONBLOCK)
libc.inotify_add_watch(notify, folder.encode(), IN_MOVED_TO)
writes = 0
writes_lock = threading.Lock()


def count_writes():
    global writes
    while True:
        try:
            data = os.read(notify, 65536)
        except BlockingIOError:
            time.sleep(0.02)
            continue
        at = 0
        while at < len(data):
            _, mask, _, length = struct.unpack_from('iIII', data, at)
            name = data[at + 16:at + 16 + length].rstrip(b'\0')
            at += 16 + length
            if mask & IN_MOVED_TO and name == b'defaults.json':
                with writes_lock:
                    writes += 1


threading.Thread(target=count_writes, daemon=True).start()


def writes_now():
    with writes_lock:
        return writes


# The probes on a connection of their own, so that they queue behind nothing of the client's.
address = os.environ['DBUS_SESSION_BUS_ADDRESS']
flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
probes = {'ping': [], 'today': []}
phase = 'before'
probing = True


def probe():
    connection = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    turn = 0
    while probing:
        kind = 'ping' if turn % 2 == 0 else 'today'
        turn += 1
        started = time.monotonic()
        try:
            if kind == 'ping':
                connection.call_sync(NAME, PATH, 'org.freedesktop.DBus.Peer', 'Ping', None, None,
                                     Gio.DBusCallFlags.NONE, 30000, None)
            else:
                connection.call_sync(NAME, PATH, INTENTS, 'TodayPosture', None, None, Gio.DBusCallFlags.NONE,
                                     30000, None)
            probes[kind].append((phase, (time.monotonic() - started) * 1000))
        except GLib.Error as error:
            probes[kind].append((phase, float('nan')))
        time.sleep(0.1)


prober = threading.Thread(target=probe, daemon=True)
prober.start()
time.sleep(3)

before = rss_mb()
peak = before
sampling = True


def sample():
    global peak
    while sampling:
        peak = max(peak, rss_mb())
        time.sleep(0.05)


sampler = threading.Thread(target=sample, daemon=True)
sampler.start()

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
loop = GLib.MainLoop()
sent = answered = failed = 0
writes_before = writes_now()
phase = 'storm'
started = time.monotonic()


def send_one():
    global sent
    if sent >= calls or time.monotonic() - started > limit:
        return
    pause = sent % 2 == 0
    sent += 1
    bus.call(NAME, PATH, INTENTS, 'Pause' if pause else 'Resume',
             GLib.Variant('(s)', ('thirtyMinutes',)) if pause else None, None, Gio.DBusCallFlags.NONE, 120000,
             None, on_answer, None)


def on_answer(connection, result, _data):
    global answered, failed
    try:
        connection.call_finish(result)
    except GLib.Error:
        failed += 1
    answered += 1
    if answered == sent and (sent == calls or time.monotonic() - started > limit):
        loop.quit()
    else:
        send_one()


for _ in range(min(in_flight, calls)):
    send_one()
loop.run()
took = time.monotonic() - started
phase = 'after'
storm_writes = writes_now() - writes_before
sampling = False
sampler.join()
peak = max(peak, rss_mb())
probing = False
prober.join()

time.sleep(calm)
after = rss_mb()
calm_writes = writes_now() - writes_before - storm_writes


def latency(kind, which):
    values = [ms for p, ms in probes[kind] if p == which]
    lost = sum(1 for ms in values if ms != ms)
    values = sorted(ms for ms in values if ms == ms)
    if not values:
        return 'no answers'
    p99 = values[min(len(values) - 1, int(len(values) * 0.99))]
    text = f'median {statistics.median(values):7.1f}, 99% {p99:7.1f}, max {values[-1]:7.1f} ({len(values)} answers'
    return text + (f', {lost} failed)' if lost else ')')


print(f'calls    {answered} in {took:.1f} s ({answered / took:.0f}/s), {failed} failed'
      + ('' if answered == calls else f' (stopped after {limit:.0f} s)'))
print(f'RSS MB   before {before:.1f}, peak {peak:.1f}, after {calm:.0f} s calm {after:.1f}')
for kind in ('ping', 'today'):
    print(f'{kind:<8} before: {latency(kind, "before")}')
    print(f'{"":<8} storm:  {latency(kind, "storm")}')
print(f'writes   defaults.json: {storm_writes} during the storm, {calm_writes} during the calm')
PY
paused=$(grep -c ':posture\] [a-z]*: paused thirtyMinutes$' "$work/nulva.log" || true)
resumed=$(grep -c ':posture\] [a-z]*: resumed$' "$work/nulva.log" || true)
echo "log      \"paused\" $paused, \"resumed\" $resumed"
kill -TERM "$nulva"
wait "$nulva" || true
nulva=
